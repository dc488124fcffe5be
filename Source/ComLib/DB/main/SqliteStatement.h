#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

namespace db
{

// One prepared SQLite statement with bound values. Every value that reaches
// SQL goes through a bind call; statement texts are fixed.
//
// Threads: the thread that runs the unit of work holding the connection.
class SqliteStatement
{
public:
    // Prepares `sql` on `connection`; isValid() tells whether it compiled.
    SqliteStatement (sqlite3* connection, const char* sql);
    ~SqliteStatement();

    SqliteStatement (const SqliteStatement&) = delete;
    SqliteStatement& operator= (const SqliteStatement&) = delete;
    SqliteStatement (SqliteStatement&& other) noexcept : statement (other.statement), failed (other.failed) { other.statement = nullptr; }
    SqliteStatement& operator= (SqliteStatement&&) = delete;

    bool isValid() const noexcept { return statement != nullptr; }

    // Parameters count from 1, as in SQLite.
    SqliteStatement& bind (int index, std::int64_t value);
    SqliteStatement& bind (int index, double value);
    SqliteStatement& bind (int index, const juce::String& text);
    // Empty data is stored as an empty blob, not as NULL.
    SqliteStatement& bindBlob (int index, const juce::MemoryBlock& data);
    SqliteStatement& bindNull (int index);

    // Steps once: true while a row is available.
    bool next();
    // Runs to completion: true when the statement finished without error.
    bool run();
    // Clears the result of the last run so the statement can run again with
    // new values.
    void reset();

    // The first column of the first row as a 64-bit integer; `fallback`
    // when there is no row or the statement fails. The statement is reset.
    std::int64_t singleInteger (std::int64_t fallback);

    sqlite3_stmt* get() const noexcept { return statement; }

private:
    sqlite3_stmt* statement = nullptr;
    bool failed = false;
};

} // namespace db
