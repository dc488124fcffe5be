/*
 * Describes the library tables by number: their names, files, notifications, savepoints, CREATE
 * statements and columns. Each lookup checks the number with isLibraryTable() before it indexes an
 * array in LibraryTable order, and answers an unknown number with an empty text or list. A new
 * table needs an entry at the same position in every array, and a new column belongs in both
 * kCreate and columnNames().
 */
#include "LibraryTables.h"

namespace db
{
namespace
{
// The key of main is the id together with the audio type, so two sources can use the same id. IF
// NOT EXISTS leaves an existing table as it is, so a column added here does not reach files
// already created.
constexpr const char* kCreate[kTableCount] = {
    "CREATE TABLE IF NOT EXISTS main(uniqueID TEXT,audioType INTEGER,audioTypeEx INTEGER,filePath TEXT,analyzePath TEXT,"
    "title TEXT,artist TEXT,album TEXT,genreCategory INTEGER,bpm INTEGER,key TEXT,gain REAL,peak REAL,analyzed BOOL,"
    "analyzeStatus INTEGER,duration REAL,date TEXT,extensionID TEXT,imageURL BLOB,mixcloudURL TEXT,soundcloudURL TEXT,"
    "PRIMARY KEY(uniqueID, audioType))",
    "CREATE TABLE IF NOT EXISTS taglist(itemOrder INTEGER,name TEXT,nameID INTEGER,PRIMARY KEY(itemOrder, nameID))",
    "CREATE TABLE IF NOT EXISTS tag(uniqueID TEXT,audioType INTEGER,audioTypeEx INTEGER,itemOrder INTEGER,nameID INTEGER,"
    "PRIMARY KEY(itemOrder, nameID))",
    "CREATE TABLE IF NOT EXISTS history(itemOrder INTEGER PRIMARY KEY AUTOINCREMENT,name TEXT,nameID INTEGER,year INTEGER,"
    "month INTEGER,day INTEGER,uniqueID TEXT,audioType INTEGER,audioTypeEx INTEGER)"
};
} // namespace

const char* LibraryTables::tableName (std::int64_t table)
{
    static constexpr const char* names[kTableCount] = { "main", "taglist", "tag", "history" };
    return isLibraryTable (table) ? names[table] : "";
}

const char* LibraryTables::fileName (std::int64_t table)
{
    static constexpr const char* names[kTableCount] = { "main.db", "tag.db", "tag.db", "history.db" };
    return isLibraryTable (table) ? names[table] : "";
}

const char* LibraryTables::notificationName (std::int64_t table)
{
    static constexpr const char* names[kTableCount] = { kNotificationMain, kNotificationTaglist, kNotificationTag, kNotificationHistory };
    return isLibraryTable (table) ? names[table] : "";
}

const char* LibraryTables::savepointName (std::int64_t table)
{
    // The two tables of tag.db share one savepoint name, as they share the file.
    static constexpr const char* names[kTableCount] = { "mainsavepoint", "tagsavepoint", "tagsavepoint", "historysavepoint" };
    return isLibraryTable (table) ? names[table] : "";
}

const char* LibraryTables::createStatement (std::int64_t table) { return isLibraryTable (table) ? kCreate[table] : ""; }

const juce::StringArray& LibraryTables::columnNames (std::int64_t table)
{
    // The extra empty list at index kTableCount is what an unknown table number gets.
    static const juce::StringArray lists[kTableCount + 1] = {
        { "uniqueID", "audioType", "audioTypeEx", "filePath", "analyzePath", "title", "artist", "album", "genreCategory",
          "bpm", "key", "gain", "peak", "analyzed", "analyzeStatus", "duration", "date", "extensionID", "imageURL",
          "mixcloudURL", "soundcloudURL" },
        { "itemOrder", "name", "nameID" },
        { "uniqueID", "audioType", "audioTypeEx", "itemOrder", "nameID" },
        { "itemOrder", "name", "nameID", "year", "month", "day", "uniqueID", "audioType", "audioTypeEx" },
        {}
    };
    return lists[isLibraryTable (table) ? table : kTableCount];
}

const char* LibraryTables::findColumn (std::int64_t table, const juce::String& column)
{
    const auto& names = columnNames (table);
    // "TITLE" finds "title"; the pointer returned points into the static list, so it stays valid
    // after the call.
    const int index = names.indexOf (column, true);
    return index >= 0 ? names[index].toRawUTF8() : nullptr;
}

} // namespace db
