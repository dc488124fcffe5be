/*
 * Opens one SQLite file, settles how it may be used, and then runs transactions, schema queries
 * and backups on that single connection. Opening goes in a fixed order: connect, read the schema,
 * let the caller refuse, and only then switch to the write-ahead log, the first step that writes.
 * The other methods take no lock themselves; they rely on being called from a unit of work that
 * holds it. Failures inside allOrNothing are saved before the rollback, because the rollback
 * replaces the error kept on the connection.
 */
#include "DatabaseQueue.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace db
{
namespace
{
// How long a unit waits for another process (the command-line tool, a
// second instance) that holds the file's write lock.
constexpr int kBusyTimeoutMs = 5000;

// SQLite's text for the connection's last failure, said plainly when the
// disk (or the file size this process may write) ran out.
bool ranOutOfDisk (sqlite3* connection)
{
    // SQLite reports some failed writes only as a general I/O error, so the operating system's
    // error number is looked at as well as the result code.
    const int systemError = sqlite3_system_errno (connection);
    return sqlite3_errcode (connection) == SQLITE_FULL || systemError == ENOSPC || systemError == EFBIG;
}

juce::String describeError (sqlite3* connection)
{
    // The handle is null when SQLite could not even allocate a connection, so there is no error
    // text to ask for.
    if (connection == nullptr)
        return "cannot be opened";
    return ranOutOfDisk (connection) ? juce::String ("the disk is full") : juce::String::fromUTF8 (sqlite3_errmsg (connection));
}

// "file:" URI of a path, read as a file that nothing changes while it is open.
juce::String immutableUri (const juce::String& path)
{
    juce::String uri = "file:";
    for (const char* c = path.toRawUTF8(); *c != 0; ++c)
    {
        // The byte is taken as unsigned because std::isalnum has no defined result for negative
        // values, which a UTF-8 byte could give as a plain char. A space becomes "%20" and a "?"
        // in a file name becomes "%3f", so that it cannot start the query part early.
        const auto byte = (unsigned char) *c;
        if (std::isalnum (byte) || std::strchr ("/-._~", byte) != nullptr)
            uri += juce::String::charToString ((juce::juce_wchar) byte);
        else
            uri += "%" + juce::String::toHexString ((int) byte).paddedLeft ('0', 2);
    }
    return uri + "?immutable=1";
}
} // namespace

std::unique_ptr<DatabaseQueue> DatabaseQueue::open (const juce::File& file, juce::String& error, const Refusal& refusal)
{
    sqlite3* connection = nullptr;
    // A library on a read-only mount (or a file or folder this user may not
    // write) is read as it stands: the log cannot be made beside it, and no
    // one changes it while it is read.
    const auto path = file.getFullPathName();
    // A file that does not exist yet is never read-only here; it goes the normal way and is
    // created. Write access to the folder counts too, as SQLite puts its log files beside the
    // database.
    const bool readOnly = file.existsAsFile()
                       && (::access (path.toRawUTF8(), W_OK) != 0 || ::access (file.getParentDirectory().getFullPathName().toRawUTF8(), W_OK) != 0);
    // NOMUTEX turns off SQLite's own locking of the connection, which leaves unitLock as the only
    // thing that keeps threads apart on it.
    const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX
                               : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2 ((readOnly ? immutableUri (path) : path).toRawUTF8(), &connection, flags, nullptr) != SQLITE_OK)
    {
        // A failed open can still hand back a connection: its error text has to be read first, and
        // it has to be closed here. Closing null does nothing.
        error = file.getFileName() + ": " + describeError (connection);
        sqlite3_close (connection);
        return nullptr;
    }
    sqlite3_busy_timeout (connection, kBusyTimeoutMs);

    // Reading the schema fails on a file that is not a database before
    // anything is written to it.
    if (sqlite3_exec (connection, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
    {
        error = file.getFileName() + ": " + describeError (connection);
        sqlite3_close (connection);
        return nullptr;
    }

    // From here the queue owns the connection, so the later early returns close it through the
    // destructor and must not close it themselves.
    std::unique_ptr<DatabaseQueue> queue (new DatabaseQueue (file, connection));
    if (refusal)
        if (const auto reason = refusal (*queue); reason.isNotEmpty())
        {
            error = file.getFileName() + ": " + reason;
            return nullptr;
        }

    if (readOnly)
    {
        // The journal settings below are skipped, since switching to the log would have to write
        // to the file.
        queue->readOnly = true;
        return queue;
    }

    sqlite3_stmt* statement = nullptr;
    juce::String mode;
    if (sqlite3_prepare_v2 (connection, "PRAGMA journal_mode=WAL", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step (statement) == SQLITE_ROW)
        mode = juce::String::fromUTF8 ((const char*) sqlite3_column_text (statement, 0));
    sqlite3_finalize (statement);
    if (! mode.equalsIgnoreCase ("wal")
        || sqlite3_exec (connection, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK)
    {
        error = file.getFileName() + ": cannot write through the log (" + describeError (connection) + ")";
        return nullptr;
    }
    return queue;
}

DatabaseQueue::DatabaseQueue (juce::File f, sqlite3* c) : file (std::move (f)), connection (c) {}

DatabaseQueue::~DatabaseQueue()
{
    // Waits for a unit still running on another thread. Statements prepared on this connection
    // must be gone by now, because sqlite3_close refuses to close while one is open.
    const std::lock_guard<std::mutex> hold (unitLock);
    sqlite3_close (connection);
}

bool DatabaseQueue::execute (const char* sql)
{
    return sqlite3_exec (connection, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Has to run before any further statement, since the next call on the connection overwrites the
// code and text it saves. When the work returned false without an SQLite error, the code is OK,
// ROW or DONE and the saved text stays empty.
void DatabaseQueue::noteFailure()
{
    const int code = sqlite3_errcode (connection);
    failureDiskFull = ranOutOfDisk (connection);
    failure = code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW ? juce::String() : juce::String::fromUTF8 (sqlite3_errmsg (connection));
}

juce::String DatabaseQueue::lastFailure() const
{
    if (failure.isNotEmpty())
        return failure;
    const int code = sqlite3_errcode (connection);
    return code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW ? juce::String() : juce::String::fromUTF8 (sqlite3_errmsg (connection));
}

bool DatabaseQueue::lastFailureWasDiskFull() const
{
    return failureDiskFull || (lastFailure().isNotEmpty() && ranOutOfDisk (connection));
}

bool DatabaseQueue::allOrNothing (const std::function<bool()>& work)
{
    failure.clear();
    failureDiskFull = false;
    // Autocommit is on exactly when no transaction is open, so this tells an outermost call from a
    // nested one.
    if (sqlite3_get_autocommit (connection) != 0)
    {
        // Takes the write lock at once, waiting up to the busy timeout. If that fails, the work
        // has not run and there is nothing to roll back.
        if (! execute ("BEGIN IMMEDIATE"))
        {
            noteFailure();
            return false;
        }
        if (work() && execute ("COMMIT"))
            return true;
        // A COMMIT that fails can leave the transaction open, so it is rolled back just like
        // failed work.
        noteFailure();
        execute ("ROLLBACK");
        return false;
    }

    // Nested in an open transaction: a savepoint of its own per depth, so
    // that an inner failure undoes only the inner work.
    const auto name = "unit" + juce::String (++savepointDepth);
    bool ok = execute (("SAVEPOINT " + name).toRawUTF8());
    if (ok)
    {
        // Releasing the savepoint only merges its changes into the enclosing transaction; they
        // reach the file when that one commits.
        ok = work() && execute (("RELEASE " + name).toRawUTF8());
        if (! ok)
        {
            noteFailure();
            // ROLLBACK TO undoes the changes but keeps the savepoint on SQLite's stack, so the
            // RELEASE after it is needed to remove it.
            execute (("ROLLBACK TO " + name).toRawUTF8());
            execute (("RELEASE " + name).toRawUTF8());
        }
    }
    --savepointDepth;
    return ok;
}

bool DatabaseQueue::tableExists (const juce::String& table)
{
    auto statement = prepare ("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    statement.bind (1, table);
    return statement.singleInteger (0) > 0;
}

std::vector<DatabaseQueue::Column> DatabaseQueue::columns (const juce::String& table)
{
    std::vector<Column> result;
    auto statement = prepare ("SELECT name, pk FROM pragma_table_info(?)");
    statement.bind (1, table);
    while (statement.next())
        result.push_back ({ juce::String::fromUTF8 ((const char*) sqlite3_column_text (statement.get(), 0)),
                            sqlite3_column_int (statement.get(), 1) });
    return result;
}

bool DatabaseQueue::columnExists (const juce::String& table, const juce::String& column)
{
    for (const auto& each : columns (table))
        if (each.name.equalsIgnoreCase (column))
            return true;
    return false;
}

juce::String DatabaseQueue::integrityCheck()
{
    auto statement = prepare ("PRAGMA integrity_check");
    juce::StringArray lines;
    while (statement.next())
        lines.add (juce::String::fromUTF8 ((const char*) sqlite3_column_text (statement.get(), 0)));
    // A check that ran gives at least one row, so no rows means that the statement itself failed,
    // and its error text is returned in place of "ok".
    return lines.isEmpty() ? juce::String (sqlite3_errmsg (connection)) : lines.joinIntoString ("\n");
}

bool DatabaseQueue::backupTo (const juce::File& target)
{
    target.deleteFile();
    sqlite3* destination = nullptr;
    if (sqlite3_open_v2 (target.getFullPathName().toRawUTF8(), &destination,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    {
        sqlite3_close (destination);
        return false;
    }
    bool copied = false;
    if (auto* backup = sqlite3_backup_init (destination, "main", connection, "main"))
    {
        // A page count of -1 copies all pages in a single step.
        const int stepped = sqlite3_backup_step (backup, -1);
        // The finish call stands first so that it runs whatever the step returned, as it frees the
        // backup object. The close below is placed first for the same reason.
        copied = sqlite3_backup_finish (backup) == SQLITE_OK && stepped == SQLITE_DONE;
    }
    copied = sqlite3_close (destination) == SQLITE_OK && copied;
    return copied;
}

int DatabaseQueue::changes() const { return sqlite3_changes (connection); }

// Unlike lastFailure, this does not filter out success: SQLite then gives its "not an error" text.
juce::String DatabaseQueue::lastError() const { return juce::String::fromUTF8 (sqlite3_errmsg (connection)); }

} // namespace db
