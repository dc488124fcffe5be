#pragma once

#include <mutex>
#include <string>

struct sqlite3_stmt;

namespace beatport
{

class DataStore;

// The stored ETag of each playlist ("etags": id, resource_name, etag).
// Failures of SQLite leave the ETag missing.
//
// Threads: any thread; the table has its own lock.
class EtagTable
{
public:
    explicit EtagTable (DataStore& store);
    ~EtagTable();

    EtagTable (const EtagTable&) = delete;
    EtagTable& operator= (const EtagTable&) = delete;

    std::string get (long long id, const std::string& resource);
    void put (long long id, const std::string& resource, const std::string& etag);
    void remove (long long id, const std::string& resource);

    // The playlist tables' schema step from `version` (creates the table at
    // version 2); throws std::runtime_error when SQLite refuses it.
    static bool migrate (DataStore& store, int version);

private:
    std::mutex lock;
    sqlite3_stmt* getStatement = nullptr;
    sqlite3_stmt* putStatement = nullptr;
    sqlite3_stmt* removeStatement = nullptr;
};

} // namespace beatport
