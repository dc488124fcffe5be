/*
 * Opens a SQLite file, checks it, brings its schema up to date and trims it when it is too large,
 * all inside the constructor and in that order. A damaged file is deleted and opened again as an
 * empty one, which the migration then fills from version 0. Failures in these steps are logged and
 * do not leave the constructor as result codes, so callers use reached_version and user_version to
 * learn what the migration achieved. Afterwards the object serves as a thin layer for preparing
 * and running SQL on the one connection.
 */
#include "DataStore.h"

#include "AssetDatabase.h"
#include "EtagTable.h"
#include "FileHelpers.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <stdexcept>

#include <sys/stat.h>

namespace beatport
{

namespace
{
constexpr int kBusyWaitMs = 1000;

bool isDamaged (int code)
{
    // Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779,
    // and 779 & 0xFF is 11, SQLITE_CORRUPT.
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}
} // namespace

DataStore::DataStore (PartnerLog::Logger logger, std::string databasePath, std::uint64_t sizeLimit)
    : log (std::move (logger)), path (std::move (databasePath))
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    open();

    // quick_check answers "ok", or rows naming the damage; an error code
    // tells a damaged file from one that is only busy.
    int code = SQLITE_OK;
    std::string result;
    sqlite3_stmt* check = nullptr;
    code = sqlite3_prepare_v2 (db, "PRAGMA quick_check;", -1, &check, nullptr);
    if (code == SQLITE_OK)
    {
        code = sqlite3_step (check);
        if (code == SQLITE_ROW)
        {
            const auto* text = sqlite3_column_text (check, 0);
            result = text != nullptr ? reinterpret_cast<const char*> (text) : "";
            // The step itself succeeded, so damage reported as text has to be turned into an error
            // code for the tests below.
            code = result == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
        }
    }
    // Copied before the finalize, because SQLite's message belongs to the connection and later
    // calls may replace it.
    const std::string message = code == SQLITE_CORRUPT && ! result.empty() ? result : sqlite3_errmsg (db);
    sqlite3_finalize (check);
    if (code != SQLITE_OK && code != SQLITE_DONE)
    {
        log->error ("Failed to check if database is ok: {}", message);
        // Other errors, such as SQLITE_BUSY, are only logged and the file is kept.
        if (isDamaged (code))
        {
            // The connection must be closed before the file goes, so that open() creates a new
            // file and nothing still works on the deleted one.
            close();
            os::remove_file (path);
            open();
        }
    }

    migrate();
    controlSize (sizeLimit);
}

DataStore::~DataStore() { close(); }

void DataStore::open()
{
    sqlite3_open_v2 (path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // A statement that meets another connection's lock retries for up to a second before it fails
    // with SQLITE_BUSY.
    sqlite3_busy_timeout (db, kBusyWaitMs);
    ::chmod (path.c_str(), 0600);
}

void DataStore::close()
{
    if (db == nullptr)
        return;
    // sqlite3_close refuses with SQLITE_BUSY while statements are unfinalized, so statements from
    // prepare() must be finalized before the store is destroyed.
    const int code = sqlite3_close (db);
    if (code != SQLITE_OK)
        log->error ("Failed to close database {}. Error code: {}, message: '{}'.", (void*) db, code, sqlite3_errmsg (db));
    db = nullptr;
}

std::string DataStore::error_text() const { return db != nullptr ? sqlite3_errmsg (db) : "no database"; }

// Gives -1 when the version cannot be read, which differs from the 0 that SQLite reports for a new
// file.
int DataStore::user_version()
{
    sqlite3_stmt* statement = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2 (db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK && sqlite3_step (statement) == SQLITE_ROW)
        version = sqlite3_column_int (statement, 0);
    sqlite3_finalize (statement);
    return version;
}

void DataStore::migrate()
{
    const int version = user_version();
    if (version < 0)
        log->error ("Failed to get database schema version: {}.", error_text());
    else
    {
        log->debug ("Database schema version: {}", version);
        if (version == kSchemaVersion)
            return;
    }
    log->info ("Migrating database from schema {} to {}.", version, kSchemaVersion);
    // An unreadable version (-1) or one newer than kSchemaVersion runs no step and leaves the
    // stored version alone.
    bool ok = version >= 0 && version <= kSchemaVersion;
    // Each step leads from its number to the next: a file at version 1 runs steps 1 and 2, and
    // migratedVersions receives 2 and 3. A file that is already current leaves the set empty.
    for (int step = version; ok && step < kSchemaVersion; ++step)
    {
        try
        {
            // The etag step runs only if the track step of the same number succeeded.
            ok = migrate_tracks (*this, step) && EtagTable::migrate (*this, step);
        }
        catch (const std::exception& failure)
        {
            log->error ("{}", failure.what());
            ok = false;
        }
        if (ok)
            migratedVersions.insert (step + 1);
    }
    if (! ok)
        return;
    // The version is written once, after the last step. If a later step fails, the old number
    // stays, and the next opening repeats the earlier steps too.
    if (const auto failure = execute (fmt::format ("PRAGMA user_version = {}", kSchemaVersion)); ! failure.empty())
    {
        log->error ("Failed to updated database schema version: {}.", failure);
        log->error ("Database migration unsuccessful.");
    }
    else
        log->debug ("Database migration successful.");
}

void DataStore::controlSize (std::uint64_t sizeLimit)
{
    const auto size = os::file_size (path);
    if (size <= sizeLimit)
        return;
    log->info ("Database oversized ({} > {}). Cleaning.", size, sizeLimit);
    try
    {
        // A failure here is logged and the vacuum still runs.
        clean_up_tracks (*this);
    }
    catch (const std::exception& failure)
    {
        log->error ("{}", failure.what());
    }
    // Deleting rows only marks pages as free within the file; vacuum rebuilds it, and that is what
    // makes it smaller.
    if (const auto failure = execute ("vacuum"); ! failure.empty())
        log->error ("Failed to vacuum database: {}.", failure);
}

// The caller owns the returned statement and must pass it to finalize().
sqlite3_stmt* DataStore::prepare (const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2 (db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    {
        // A failed prepare leaves the statement null and finalizing null does nothing, so
        // error_text() still describes the failed prepare.
        sqlite3_finalize (statement);
        throw std::runtime_error (fmt::format ("Failed to prepare {}: {}", sql, error_text()));
    }
    return statement;
}

void DataStore::finalize (sqlite3_stmt* statement) { sqlite3_finalize (statement); }

std::string DataStore::execute (const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec (db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return {};
    // The message is allocated by SQLite, so it is copied first and then released with
    // sqlite3_free.
    std::string text = message != nullptr ? message : error_text();
    sqlite3_free (message);
    // An empty result means success to callers, so a failure without a message still returns some
    // text.
    return text.empty() ? "error" : text;
}

// False means no row was read, either because the id is absent or because the query failed. The
// table name is put into the SQL text, since SQLite cannot bind names as parameters; only the id
// is bound.
bool DataStore::has_row (const std::string& table, long long id)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2 (db, fmt::format ("SELECT id FROM {} WHERE id = ?", table).c_str(), -1, &statement, nullptr) != SQLITE_OK
        || sqlite3_bind_int64 (statement, 1, id) != SQLITE_OK)
    {
        log->debug ("Exception occurred during DB row query: {}.", error_text());
        sqlite3_finalize (statement);
        return false;
    }
    const bool found = sqlite3_step (statement) == SQLITE_ROW;
    sqlite3_finalize (statement);
    return found;
}

} // namespace beatport
