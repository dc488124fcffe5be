#include "TrackIdTable.h"

#include "DataStore.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <vector>

namespace beatport
{

TrackIdTable::TrackIdTable (DataStore& dataStore, std::string tableName, int limit)
    : store (dataStore), table (std::move (tableName)), capacity (limit)
{
    selectAll = store.prepare (fmt::format ("SELECT id FROM {}", table));
    insert = store.prepare (fmt::format ("INSERT INTO {} VALUES (?)", table));
    erase = store.prepare (fmt::format ("DELETE FROM {} WHERE id = ?", table));
}

TrackIdTable::~TrackIdTable()
{
    DataStore::finalize (selectAll);
    DataStore::finalize (insert);
    DataStore::finalize (erase);
}

bool TrackIdTable::load()
{
    const std::lock_guard<std::recursive_mutex> guard (store.mutex());
    std::vector<long long> beyond;
    while (sqlite3_step (selectAll) == SQLITE_ROW)
    {
        const auto id = sqlite3_column_int64 (selectAll, 0);
        if ((int) set.size() < capacity)
            set.insert (id);
        else
            beyond.push_back (id);
    }
    sqlite3_reset (selectAll);
    for (const auto id : beyond)
    {
        if (sqlite3_bind_int64 (erase, 1, id) == SQLITE_OK && sqlite3_step (erase) != SQLITE_DONE)
            store.logger()->warn ("Failed to drop {} from {}: {}", id, table, store.error_text());
        sqlite3_reset (erase);
    }
    return true;
}

bool TrackIdTable::add (long long id)
{
    if (contains (id))
        return true;
    const std::lock_guard<std::recursive_mutex> guard (store.mutex());
    sqlite3_bind_int64 (insert, 1, id);
    const bool done = sqlite3_step (insert) == SQLITE_DONE;
    sqlite3_reset (insert);
    if (done)
        set.insert (id);
    return done;
}

bool TrackIdTable::remove (long long id)
{
    if (! contains (id))
        return false;
    const std::lock_guard<std::recursive_mutex> guard (store.mutex());
    sqlite3_bind_int64 (erase, 1, id);
    if (sqlite3_step (erase) != SQLITE_DONE)
        store.logger()->warn ("Failed to drop {} from {}: {}", id, table, store.error_text());
    sqlite3_reset (erase);
    set.erase (id);
    return true;
}

} // namespace beatport
