/*
 * Keeps ETags in a SQLite table, looked up by id and resource name. The constructor prepares one
 * statement each for reading, writing and deleting, and get(), put() and remove() reuse them under
 * the lock: bind, step, reset. migrate() has to have created the table first, because SQLite
 * cannot prepare a statement against a table that does not exist.
 */
#include "EtagTable.h"

#include "DataStore.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <stdexcept>

namespace beatport
{

namespace
{
constexpr const char* kTable = "etags";

// Ids are 64-bit throughout; the column keeps them whole.
bool bindKey (sqlite3_stmt* statement, long long id, const std::string& resource)
{
    // Fills the first two placeholders, which stand for id and resource in all three statements.
    // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
    return sqlite3_bind_int64 (statement, 1, id) == SQLITE_OK
        && sqlite3_bind_text (statement, 2, resource.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK;
}
} // namespace

EtagTable::EtagTable (DataStore& store)
{
    getStatement = store.prepare (fmt::format ("SELECT etag FROM {} WHERE {}=? AND {}=?", kTable, "id", "resource_name"));
    putStatement = store.prepare (fmt::format ("REPLACE INTO {} ({},{},{}) VALUES(?,?,?)", kTable, "id", "resource_name", "etag"));
    removeStatement = store.prepare (fmt::format ("DELETE FROM {} WHERE {}=? AND {}=?", kTable, "id", "resource_name"));
}

EtagTable::~EtagTable()
{
    DataStore::finalize (getStatement);
    DataStore::finalize (putStatement);
    DataStore::finalize (removeStatement);
}

std::string EtagTable::get (long long id, const std::string& resource)
{
    const std::lock_guard<std::mutex> guard (lock);
    std::string etag;
    if (bindKey (getStatement, id, resource) && sqlite3_step (getStatement) == SQLITE_ROW)
        if (const auto* text = sqlite3_column_text (getStatement, 0))
            etag = reinterpret_cast<const char*> (text);
    // The column text belongs to the statement, so it is copied before this reset. Without the
    // reset, the next bind on the statement would be refused.
    sqlite3_reset (getStatement);
    return etag;
}

void EtagTable::put (long long id, const std::string& resource, const std::string& etag)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (bindKey (putStatement, id, resource) && sqlite3_bind_text (putStatement, 3, etag.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK)
        sqlite3_step (putStatement);
    sqlite3_reset (putStatement);
}

void EtagTable::remove (long long id, const std::string& resource)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (bindKey (removeStatement, id, resource))
        sqlite3_step (removeStatement);
    sqlite3_reset (removeStatement);
}

bool EtagTable::migrate (DataStore& store, int version)
{
    if (version != 2)
        return true;
    // execute() hands back the error text, empty on success. IF NOT EXISTS lets the step run again
    // over an existing table.
    if (const auto failure = store.execute (fmt::format ("CREATE TABLE IF NOT EXISTS {} ({} PRIMARY KEY, {} TEXT NOT NULL, {} TEXT NOT NULL)",
                                                         kTable, "id", "resource_name", "etag"));
        ! failure.empty())
        throw std::runtime_error (fmt::format ("Failed to create table {}: {}", kTable, failure));
    return true;
}

} // namespace beatport
