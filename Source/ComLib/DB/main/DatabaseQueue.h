#pragma once

#include "SqliteStatement.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace db
{

// One library file and its one open connection, reached only through units
// of work that run one after the other: a unit holds the connection for its
// whole run and the caller waits for it, so statements on one file never
// overlap and an operation's statements are never interleaved with another's.
//
// The connection writes through the write-ahead log with synchronous=FULL:
// a change whose statement (or transaction) has returned is on the disk, and
// a process killed at any moment leaves the file at its last commit.
//
// Threads: any thread except the audio thread. A unit must not start another
// unit on the same queue (it would wait for itself).
class DatabaseQueue
{
public:
    // Why a file that opened is not taken (empty when it is), asked before
    // anything is written to it.
    using Refusal = std::function<juce::String (DatabaseQueue&)>;

    // Opens (creating when absent) and checks the file; null with `error`
    // set when it cannot be opened, is not a database or `refusal` gives a
    // reason ("main.db: " and the reason). A file that is refused is not
    // written to.
    static std::unique_ptr<DatabaseQueue> open (const juce::File& file, juce::String& error, const Refusal& refusal = {});

    ~DatabaseQueue();

    DatabaseQueue (const DatabaseQueue&) = delete;
    DatabaseQueue& operator= (const DatabaseQueue&) = delete;

    const juce::File& getFile() const noexcept { return file; }
    // True for a file opened only for reading (it or its folder may not be
    // written); every change to it fails.
    bool isReadOnly() const noexcept { return readOnly; }

    // Runs `work` with the connection held and returns what it returns.
    template <typename Work>
    auto inDatabase (Work&& work) -> decltype (work (std::declval<DatabaseQueue&>()))
    {
        const std::lock_guard<std::mutex> hold (unitLock);
        return work (*this);
    }

    // Inside a unit of work:

    // A statement prepared on this connection.
    SqliteStatement prepare (const char* sql) { return SqliteStatement (connection, sql); }
    SqliteStatement prepare (const juce::String& sql) { return SqliteStatement (connection, sql.toRawUTF8()); }

    // Runs a statement without values; true when it succeeded.
    bool execute (const char* sql);
    bool execute (const juce::String& sql) { return execute (sql.toRawUTF8()); }

    // Runs `work` all or nothing: inside a transaction (BEGIN IMMEDIATE, so
    // another process cannot slip in between a read and the write it leads
    // to) or, when one is already open (an editing savepoint), inside a
    // nested savepoint. A false result, or any failure to commit, rolls every
    // change of `work` back. True when `work` succeeded and was committed.
    bool allOrNothing (const std::function<bool()>& work);

    bool tableExists (const juce::String& table);

    struct Column
    {
        juce::String name;
        int primaryKeyPosition = 0; // 0 when the column is not part of the key
    };
    // The table's columns as the table_info pragma lists them.
    std::vector<Column> columns (const juce::String& table);
    bool columnExists (const juce::String& table, const juce::String& column);

    // SQLite's integrity_check: "ok" for a sound file.
    juce::String integrityCheck();

    // Copies the whole database with SQLite's backup API into `target`
    // (replaced). True when every page was copied.
    bool backupTo (const juce::File& target);

    // Rows changed by the last statement.
    int changes() const;

    // The connection's last error text.
    juce::String lastError() const;

    // Why the last unit run through allOrNothing failed, as SQLite said it
    // ("database or disk is full"); empty after a success. `diskFull` tells
    // whether the disk (or the file size the process may write) ran out.
    // A single statement run outside it leaves its failure on the
    // connection, which these then tell.
    juce::String lastFailure() const;
    bool lastFailureWasDiskFull() const;

private:
    DatabaseQueue (juce::File file, struct sqlite3* connection);

    juce::File file;
    struct sqlite3* connection = nullptr;
    std::mutex unitLock;
    int savepointDepth = 0;
    bool readOnly = false;
    juce::String failure;
    bool failureDiskFull = false;

    void noteFailure();
};

} // namespace db
