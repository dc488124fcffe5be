/*
 * Keeps the SQLite rows that describe tracks: creates and upgrades the tables, fills in file
 * sizes, deletes rows that neither list refers to, and runs the statements that count plays,
 * record sizes and save metadata. The free functions prepare and finalize their own statements,
 * while TrackStatements prepares a fixed set once and reuses it. Each use must therefore leave its
 * statement reset for the next; run() does so for the writes, and the two lookups do it
 * themselves. Migration and metadata failures are thrown, while the small updates return theirs as
 * a result.
 */
#include "AssetDatabase.h"

#include "DataStore.h"
#include "FileHelpers.h"
#include "Json.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace beatport
{

namespace
{
// The table names are pasted into the SQL text with fmt, because SQLite takes parameters for
// values, not for table names.
constexpr const char* kTracks = "tracks";
constexpr const char* kCache = "track_cache";
constexpr const char* kLocker = "track_locker";

// A missing node is bound as NULL. SQLITE_TRANSIENT makes SQLite copy the text, so the JSON tree
// need not outlive the call.
void bindText (sqlite3_stmt* statement, int index, const json* node)
{
    if (node != nullptr && node->stringValue != nullptr)
        sqlite3_bind_text (statement, index, node->stringValue, -1, SQLITE_TRANSIENT);
    else
        sqlite3_bind_null (statement, index);
}

// Passes null through, so a path such as release, image, uri fits in one expression; when a link
// is missing, the last lookup is handed a null object.
const json* member (const json* object, const char* name) { return object != nullptr ? json_get_object (object, name) : nullptr; }
} // namespace

// Version 0 creates the three tables in one transaction, so a failure leaves none of them behind;
// version 1 adds `size`; other versions change nothing. Failure is reported only by exception, as
// every return is true.
bool migrate_tracks (DataStore& store, int version)
{
    if (version == 0)
    {
        if (const auto failure = store.execute ("BEGIN"); ! failure.empty())
            throw std::runtime_error ("Failed to begin migrating to schema 1");
        // Ends the open transaction before throwing. `message` is itself a format string whose {}
        // takes the database error, which is why the first call doubles its braces: its own
        // fmt::format turns {{}} into {}.
        const auto create = [&] (const std::string& sql, const std::string& message)
        {
            if (const auto failure = store.execute (sql); ! failure.empty())
            {
                store.execute ("ROLLBACK");
                throw std::runtime_error (fmt::format (fmt::runtime (message), failure));
            }
        };
        // `id` has no declared type, so SQLite converts nothing when comparing: an id bound as
        // text would not match one stored as an integer. The column order matters as well, because
        // the insert in TrackStatements gives its values by position.
        create (fmt::format ("CREATE TABLE {} (id PRIMARY KEY,name VARCHAR(200),artists VARCHAR(255),num_plays INTEGER,"
                             "length_ms INTEGER,stream_quality VARCHAR(32),bpm INTEGER,notes TEXT,key VARCHAR(32),"
                             "rating INTEGER,album_artwork VARCHAR(2048),release_name VARCHAR(200),genre VARCHAR(200),"
                             "date_added INTEGER,location VARCHAR(2048),json TEXT)",
                             kTracks),
                fmt::format ("Failed to create table {}: {{}}", kTracks));
        create (fmt::format ("CREATE TABLE {} (id PRIMARY KEY)", kCache), "Failed to create cache table: {}");
        create (fmt::format ("CREATE TABLE {} (id PRIMARY KEY)", kLocker), "Failed to create locker table: {}");
        if (const auto failure = store.execute ("COMMIT"); ! failure.empty())
        {
            store.execute ("ROLLBACK");
            throw std::runtime_error (fmt::format ("Failed to commit schema 1 migration: {}", failure));
        }
        return true;
    }
    if (version == 1)
    {
        // ALTER TABLE appends the column, which makes `size` the last value of that insert.
        if (const auto failure = store.execute (fmt::format ("ALTER TABLE {} ADD size INTEGER", kTracks)); ! failure.empty())
            throw std::runtime_error (fmt::format ("Failed to migrate to db schema 2: {}", failure));
        return true;
    }
    store.logger()->debug ("No track migrations found upgrading from version {}.", version);
    return true;
}

// Records the length on disk, zero padding included: a track of 1500 bytes is entered as 2048.
// AssetManager::verify_file() accepts that, since it wants a file at least as long as the recorded
// size and at most 1024 bytes longer. A file whose id has no row updates nothing and still counts
// as done.
bool add_track_sizes (DataStore& store, const std::string& trackFolder)
{
    for (const auto& name : os::list_folder (trackFolder))
    {
        if (! os::ends_with (name, "trk"))
            continue;
        const auto path = os::join (trackFolder, name);
        const auto id = os::id_from_file_name (name);
        if (id == 0)
        {
            os::remove_file (path);
            continue;
        }
        auto* statement = store.prepare (fmt::format ("UPDATE {} SET size = ? WHERE id = ?", kTracks));
        sqlite3_bind_int64 (statement, 1, (sqlite3_int64) os::file_size (path));
        sqlite3_bind_int64 (statement, 2, id);
        const bool done = sqlite3_step (statement) == SQLITE_DONE;
        DataStore::finalize (statement);
        if (! done)
            return false;
    }
    return true;
}

// The left joins give null where a list lacks the id, so rows null on both sides are kept by
// neither list. The ids are gathered and the select finalized before the first delete, so the
// table does not change under a running read. A select that ends in an error deletes nothing and
// still returns true; a failed delete throws.
bool clean_up_tracks (DataStore& store)
{
    std::vector<long long> ids;
    auto* select = store.prepare (fmt::format ("SELECT t.id FROM {} t LEFT JOIN {} cache on cache.id = t.id LEFT JOIN {} locker on "
                                               "locker.id = t.id WHERE cache.id is null AND locker.id is null",
                                               kTracks, kCache, kLocker));
    int code;
    while ((code = sqlite3_step (select)) == SQLITE_ROW)
        ids.push_back (sqlite3_column_int64 (select, 0));
    DataStore::finalize (select);
    if (code != SQLITE_DONE)
        return true;
    auto* remove = store.prepare (fmt::format ("DELETE FROM {} WHERE id = ?", kTracks));
    for (const auto id : ids)
    {
        sqlite3_bind_int64 (remove, 1, id);
        const bool done = sqlite3_step (remove) == SQLITE_DONE;
        sqlite3_reset (remove);
        if (! done)
        {
            // Copied before finalize(), since a later call on the connection can replace the
            // message.
            const auto error = store.error_text();
            DataStore::finalize (remove);
            throw std::runtime_error (fmt::format ("Failed to clean up {} table: {}.", kTracks, error));
        }
    }
    DataStore::finalize (remove);
    return true;
}

TrackStatements::TrackStatements (DataStore& dataStore) : store (dataStore)
{
    try
    {
        incrementPlays = store.prepare (fmt::format ("UPDATE '{}' SET num_plays = num_plays + 1 WHERE id = ?", kTracks));
        sizeSet = store.prepare (fmt::format ("UPDATE {} SET size = :size WHERE id = :id", kTracks));
        sizeClear = store.prepare (fmt::format ("UPDATE {} SET size = null WHERE id = ?", kTracks));
        insert = store.prepare (fmt::format ("INSERT INTO {} VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", kTracks));
        update = store.prepare (fmt::format ("UPDATE {} SET name=?,artists=?,length_ms=?,stream_quality=?,bpm=?,key=?,"
                                             "album_artwork=?,release_name=?,genre=?,json=? WHERE id=?",
                                             kTracks));
        sizeSelect = store.prepare (fmt::format ("SELECT size FROM {} WHERE id = ? AND size IS NOT NULL", kTracks));
        playSelect = store.prepare (fmt::format ("SELECT stream_quality,length_ms FROM {} WHERE id = ?", kTracks));
    }
    catch (...)
    {
        // C++ runs no destructor for an object whose constructor throws, so the statements
        // prepared so far are finalized by hand.
        this->~TrackStatements();
        throw;
    }
}

TrackStatements::~TrackStatements()
{
    for (auto* statement : { incrementPlays, sizeSet, sizeClear, insert, update, sizeSelect, playSelect })
        DataStore::finalize (statement);
    incrementPlays = sizeSet = sizeClear = insert = update = sizeSelect = playSelect = nullptr;
}

// For statements that return no rows: SQLITE_DONE is the one success, even when no row matched the
// id. The error text is taken before the reset. Clearing the bindings means that a parameter the
// next caller leaves out is NULL and not an old value, which the insert in save_metadata() relies
// on.
TrackStatements::Result TrackStatements::run (sqlite3_stmt* statement)
{
    const bool done = sqlite3_step (statement) == SQLITE_DONE;
    Result result { done, done ? std::string() : store.error_text() };
    sqlite3_reset (statement);
    sqlite3_clear_bindings (statement);
    return result;
}

TrackStatements::Result TrackStatements::increment_plays (long long id)
{
    sqlite3_bind_int64 (incrementPlays, 1, id);
    return run (incrementPlays);
}

TrackStatements::Result TrackStatements::set_size (long long id, long long size)
{
    // The names must match the SQL in the constructor: for an unknown name SQLite returns index 0,
    // which cannot be bound, and the parameter would stay NULL.
    sqlite3_bind_int64 (sizeSet, sqlite3_bind_parameter_index (sizeSet, ":size"), size);
    sqlite3_bind_int64 (sizeSet, sqlite3_bind_parameter_index (sizeSet, ":id"), id);
    return run (sizeSet);
}

TrackStatements::Result TrackStatements::clear_size (long long id)
{
    sqlite3_bind_int64 (sizeClear, 1, id);
    return run (sizeClear);
}

// SQLITE_DONE here means no row or a NULL size, which is a success with `size` 0; only other codes
// are errors.
bool TrackStatements::recorded_size (long long id, long long& size, std::string& error)
{
    size = 0;
    sqlite3_bind_int64 (sizeSelect, 1, id);
    const int code = sqlite3_step (sizeSelect);
    if (code == SQLITE_ROW)
        size = sqlite3_column_int64 (sizeSelect, 0);
    const bool ok = code == SQLITE_ROW || code == SQLITE_DONE;
    if (! ok)
        error = store.error_text();
    sqlite3_reset (sizeSelect);
    return ok;
}

// A NULL quality counts as not found, because SQLite returns a null pointer for it and a
// std::string cannot be built from that. The text is copied before the reset, which ends the life
// of SQLite's pointer. On failure `quality` and `lengthMs` keep their old values.
bool TrackStatements::play_data (long long id, std::string& quality, unsigned& lengthMs, std::string& error)
{
    sqlite3_bind_int64 (playSelect, 1, id);
    bool found = false;
    if (sqlite3_step (playSelect) == SQLITE_ROW && sqlite3_column_type (playSelect, 0) != SQLITE_NULL)
    {
        quality = reinterpret_cast<const char*> (sqlite3_column_text (playSelect, 0));
        lengthMs = (unsigned) sqlite3_column_int64 (playSelect, 1);
        found = true;
    }
    else
        error = store.error_text();
    sqlite3_reset (playSelect);
    return found;
}

// A full track must bring length, quality and location, or nothing is written. A preview is stored
// with a fixed 120000 ms and "2_min_preview", whatever the reply says.
void TrackStatements::save_metadata (long long id, json* metadata, bool fullTrack)
{
    const json* length = json_get_int (metadata, "length_ms");
    const json* quality = json_get_string (metadata, "stream_quality");
    if (fullTrack)
    {
        if (length == nullptr)
            throw std::runtime_error (fmt::format ("Track {} save error: No 'length_ms'.", id));
        if (quality == nullptr)
            throw std::runtime_error (fmt::format ("Track {} save error: No 'stream_quality'.", id));
        if (json_get_string (metadata, "location") == nullptr)
            throw std::runtime_error (fmt::format ("Track {} save error: No 'location'.", id));
    }
    const json* name = json_get_string (metadata, "name");
    std::string artists;
    if (const json* list = json_get_array (metadata, "artists"))
        for (const json* artist = list->child; artist != nullptr; artist = artist->next)
        {
            // An artist without a name still gets its comma: A, nameless, B becomes "A,,B".
            if (const json* artistName = json_get_string (artist, "name"))
                artists += artistName->stringValue;
            if (artist->next != nullptr)
                artists += ",";
        }
    const json* bpm = json_get_int (metadata, "bpm");
    const json* key = json_get_string (member (metadata, "key"), "name");
    const json* image = json_get_string (member (member (metadata, "release"), "image"), "uri");
    const json* release = json_get_string (member (metadata, "release"), "name");
    const json* genre = json_get_string (member (metadata, "genre"), "name");
    // Taken out before printing, so the download address does not end up in the `json` column.
    // This changes the caller's tree: a caller that needs the location must copy it beforehand.
    json_remove (metadata, "location");
    const long long lengthMs = fullTrack ? length->intValue : 120000;
    const std::string qualityText = fullTrack ? quality->stringValue : "2_min_preview";
    char* printed = json_print (metadata);
    const std::string text = printed != nullptr ? printed : "";
    std::free (printed);

    // Held over both the lookup and the write, so no other holder of this mutex can add the row in
    // between.
    const std::lock_guard<std::recursive_mutex> guard (store.mutex());
    const bool exists = store.has_row (kTracks, id);
    sqlite3_stmt* statement = exists ? update : insert;
    const int bpmValue = bpm != nullptr ? (int) bpm->intValue : 0;
    if (exists)
    {
        // An update leaves num_plays, notes, rating, date_added, location and size as they were.
        bindText (statement, 1, name);
        sqlite3_bind_text (statement, 2, artists.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64 (statement, 3, lengthMs);
        sqlite3_bind_text (statement, 4, qualityText.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int (statement, 5, bpmValue);
        bindText (statement, 6, key);
        bindText (statement, 7, image);
        bindText (statement, 8, release);
        bindText (statement, 9, genre);
        sqlite3_bind_text (statement, 10, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64 (statement, 11, id);
    }
    else
    {
        // Parameters 8, 10, 15 and 17 (notes, rating, location, size) stay unbound and go in as
        // NULL; set_size() fills in the size once the file is complete.
        sqlite3_bind_int64 (statement, 1, id);
        bindText (statement, 2, name);
        sqlite3_bind_text (statement, 3, artists.c_str(), -1, SQLITE_TRANSIENT);
        // Starts at 1, because the play count update made when the reader was opened found no row
        // to raise.
        sqlite3_bind_int (statement, 4, 1);
        sqlite3_bind_int64 (statement, 5, lengthMs);
        sqlite3_bind_text (statement, 6, qualityText.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int (statement, 7, bpmValue);
        bindText (statement, 9, key);
        bindText (statement, 11, image);
        bindText (statement, 12, release);
        bindText (statement, 13, genre);
        sqlite3_bind_int (statement, 14, (int) os::now());
        sqlite3_bind_text (statement, 16, text.c_str(), -1, SQLITE_TRANSIENT);
    }
    const auto [ok, error] = run (statement);
    if (! ok)
        throw std::runtime_error (fmt::format (fmt::runtime (exists ? "Failed updating row for track {} in {}: {}" : "Failed inserting row for track {} in {}: {}"),
                                               id, kTracks, error));
}

} // namespace beatport
