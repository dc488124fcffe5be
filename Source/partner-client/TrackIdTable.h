#pragma once

#include <set>
#include <string>

struct sqlite3_stmt;

namespace beatport
{

class DataStore;

// The in-memory mirror of `track_cache` or `track_locker`, bounded by a
// capacity (rows beyond it are deleted when loaded).
//
// Threads: with the client's lock held; the SQL runs under the data store's
// mutex.
class TrackIdTable
{
public:
    TrackIdTable (DataStore& store, std::string table, int capacity);
    ~TrackIdTable();

    TrackIdTable (const TrackIdTable&) = delete;
    TrackIdTable& operator= (const TrackIdTable&) = delete;

    bool load();
    bool add (long long id);
    bool remove (long long id);
    bool contains (long long id) const { return set.count (id) != 0; }
    bool full() const { return (int) set.size() >= capacity; }
    const std::set<long long>& ids() const { return set; }
    int limit() const { return capacity; }
    const std::string& name() const { return table; }

private:
    DataStore& store;
    const std::string table;
    const int capacity;
    sqlite3_stmt* selectAll = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* erase = nullptr;
    std::set<long long> set;
};

} // namespace beatport
