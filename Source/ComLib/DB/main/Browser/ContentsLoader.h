#pragma once

#include "BrowserRecords.h"

#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace db
{

// The content of the browser's, the automix's and the tutorial's lists: the
// music library's artists, albums, playlists and tracks (with a text
// search), the library's playlists and their tracks, the history days and
// the tracks played on a day, the recordings, demo tracks and imported
// files. Stored identities become browser items; entries whose track is
// gone are cleaned out of the playlists (and recordings whose file is gone
// out of the library) on the way.
//
// A track is only ever taken for gone when its source answered: while the
// music folder is unavailable (missing, unreadable or empty) its tracks'
// entries are left out of the listing and kept, and a missing recording
// folder lists no recording and deletes none; they come back with the
// folder.
//
// Searches match a title, artist or album that contains the text, case
// and accents ignored.
//
// Threads: the caller's (the main thread for the browser); one library
// read or write at a time through the library manager.
class ContentsLoader
{
public:
    explicit ContentsLoader (LBDBManager& library,
                             platform::MediaLibrary& mediaLibrary = platform::MediaLibrary::getInstance(),
                             platform::UserDefaults& defaults = platform::UserDefaults::standard());

    // The music-library items of the persistent id (none or one); no list
    // at all while the library is unavailable.
    std::optional<std::vector<platform::MediaItem>> getMPMediaItem (std::uint64_t persistentId);

    // A playlist's or a day's tracks as browser items (library records and
    // music-library items), in their stored order.
    std::vector<BrowserItem> taglist (std::int64_t nameID, const juce::String& searchText);
    std::vector<BrowseSongInfo> taglistBrowseSongInfo (std::int64_t nameID, const juce::String& searchText);
    std::vector<BrowserItem> historyYear (int year, int month, int day, const juce::String& searchText);
    // Every entry of the playlist, checked or not.
    std::vector<SongInfo> taglistSongInfo (std::int64_t nameID);

    std::vector<HistoryListEntry> history();
    std::vector<TaglistInfoContainer> taglists();

    std::vector<platform::MediaPlaylist> iPodPlaylist();
    std::vector<platform::MediaItemCollection> iPodArtist();
    std::vector<platform::MediaItemCollection> iPodAlbum();

    // 2 (by artist) when the tab's stored sort is by artist, else 0 (by title).
    int mediaGrouping (int tabType);

    // Music-library tracks, of one artist (tab 1), album (2) or playlist (6)
    // when the collection id is not 0, in the tab's grouping order; with a
    // search text, the title, then the artist, then the album matches (a
    // track matching twice is listed twice).
    std::vector<platform::MediaItem> tracks (int tabType, std::uint64_t collectionID, const juce::String& searchText);

    // File names of the recordings whose file is in the recording folder.
    juce::StringArray recordingFiles();

    // Library records of demo track 1 or 2 (by its bundle file name).
    std::vector<TrackInfoContainer> tutorialTrack (int demoNumber);

    // Demo tracks, then imported files, as library records.
    std::vector<TrackInfoContainer> cloudCopyTracks (const juce::String& searchText);

    // The item a music-library address names by the value after its "=".
    std::optional<platform::MediaItem> getMediaItemForURL (const juce::String& url);

private:
    // What resolving one stored identity gives.
    struct Resolved
    {
        std::optional<TrackInfoContainer> record;
        std::optional<platform::MediaItem> item;
        bool stale = false;
    };
    Resolved resolve (const AudioID& track, const juce::String& searchText);
    std::vector<Resolved> resolveAll (const std::vector<AudioID>& tracks, const juce::String& searchText);
    std::vector<AudioID> tagListTracks (std::int64_t nameID);
    void removeFromAllTagLists (const std::vector<AudioID>& tracks);
    std::vector<TrackInfoContainer> recordsOfType (std::int64_t audioType);

    LBDBManager& library;
    platform::MediaLibrary& media;
    platform::UserDefaults& defaults;
};

} // namespace db
