// The row operations of the library manager on the four tables.
#include "LBDBManager.h"

#include "LibraryCalendar.h"

#include <sqlite3.h>

#include <cstdlib>

namespace db
{
namespace
{
// Binds one value by the type the var holds. Whole numbers and booleans both go through int64, so
// true is stored as 1. A void var, an object or an array becomes NULL, and since NULL equals
// nothing in SQL, a "= ?" condition on it matches no row. The index counts from 1, as SQLite
// numbers its parameters.
void bindValue (SqliteStatement& statement, int index, const juce::var& value)
{
    // Tests the held type instead of converting, because a var would convert silently: one holding
    // the text "12" is bound as text, not as a number.
    if (value.isString())
        statement.bind (index, value.toString());
    else if (value.isDouble())
        statement.bind (index, (double) value);
    else if (value.isInt() || value.isInt64() || value.isBool())
        statement.bind (index, (std::int64_t) (juce::int64) value);
    else
        statement.bindNull (index);
}

// " WHERE a = ? AND b = ?" over fixed column names; empty when a column is
// not one of the table's or the lists do not match.
juce::String whereClause (std::int64_t table, const juce::StringArray& columns, std::size_t valueCount)
{
    // Callers take an empty result as a refusal and never run their statement without a condition.
    // For the DELETE in removeNumberConditions that is what keeps the whole table from being
    // emptied.
    if (columns.isEmpty() || (std::size_t) columns.size() != valueCount)
        return {};
    juce::StringArray conditions;
    for (const auto& column : columns)
    {
        // A column name cannot be a bound parameter, so it has to go into the SQL text. What goes
        // in is the name found in the table's own list, not the caller's string.
        const char* name = LibraryTables::findColumn (table, column);
        if (name == nullptr)
            return {};
        conditions.add (juce::String (name) + " = ?");
    }
    // Conditions keep the order of the columns, so values[0] belongs to the first mark. Columns
    // title and artist give " WHERE title = ? AND artist = ?", with a leading space so that it can
    // follow a table name directly.
    return " WHERE " + conditions.joinIntoString (" AND ");
}

// Parameter numbers follow the column order of kInsertMain, so a column added or moved there must
// be renumbered here too. audioTypeEx is written as 0, and the date comes from the caller as an
// argument, not from data.
void bindMainRow (SqliteStatement& insert, const LBDBData& data, const juce::String& date)
{
    insert.bind (1, data.uniqueID).bind (2, data.audioType).bind (3, (std::int64_t) 0)
        .bind (4, data.filePath).bind (5, data.analyzePath).bind (6, data.title).bind (7, data.artist)
        .bind (8, data.album).bind (9, data.genreCategory).bind (10, (std::int64_t) data.bpm).bind (11, data.key)
        .bind (12, (double) data.gain).bind (13, (double) data.peak).bind (14, (std::int64_t) (data.analyzed ? 1 : 0))
        .bind (15, data.analyzeStatus).bind (16, data.duration).bind (17, date).bind (18, data.extensionID)
        .bindBlob (19, data.imageURL).bind (20, data.mixcloudURL).bind (21, data.soundcloudURL);
}

constexpr const char* kInsertMain =
    "INSERT INTO main (uniqueID, audioType, audioTypeEx, filePath, analyzePath, title, artist, album, genreCategory, bpm, "
    "key, gain, peak, analyzed, analyzeStatus, duration, date, extensionID, imageURL, mixcloudURL, soundcloudURL) "
    "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

// uniqueID is handled as text, and text order would put "9" above "10". The cast sorts by number,
// so the first row holds the highest id of that audio type.
constexpr const char* kNextUniqueID =
    "SELECT uniqueID FROM main WHERE audioType = (?) ORDER BY CAST(uniqueID AS INTEGER) DESC LIMIT 1";

// Yields one more than the highest id over the three audio types. With highest ids 12 and 40 and
// no row of the third type, the candidates are 13 and 41, so the result is 41. Call it inside a
// queue block; the number stays free only if the insert happens in that same block.
std::uint64_t nextUniqueID (DatabaseQueue& q)
{
    // Lower bound and result for an empty table, so a generated id is at least 1 and 0 stays
    // available as the failure value of insertWithNextUniqueID.
    std::uint64_t next = 1;
    for (const std::int64_t type : { kAudioTypeRecording, kAudioTypeDemoTrack, kAudioTypeImportedFile })
    {
        auto statement = q.prepare (kNextUniqueID);
        statement.bind (1, type);
        if (statement.next())
        {
            // The text pointer belongs to the statement and stops being valid when the statement
            // is stepped or finalized, so it is turned into a number at once.
            const auto candidate = (std::uint64_t) (LibraryRowReader::getIntegerValue (
                                       (const char*) sqlite3_column_text (statement.get(), 0)) + 1);
            next = std::max (next, candidate);
        }
    }
    return next;
}
} // namespace

// Shared reading path of the list getters. The SQL arrives complete, and values must be in the
// order of its marks. An empty result can mean no queue, empty SQL or no matching row; callers
// cannot tell these apart.
std::vector<LBDBData> LBDBManager::query (std::int64_t table, const juce::String& sql, const std::vector<juce::var>& values)
{
    std::vector<LBDBData> rows;
    auto* queue = queueFor (table);
    if (queue == nullptr || sql.isEmpty())
        return rows;
    queue->inDatabase ([&] (DatabaseQueue& q)
    {
        auto statement = q.prepare (sql);
        for (std::size_t i = 0; i < values.size(); ++i)
            bindValue (statement, (int) i + 1, values[i]);
        // The reader is tied to the statement once, before the first step, and each next() moves
        // it to another row. The statement is declared first and so outlives the reader.
        const LibraryRowReader row (statement.get());
        while (statement.next())
            rows.push_back (LBDBData::fromResultRow (row, table));
    });
    return rows;
}

// Returns -1 when there is no count to give, which keeps that case distinct from 0 for an empty
// table.
std::int64_t LBDBManager::countTable (std::int64_t table)
{
    std::int64_t count = -1;
    if (auto* queue = queueFor (table))
        queue->inDatabase ([&] (DatabaseQueue& q)
        {
            auto statement = q.prepare (juce::String ("SELECT COUNT(*) AS COUNT FROM ") + LibraryTables::tableName (table));
            count = statement.singleInteger (-1);
        });
    return count;
}

// True for exactly one matching row: none gives false, and so do two or more. findStringCondition
// differs, as it accepts any number of matches.
bool LBDBManager::find (std::int64_t table, const LBDBData& data)
{
    bool found = false;
    if (auto* queue = queueFor (table))
        queue->inDatabase ([&] (DatabaseQueue& q)
        {
            // taglist rows are identified by nameID alone, while the other tables use uniqueID
            // together with audioType. The return here leaves just the lambda, with the result
            // already in found.
            if (table == kTableTaglist)
            {
                auto statement = q.prepare ("SELECT COUNT(*) AS COUNT FROM taglist WHERE nameID = ?");
                found = statement.bind (1, data.nameID).singleInteger (0) == 1;
                return;
            }
            auto statement = q.prepare (juce::String ("SELECT COUNT(*) AS COUNT FROM ") + LibraryTables::tableName (table)
                                        + " WHERE uniqueID = ? AND audioType = ?");
            found = statement.bind (1, data.uniqueID).bind (2, data.audioType).singleInteger (0) == 1;
        });
    return found;
}

bool LBDBManager::findStringCondition (std::int64_t table, const juce::String& value, const juce::String& column)
{
    bool found = false;
    // The column is looked up among those of main whatever table was passed; the next test then
    // turns away other tables.
    const char* name = LibraryTables::findColumn (kTableMain, column);
    if (table == kTableMain && name != nullptr && mainQueue != nullptr)
        mainQueue->inDatabase ([&] (DatabaseQueue& q)
        {
            auto statement = q.prepare (juce::String ("SELECT COUNT(*) AS COUNT FROM main WHERE ") + name + " = ?");
            found = statement.bind (1, value).singleInteger (0) != 0;
        });
    return found;
}

// Adds one row in the layout of the chosen table. If the table has no queue it returns before the
// notification, but an insert that was tried and failed is still announced, with the flag false.
bool LBDBManager::insert (std::int64_t table, const LBDBData& data, bool sendNotification)
{
    auto* queue = queueFor (table);
    if (queue == nullptr)
        return false;
    const bool inserted = queue->inDatabase ([&] (DatabaseQueue& q)
    {
        switch (table)
        {
            case kTableMain:
            {
                auto statement = q.prepare (kInsertMain);
                // The row gets the current day as its date, whatever the caller's data holds.
                bindMainRow (statement, data, LibraryCalendar::currentYMD());
                return statement.run();
            }
            case kTableTaglist:
            {
                auto statement = q.prepare ("INSERT INTO taglist (itemOrder, name, nameID) VALUES(?,?,?)");
                return statement.bind (1, data.itemOrder).bind (2, data.name).bind (3, data.nameID).run();
            }
            case kTableTag:
            {
                auto statement = q.prepare ("INSERT INTO tag (uniqueID, audioType, audioTypeEx, itemOrder, nameID) VALUES(?,?,?,?,?)");
                return statement.bind (1, data.uniqueID).bind (2, data.audioType).bind (3, (std::int64_t) 0)
                    .bind (4, data.itemOrder).bind (5, data.nameID).run();
            }
            // Handles history, the remaining table. Rows added on one day share the same name and
            // nameID, and getHistoryList relies on this when it groups by name.
            default:
            {
                // The day is read once and used for name, nameID, year, month and day, so these
                // columns agree even when midnight passes during the insert.
                const auto today = LibraryCalendar::today();
                auto statement = q.prepare ("INSERT INTO history (name, nameID, year, month, day, uniqueID, audioType, audioTypeEx) "
                                            "VALUES(?,?,?,?,?,?,?,?)");
                return statement.bind (1, "HISTORY " + LibraryCalendar::formatYMD (today))
                    .bind (2, LibraryCalendar::integerOf (today)).bind (3, (std::int64_t) today.year)
                    .bind (4, (std::int64_t) today.month).bind (5, (std::int64_t) today.day).bind (6, data.uniqueID)
                    .bind (7, data.audioType).bind (8, (std::int64_t) 0).run();
            }
        }
    });
    // Sent after inDatabase has returned, so whatever it triggers does not run inside the queue
    // block.
    if (sendNotification)
        notification (LibraryTables::notificationName (table), &data, inserted);
    return inserted;
}

// Works on main and taglist; for other tables it returns false without a notification.
bool LBDBManager::update (std::int64_t table, const LBDBData& data)
{
    if ((table != kTableMain && table != kTableTaglist) || queueFor (table) == nullptr)
        return false;
    const bool updated = queueFor (table)->inDatabase ([&] (DatabaseQueue& q)
    {
        // For SQLite, an UPDATE that matches no row is not an error. A successful run therefore
        // does not prove that the row exists; find can check that.
        if (table == kTableTaglist)
            return q.prepare ("UPDATE taglist SET name = (?) WHERE nameID = (?)").bind (1, data.name).bind (2, data.nameID).run();
        // Writes the file paths and the analysis results. Title, artist, album, genre and date
        // stay as stored; updateRecData also covers genre and date.
        auto statement = q.prepare ("UPDATE main SET filePath = (?),analyzePath = (?),bpm = (?),key = (?),gain = (?),peak = (?),"
                                    "analyzed = (?),analyzeStatus = (?) WHERE uniqueID = (?) AND audioType = (?)");
        return statement.bind (1, data.filePath).bind (2, data.analyzePath).bind (3, (std::int64_t) data.bpm)
            .bind (4, data.key).bind (5, (double) data.gain).bind (6, (double) data.peak)
            .bind (7, (std::int64_t) (data.analyzed ? 1 : 0)).bind (8, data.analyzeStatus).bind (9, data.uniqueID)
            .bind (10, data.audioType).run();
    });
    notification (LibraryTables::notificationName (table), &data, updated);
    return updated;
}

// Differs from update in that it also writes genreCategory and sets the date to the current day,
// so calling it on an old row moves that row to today.
bool LBDBManager::updateRecData (const LBDBData& data)
{
    if (mainQueue == nullptr)
        return false;
    const bool updated = mainQueue->inDatabase ([&] (DatabaseQueue& q)
    {
        auto statement = q.prepare ("UPDATE main SET filePath = (?),analyzePath = (?),genreCategory = (?),bpm = (?),key = (?),"
                                    "gain = (?),peak = (?),analyzed = (?),analyzeStatus = (?),date = (?) "
                                    "WHERE uniqueID = (?) AND audioType = (?)");
        return statement.bind (1, data.filePath).bind (2, data.analyzePath).bind (3, data.genreCategory)
            .bind (4, (std::int64_t) data.bpm).bind (5, data.key).bind (6, (double) data.gain).bind (7, (double) data.peak)
            .bind (8, (std::int64_t) (data.analyzed ? 1 : 0)).bind (9, data.analyzeStatus)
            .bind (10, LibraryCalendar::currentYMD()).bind (11, data.uniqueID).bind (12, data.audioType).run();
    });
    notification (kNotificationMain, &data, updated);
    return updated;
}

// Changes one text column of one row in main. The column name goes into the SQL after the lookup,
// while the value is bound and may contain quotes. An unknown column returns false with no
// notification.
bool LBDBManager::updateStringValue (std::int64_t table, const LBDBData& data, const juce::String& value, const juce::String& column)
{
    const char* name = LibraryTables::findColumn (kTableMain, column);
    if (table != kTableMain || name == nullptr || mainQueue == nullptr)
        return false;
    const bool updated = mainQueue->inDatabase ([&] (DatabaseQueue& q)
    {
        auto statement = q.prepare (juce::String ("UPDATE main SET ") + name + " = ? WHERE uniqueID = ? AND audioType = ?");
        return statement.bind (1, value).bind (2, data.uniqueID).bind (3, data.audioType).run();
    });
    notification (kNotificationMain, &data, updated);
    return updated;
}

bool LBDBManager::updateBoolValue (std::int64_t table, const LBDBData& data, bool value, const juce::String& column)
{
    const char* name = LibraryTables::findColumn (kTableMain, column);
    if (table != kTableMain || name == nullptr || mainQueue == nullptr)
        return false;
    const bool updated = mainQueue->inDatabase ([&] (DatabaseQueue& q)
    {
        auto statement = q.prepare (juce::String ("UPDATE main SET ") + name + " = ? WHERE uniqueID = ? AND audioType = ?");
        // Stored as 1 or 0, the same form that bindMainRow writes and getDataListBoolCondition
        // searches for.
        return statement.bind (1, (std::int64_t) (value ? 1 : 0)).bind (2, data.uniqueID).bind (3, data.audioType).run();
    });
    notification (kNotificationMain, &data, updated);
    return updated;
}

// For history the condition names the track but no day, so one call deletes the track's rows from
// every day.
bool LBDBManager::remove (std::int64_t table, const LBDBData& data)
{
    auto* queue = queueFor (table);
    if (queue == nullptr)
        return false;
    const bool removed = queue->inDatabase ([&] (DatabaseQueue& q)
    {
        if (table == kTableTaglist)
            return q.prepare ("DELETE FROM taglist WHERE nameID = ?").bind (1, data.nameID).run();
        auto statement = q.prepare (juce::String ("DELETE FROM ") + LibraryTables::tableName (table)
                                    + " WHERE uniqueID = ? AND audioType = ?");
        return statement.bind (1, data.uniqueID).bind (2, data.audioType).run();
    });
    notification (LibraryTables::notificationName (table), &data, removed);
    return removed;
}

// Deletes all rows of main whose column equals the value, which may be many.
bool LBDBManager::removeStringCondition (std::int64_t table, const juce::String& value, const juce::String& column)
{
    const char* name = LibraryTables::findColumn (kTableMain, column);
    if (table != kTableMain || name == nullptr || mainQueue == nullptr)
        return false;
    const bool removed = mainQueue->inDatabase ([&] (DatabaseQueue& q)
    {
        return q.prepare (juce::String ("DELETE FROM main WHERE ") + name + " = ?").bind (1, value).run();
    });
    // The row pointer is null because the deletion is not tied to one known row, so receivers must
    // cope without one.
    notification (kNotificationMain, nullptr, removed);
    return removed;
}

bool LBDBManager::removeNumberConditions (std::int64_t table, const std::vector<juce::var>& values, const juce::StringArray& columns)
{
    const auto where = whereClause (table, columns, values.size());
    // Main is handled by the other remove methods. The range test depends on the numeric order of
    // the table constants, so renumbering them affects it. The check for an empty clause must come
    // before the DELETE is built.
    if (table < kTableTaglist || table > kTableHistory || where.isEmpty() || queueFor (table) == nullptr)
        return false;
    const bool removed = queueFor (table)->inDatabase ([&] (DatabaseQueue& q)
    {
        auto statement = q.prepare (juce::String ("DELETE FROM ") + LibraryTables::tableName (table) + where);
        for (std::size_t i = 0; i < values.size(); ++i)
            bindValue (statement, (int) i + 1, values[i]);
        return statement.run();
    });
    notification (LibraryTables::notificationName (table), nullptr, removed);
    return removed;
}

// Without ORDER BY, SQLite promises no row order; use the overload with a column when order
// matters.
std::vector<LBDBData> LBDBManager::getDataList (std::int64_t table)
{
    if (! isLibraryTable (table))
        return {};
    return query (table, juce::String ("SELECT * FROM ") + LibraryTables::tableName (table), {});
}

std::vector<LBDBData> LBDBManager::getDataList (std::int64_t table, const juce::String& column, bool isAsc)
{
    // The sort column must be part of the SQL text: a bound parameter would be a constant, equal
    // for every row, and would sort nothing.
    const char* name = LibraryTables::findColumn (table, column);
    if (table > kTableTag || name == nullptr)
        return {};
    return query (table, juce::String ("SELECT * FROM ") + LibraryTables::tableName (table) + " ORDER BY " + name
                             + (isAsc ? " ASC" : " DESC"), {});
}

std::vector<LBDBData> LBDBManager::getDataListBoolCondition (std::int64_t table, bool value, const juce::String& column)
{
    // Searches for the number 1 or 0, matching how the flags are written.
    return table == kTableMain ? getDataListNumberConditions (table, { juce::var (value ? 1 : 0) }, { column }) : std::vector<LBDBData>();
}

std::vector<LBDBData> LBDBManager::getDataListStringCondition (std::int64_t table, const juce::String& value, const juce::String& column)
{
    return table == kTableMain ? getDataListStringConditions (table, { value }, { column }) : std::vector<LBDBData>();
}

std::vector<LBDBData> LBDBManager::getDataListStringConditions (std::int64_t table, const juce::StringArray& values,
                                                                const juce::StringArray& columns)
{
    // Each var holds a string, so bindValue binds it as text even though the list passes through
    // the method named for numbers.
    std::vector<juce::var> bound;
    for (const auto& value : values)
        bound.emplace_back (value);
    return table == kTableMain ? getDataListNumberConditions (table, bound, columns) : std::vector<LBDBData>();
}

// The other condition getters on main end up here. Values may mix text and numbers, since each is
// bound by its own type.
std::vector<LBDBData> LBDBManager::getDataListNumberConditions (std::int64_t table, const std::vector<juce::var>& values,
                                                                const juce::StringArray& columns)
{
    const auto where = whereClause (table, columns, values.size());
    // A wrong column or a count mismatch gives an empty list, not the unfiltered table.
    if (where.isEmpty())
        return {};
    return query (table, juce::String ("SELECT * FROM ") + LibraryTables::tableName (table) + where, values);
}

std::vector<LBDBData> LBDBManager::getDataList (std::int64_t table, const juce::String& textValue, const juce::String& textColumn,
                                                const juce::var& numberValue, const juce::String& numberColumn)
{
    if (table != kTableMain)
        return {};
    // Both lists put text first and number second, and that order pairs each value with its
    // column. Columns artist and bpm give " WHERE artist = ? AND bpm = ?".
    return getDataListNumberConditions (table, { juce::var (textValue), numberValue }, { textColumn, numberColumn });
}

std::vector<LBDBData> LBDBManager::getDataListNumberConditions (std::int64_t table, const std::vector<juce::var>& values,
                                                                const juce::StringArray& columns, const juce::String& sortColumn,
                                                                bool isAsc)
{
    const auto where = whereClause (table, columns, values.size());
    const char* sort = LibraryTables::findColumn (table, sortColumn);
    // An unknown sort column refuses the whole request instead of returning unsorted rows.
    if (table < kTableTaglist || table > kTableHistory || where.isEmpty() || sort == nullptr)
        return {};
    return query (table, juce::String ("SELECT * FROM ") + LibraryTables::tableName (table) + where + " ORDER BY " + sort
                             + (isAsc ? " ASC" : " DESC"), values);
}

std::vector<LBDBData> LBDBManager::getDataListForTrack (std::int64_t table, const juce::String& uniqueID, std::int64_t audioType)
{
    if (table != kTableMain && table != kTableHistory)
        return {};
    // The cast selects the var constructor for JUCE's own 64-bit type, which need not be the same
    // type as std::int64_t on every platform.
    return query (table, juce::String ("SELECT * FROM ") + LibraryTables::tableName (table) + " WHERE uniqueID = ? AND audioType = ?",
                  { juce::var (uniqueID), juce::var ((juce::int64) audioType) });
}

// Gives one row per name, which means one per day. SQLite picks which row of a group supplies the
// remaining columns, so uniqueID and audioType here stand for no particular track.
std::vector<LBDBData> LBDBManager::getHistoryList()
{
    return query (kTableHistory, "SELECT * FROM history GROUP BY name ORDER BY nameID", {});
}

// The number is not reserved: another insert may take it once the block ends. Use
// insertWithNextUniqueID when the row is to be added as well. Without a queue the result is 1.
std::uint64_t LBDBManager::getNextUniqueID()
{
    std::uint64_t next = 1;
    if (mainQueue != nullptr)
        mainQueue->inDatabase ([&] (DatabaseQueue& q) { next = nextUniqueID (q); });
    return next;
}

// Picks an id and inserts the row as one step, returning the id or 0 on failure. Passing a
// non-null existing also turns on a search for the same file path and audio type; on a match
// nothing is inserted, the stored id is returned and *existing becomes true.
std::uint64_t LBDBManager::insertWithNextUniqueID (const LBDBData& data, bool sendNotification, bool* existing)
{
    if (existing != nullptr)
        *existing = false;
    if (mainQueue == nullptr)
        return 0;
    // Works on a copy because the new id replaces uniqueID. The notification then carries the row
    // as it was inserted.
    LBDBData row = data;
    std::uint64_t id = 0;
    bool found = false;
    const auto date = LibraryCalendar::currentYMD();
    const bool inserted = mainQueue->inDatabase ([&] (DatabaseQueue& q)
    {
        // Search, numbering and insert share one unit, so no other block on this queue can add the
        // same file or take the same id in between.
        return q.allOrNothing ([&]
        {
            if (existing != nullptr)
            {
                // If several rows have this path, the lowest rowid wins, so repeated calls return
                // the same one.
                auto same = q.prepare ("SELECT uniqueID FROM main WHERE filePath = ? AND audioType = ? ORDER BY rowid LIMIT 1");
                same.bind (1, row.filePath).bind (2, row.audioType);
                if (same.next())
                {
                    // The text must be read while the statement is alive. A NULL id becomes 0.
                    const auto* text = (const char*) sqlite3_column_text (same.get(), 0);
                    id = text != nullptr ? (std::uint64_t) std::strtoull (text, nullptr, 10) : 0;
                    found = true;
                    // Ends the unit without a change. As inserted is then false, just as after an
                    // error, found is what tells the two cases apart.
                    return false;
                }
            }
            id = nextUniqueID (q);
            row.uniqueID = LBDBData::formatUniqueID (id);
            auto statement = q.prepare (kInsertMain);
            bindMainRow (statement, row, date);
            return statement.run();
        });
    });
    // No row was added, so no notification goes out. found can be true only when existing was
    // given, which makes the write through the pointer valid.
    if (found)
    {
        *existing = true;
        return id;
    }
    if (sendNotification)
        notification (kNotificationMain, &row, inserted);
    // id is already filled when the insert fails, so the outcome decides whether it is returned.
    return inserted ? id : 0;
}

// Sets and clears status bits on the row named by identity, or inserts newRow if there is none.
// newRow goes in as given: set and clear are not applied to it, and its own uniqueID and audioType
// are used. Sends no notification.
bool LBDBManager::changeAnalyzeStatus (const LBDBData& identity, std::int64_t set, std::int64_t clear, const LBDBData& newRow)
{
    if (mainQueue == nullptr)
        return false;
    const auto date = LibraryCalendar::currentYMD();
    return mainQueue->inDatabase ([&] (DatabaseQueue& q)
    {
        return q.allOrNothing ([&]
        {
            auto count = q.prepare ("SELECT COUNT(*) FROM main WHERE uniqueID = ? AND audioType = ?");
            // The argument -1 keeps a count that could not be read apart from 0, which would lead
            // to an insert.
            const auto rows = count.bind (1, identity.uniqueID).bind (2, identity.audioType).singleInteger (-1);
            if (rows == 0)
            {
                auto statement = q.prepare (kInsertMain);
                bindMainRow (statement, newRow, date);
                return statement.run();
            }
            // Covers a failed count and duplicate rows; in both cases nothing is changed.
            if (rows != 1)
                return false;
            // Only the status bits change: whatever another thread wrote to
            // the row meanwhile stays.
            auto statement = q.prepare ("UPDATE main SET analyzeStatus = ((IFNULL(analyzeStatus, 0) | ?) & ~?) "
                                        "WHERE uniqueID = ? AND audioType = ?");
            // Bits are set first and cleared after, so a bit in both masks ends up cleared. Status
            // 5 with set 2 and clear 4 becomes 7, then 3. A NULL status counts as 0.
            return statement.bind (1, set).bind (2, clear).bind (3, identity.uniqueID).bind (4, identity.audioType).run();
        });
    });
}

// Takes the running bit off every row that has it, in one statement, and leaves the other status
// bits alone. Sends no notification.
bool LBDBManager::clearRunningFlags()
{
    if (mainQueue == nullptr)
        return false;
    return mainQueue->inDatabase ([&] (DatabaseQueue& q)
    {
        // The condition treats NULL as 0 and so skips those rows, which is why the SET part needs
        // no IFNULL of its own.
        auto statement = q.prepare ("UPDATE main SET analyzeStatus = (analyzeStatus & ~?) WHERE (IFNULL(analyzeStatus, 0) & ?) != 0");
        return statement.bind (1, kStatusRunning).bind (2, kStatusRunning).run();
    });
}

} // namespace db
