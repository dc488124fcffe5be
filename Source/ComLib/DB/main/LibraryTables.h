#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <initializer_list>

namespace db
{

// Table numbers by which every library operation addresses its table.
enum LibraryTable : std::int64_t
{
    kTableMain = 0,     // main.db: one row per track
    kTableTaglist = 1,  // tag.db: one row per playlist
    kTableTag = 2,      // tag.db: one row per playlist entry
    kTableHistory = 3   // history.db: one row per play
};

constexpr int kTableCount = 4;

inline bool isLibraryTable (std::int64_t table) noexcept { return table >= kTableMain && table <= kTableHistory; }

// Audio types of the library's own files, which share one unique-id space.
constexpr std::int64_t kAudioTypeMusicLibrary = 1;
constexpr std::int64_t kAudioTypeBeatport = 2;
constexpr std::int64_t kAudioTypeRecording = 5;
constexpr std::int64_t kAudioTypeSoundCloud = 6;
constexpr std::int64_t kAudioTypeImportedFile = 7;
constexpr std::int64_t kAudioTypeDemoTrack = 8;

// analyzeStatus bits.
constexpr std::int64_t kStatusAnalysed = 1;
constexpr std::int64_t kStatusRunning = 2;
constexpr std::int64_t kStatusAttempted = 4;
constexpr std::int64_t kStatusSongStructure = 8;

struct LibraryTables
{
    static const char* tableName (std::int64_t table);
    static const char* fileName (std::int64_t table);
    static const char* notificationName (std::int64_t table);
    static const char* savepointName (std::int64_t table);
    static const char* createStatement (std::int64_t table);

    // The table's columns in their stored order. Column names given by
    // callers are only accepted when they are one of these (compared without
    // regard to case), so no caller text ever becomes SQL.
    static const juce::StringArray& columnNames (std::int64_t table);

    // The column's name as stored, or nothing when the table has no such
    // column.
    static const char* findColumn (std::int64_t table, const juce::String& column);
};

// Change notifications of the library.
constexpr const char* kNotificationMain = "DBNotificationUpdateMainDB";
constexpr const char* kNotificationTaglist = "DBNotificationUpdateTaglistDB";
constexpr const char* kNotificationTag = "DBNotificationUpdateTagDB";
constexpr const char* kNotificationHistory = "DBNotificationUpdateHistoryDB";
constexpr const char* kNotificationPlaylistItem = "DBNotificationUpdatePlaylistItem";

} // namespace db
