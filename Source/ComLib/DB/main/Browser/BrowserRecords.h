#pragma once

#include "TrackInfoContainer.h"

#include "Source/ComLib/DB/main/AudioID.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <variant>

namespace db
{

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

// The record of a track the browser hands to a deck.
struct BrowseSongInfo
{
    AudioID audioID { 1, 0, 1 };
    juce::String title, artist, album;
    juce::String filePath; // "ipod-library://" address, file path or streamed location
    double duration = 0.0; // seconds

    // Streamed tracks (2, 6) keep their stored location; the library's own
    // files are read from the imported-files folder under their file name.
    static BrowseSongInfo fromTrackInfo (const TrackInfoContainer& record);
    static BrowseSongInfo fromMediaItem (const platform::MediaItem& item);
};

// Streaming records as the browser lists them (serviceID 0 SoundCloud,
// 1 Beatport).
struct StreamTrack
{
    std::int32_t serviceID = 0;
    std::int64_t trackID = 0;
    juce::String name; // the display title
    juce::String artist;
    juce::String key;
    double duration = 0.0; // seconds

    // Audio type 2 for Beatport, 6 for any other service; kind 1.
    AudioID audioID() const;
};

struct StreamPlaylist
{
    std::int32_t serviceID = 0;
    juce::String name;
};

struct StreamGenre
{
    std::int32_t serviceID = 0;
    std::int32_t category = 0; // 0 music, 1 audio
    juce::String name;
    std::int64_t genreID = 0;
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
