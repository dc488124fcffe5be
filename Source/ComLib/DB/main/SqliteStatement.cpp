/*
 * Owns one SQLite statement from preparation to finalisation and folds its errors into a single
 * flag. Bind calls return the object so they can be chained without checking each one; a failure
 * in any of them makes the later next() or run() return false. To use the statement again, call
 * reset(), then bind every value anew, then step.
 */
#include "SqliteStatement.h"

#include <sqlite3.h>

namespace db
{

SqliteStatement::SqliteStatement (sqlite3* connection, const char* sql)
{
    // The -1 makes SQLite read the text up to its terminating zero. An empty text prepares without
    // error but yields no statement, so isValid() is false then too.
    if (connection == nullptr || sqlite3_prepare_v2 (connection, sql, -1, &statement, nullptr) != SQLITE_OK)
    {
        sqlite3_finalize (statement);
        statement = nullptr;
    }
}

// Finalising a null statement does nothing, which covers a failed preparation and a moved-from
// object.
SqliteStatement::~SqliteStatement() { sqlite3_finalize (statement); }

// The failure flag stays set until reset(). SQLite also refuses a bind on a statement that has
// been stepped and not reset, which sets the flag as well.
SqliteStatement& SqliteStatement::bind (int index, std::int64_t value)
{
    if (statement == nullptr || sqlite3_bind_int64 (statement, index, value) != SQLITE_OK)
        failed = true;
    return *this;
}

SqliteStatement& SqliteStatement::bind (int index, double value)
{
    if (statement == nullptr || sqlite3_bind_double (statement, index, value) != SQLITE_OK)
        failed = true;
    return *this;
}

SqliteStatement& SqliteStatement::bind (int index, const juce::String& text)
{
    // The text is copied by SQLite (SQLITE_TRANSIENT): the String may go away
    // before the statement runs.
    if (statement == nullptr
        || sqlite3_bind_text (statement, index, text.toRawUTF8(), (int) text.getNumBytesAsUTF8(), SQLITE_TRANSIENT) != SQLITE_OK)
        failed = true;
    return *this;
}

SqliteStatement& SqliteStatement::bindBlob (int index, const juce::MemoryBlock& data)
{
    if (statement == nullptr)
    {
        failed = true;
        return *this;
    }
    // sqlite3_bind_blob with a null pointer would bind NULL, so empty data takes the zero-length
    // blob route.
    const int result = data.isEmpty() ? sqlite3_bind_zeroblob (statement, index, 0)
                                      : sqlite3_bind_blob (statement, index, data.getData(), (int) data.getSize(), SQLITE_TRANSIENT);
    if (result != SQLITE_OK)
        failed = true;
    return *this;
}

SqliteStatement& SqliteStatement::bindNull (int index)
{
    if (statement == nullptr || sqlite3_bind_null (statement, index) != SQLITE_OK)
        failed = true;
    return *this;
}

bool SqliteStatement::next()
{
    if (statement == nullptr || failed)
        return false;
    const int result = sqlite3_step (statement);
    if (result == SQLITE_ROW)
        return true;
    // False means either the end of the rows or an error; the flag only stops further steps.
    if (result != SQLITE_DONE)
        failed = true;
    return false;
}

bool SqliteStatement::run()
{
    if (statement == nullptr || failed)
        return false;
    int result;
    // Rows are stepped over and discarded, so a statement that returns some still runs to its end.
    while ((result = sqlite3_step (statement)) == SQLITE_ROW) {}
    if (result != SQLITE_DONE)
        failed = true;
    return result == SQLITE_DONE;
}

void SqliteStatement::reset()
{
    if (statement != nullptr)
    {
        sqlite3_reset (statement);
        // sqlite3_reset keeps the bound values; clearing them makes a parameter that is not bound
        // again NULL instead of a leftover from the last run.
        sqlite3_clear_bindings (statement);
    }
    failed = false;
}

std::int64_t SqliteStatement::singleInteger (std::int64_t fallback)
{
    if (! next())
        return fallback;
    // Must be read before the reset below, which ends access to the row. A NULL column reads as 0,
    // not as `fallback`: MAX over an empty table still returns a row.
    const auto value = sqlite3_column_int64 (statement, 0);
    // A statement left on a row keeps its table busy (a DROP in the same
    // transaction would fail).
    sqlite3_reset (statement);
    return value;
}

} // namespace db
