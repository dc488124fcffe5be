#pragma once

#include <string>
#include <utility>

struct sqlite3_stmt;

namespace beatport
{

class DataStore;
struct json;

// The per-user tables about tracks: `tracks` (one metadata row per fetched
// track, with `size`, the valid bytes of a complete track file, or NULL),
// `track_cache` and `track_locker` (ids whose files are kept).
//
// Threads: run by whoever holds the connection (the client's lock).

// One schema step from `version`; throws std::runtime_error on failure.
bool migrate_tracks (DataStore& store, int version);
// Sets `size` of every track whose file ("<id>.trk") is in `trackFolder`;
// files without an id are deleted. False when an update fails.
bool add_track_sizes (DataStore& store, const std::string& trackFolder);
// Deletes the rows of tracks in neither the cache nor the locker.
bool clean_up_tracks (DataStore& store);

// The prepared statements the asset manager keeps on `tracks`. Each result
// is (success, error text); statements are reset after every use.
class TrackStatements
{
public:
    using Result = std::pair<bool, std::string>;

    explicit TrackStatements (DataStore& store);
    ~TrackStatements();

    TrackStatements (const TrackStatements&) = delete;
    TrackStatements& operator= (const TrackStatements&) = delete;

    Result increment_plays (long long id);
    Result set_size (long long id, long long size);
    Result clear_size (long long id);
    // The recorded size of a complete file, 0 when none; false on an error.
    bool recorded_size (long long id, long long& size, std::string& error);
    // Inserts or updates the row of `id` from a metadata reply; throws.
    void save_metadata (long long id, json* metadata, bool fullTrack);
    // Stream quality and length of a track's row; false when none.
    bool play_data (long long id, std::string& quality, unsigned& lengthMs, std::string& error);

private:
    Result run (sqlite3_stmt* statement);

    DataStore& store;
    sqlite3_stmt* incrementPlays = nullptr;
    sqlite3_stmt* sizeSet = nullptr;
    sqlite3_stmt* sizeClear = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* sizeSelect = nullptr;
    sqlite3_stmt* playSelect = nullptr;
};

} // namespace beatport
