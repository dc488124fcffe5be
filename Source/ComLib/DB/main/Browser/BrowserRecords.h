#pragma once

#include "TrackInfoContainer.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/streaming/StreamingRecords.h"
#include "Source/Platform/Foundation/KeyedArchiver.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <variant>

namespace db
{

class ContentsLoader;

// The small records the browser's lists are made of.
//
// Threads: plain values; one thread at a time.

// One playlist of the library (its name id is the playlist's id).
struct TaglistInfoContainer
{
    juce::String name;
    std::int64_t taglistID = 0;
};

// One history list: the plays of one day.
struct HistoryListEntry
{
    juce::String name;
    std::int64_t nameID = 0;
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;
};

// A track's identity only, as the automix takes a playlist.
struct SongInfo
{
    std::int32_t audioType = 0;
    std::int64_t uniqueID = 0;
};

// Streaming records as the browser lists them (serviceID 0 SoundCloud,
// 1 Beatport), made from the streaming layer's own records of a page.
struct StreamGenre
{
    std::int32_t serviceID = 0;
    std::int32_t category = 0; // 0 music, 1 audio
    juce::String name;
    std::int64_t genreID = 0;

    // The category stays 1 or 0; any other native value reads as 0.
    static StreamGenre fromNative (const streaming::Genre& genre, std::int32_t serviceID);
};

struct StreamTrack
{
    std::int32_t serviceID = 0;
    std::int64_t trackID = 0;
    juce::String name; // the display title
    juce::String artist;
    juce::String key;
    double duration = 0.0; // seconds
    juce::String url;      // the streamed location, the file path of a loaded track
    juce::String album;
    juce::String artworkUrl;
    std::int64_t bpm = 0; // as the service gives it
    StreamGenre genre;

    // The name is the title, one blank and the mix name (so a track without
    // a mix name keeps one trailing blank).
    static StreamTrack fromNative (const streaming::Track& track, std::int32_t serviceID);

    // Audio type 2 for Beatport, 6 for any other service; kind 1.
    AudioID audioID() const;
};

struct StreamPlaylist
{
    std::int32_t serviceID = 0;
    juce::String name;
    std::int64_t playlistID = 0;

    static StreamPlaylist fromNative (const streaming::Playlist& playlist, std::int32_t serviceID);
};

// The record of a track the browser hands to a deck, and that the deck
// screen archives for each deck's track. A new record is cleared: default
// identity {1, 0, kind 1}, no texts, duration 0, no artwork, supported and
// not a cloud item.
struct BrowseSongInfo
{
    AudioID audioID { 1, 0, 1 };
    juce::String title, artist, album;
    juce::String filePath; // "ipod-library://" address, file path or streamed location
    double duration = 0.0; // seconds
    juce::Image artworkImage;
    juce::String artworkPath; // cover art address of a streamed or library track
    bool isSupportedItem = true; // whether a deck can load the item; never archived
    bool iCloudItem = false;

    // Empties everything but the identity.
    void clear();

    // Streamed tracks (2, 6) keep their stored location and artwork address;
    // the library's own files are read from the imported-files folder under
    // their file name.
    static BrowseSongInfo fromTrackInfo (const TrackInfoContainer& record);
    static BrowseSongInfo fromMediaItem (const platform::MediaItem& item);
    // By audio type: 1 the music-library item of that persistent id (an
    // empty type-1 record while the library gives no answer, a cleared one
    // for none or several items); 2, 6, 7, 8 the library row; any other type
    // a cleared record.
    static BrowseSongInfo fromAudioID (const AudioID& track, ContentsLoader& contents, LBDBManager& library);
    // The library row of that stored location, when there is one; the title
    // and file path stay empty when no file is at the path.
    static BrowseSongInfo fromFilePath (const juce::String& path, LBDBManager& library);
    static BrowseSongInfo fromStreamTrack (const StreamTrack& track);

    // Keyed archiving. A decoded record has kind 1 and is not supported
    // (the deck screen checks the track again), and an absolute file path
    // of another container is moved to the current documents folder:
    // whatever followed "/Documents" is kept under it. Beatport locations
    // ("/v4...") and addresses that do not start with "/" stay as they are.
    void encodeWithCoder (platform::KeyedArchiver& coder) const;
    static BrowseSongInfo initWithCoder (const platform::KeyedUnarchiver& coder);

    // The now-playing information of the media centre: title and artist
    // (empty texts when unset), the duration (0 when unset) and the artwork
    // when the record has one.
    static constexpr const char* kPlayingInfoTitle = "title";
    static constexpr const char* kPlayingInfoArtist = "artist";
    static constexpr const char* kPlayingInfoDuration = "playbackDuration";
    static constexpr const char* kPlayingInfoArtwork = "artwork";
    static juce::NamedValueSet createPlayingInfoWithSongInfo (const BrowseSongInfo& song);

    // An absolute path re-rooted onto the current documents folder (above).
    static juce::String repairArchivedPath (const juce::String& path);
};

// The streaming facade's note of which track a deck is fetching.
struct DownloadObject
{
    std::int32_t serviceID = 0;
    std::shared_ptr<const BrowseSongInfo> songInfo;
};

// One element of a browser list. Lists hold their items, never copy them.
using BrowserItem = std::variant<std::shared_ptr<const TrackInfoContainer>, std::shared_ptr<const platform::MediaItem>,
                                 std::shared_ptr<const StreamTrack>, std::shared_ptr<const platform::MediaItemCollection>,
                                 std::shared_ptr<const TaglistInfoContainer>, std::shared_ptr<const platform::MediaPlaylist>,
                                 std::shared_ptr<const StreamPlaylist>, std::shared_ptr<const StreamGenre>,
                                 std::shared_ptr<const HistoryListEntry>, juce::String>;

template <typename Record>
BrowserItem makeBrowserItem (Record record)
{
    return BrowserItem (std::make_shared<const Record> (std::move (record)));
}

// The record of that kind the item holds, or null.
template <typename Record>
const Record* browserRecord (const BrowserItem& item)
{
    const auto* held = std::get_if<std::shared_ptr<const Record>> (&item);
    return held != nullptr ? held->get() : nullptr;
}

} // namespace db
