#pragma once

#include "PartnerLog.h"

#include <mutex>
#include <set>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace beatport
{

// One connection to a user's SQLite database ("sqlite3.db"): opened with an
// integrity check, migrated to the current schema (tracks, track_cache,
// track_locker, etags) and kept below its size limit (rows of tracks outside
// the cache and locker are deleted, then the file is vacuumed).
//
// Only a file SQLite itself calls corrupt or not a database is replaced by
// an empty one; a database that is merely busy (locked by another
// connection) is never deleted.
//
// Threads: the constructor and destructor on the owner's thread; one
// manager uses a connection at a time (its own lock or the client's).
class DataStore
{
public:
    static constexpr int kSchemaVersion = 3;

    DataStore (PartnerLog::Logger logger, std::string path, std::uint64_t sizeLimit);
    ~DataStore();

    DataStore (const DataStore&) = delete;
    DataStore& operator= (const DataStore&) = delete;

    // Throws std::runtime_error "Failed to prepare {}: {}".
    sqlite3_stmt* prepare (const std::string& sql);
    static void finalize (sqlite3_stmt* statement);
    // Runs SQL without results; an empty text on success, else SQLite's message.
    std::string execute (const std::string& sql);

    bool reached_version (int version) const { return migratedVersions.count (version) != 0; }
    bool has_row (const std::string& table, long long id);
    int user_version();

    sqlite3* connection() const { return db; }
    std::recursive_mutex& mutex() { return lock; }
    const PartnerLog::Logger& logger() const { return log; }
    std::string error_text() const;

private:
    void open();
    void close();
    void migrate();
    void controlSize (std::uint64_t sizeLimit);

    PartnerLog::Logger log;
    std::recursive_mutex lock;
    std::string path;
    sqlite3* db = nullptr;
    std::set<int> migratedVersions;
};

} // namespace beatport
