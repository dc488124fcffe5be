#pragma once

#include "Source/ComLib/DB/main/Browser/BrowserRecords.h"
#include "Source/Platform/Foundation/NotificationCenter.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace browser
{

// The song record of a "BrowseNotificationLoadTrack" request, carried in
// the notification's user info under "LoadTrackSongInfo" (the deck is
// "LoadTrackDeck": 1, 2 or -1 for the browser's choice).
//
// Threads: the main thread.
struct LoadTrackRequest : juce::ReferenceCountedObject
{
    static constexpr const char* kNotification = "BrowseNotificationLoadTrack";
    static constexpr const char* kSongKey = "LoadTrackSongInfo";
    static constexpr const char* kDeckKey = "LoadTrackDeck";

    explicit LoadTrackRequest (std::shared_ptr<db::BrowseSongInfo> s) : song (std::move (s)) {}
    std::shared_ptr<db::BrowseSongInfo> song;

    static juce::NamedValueSet userInfo (std::shared_ptr<db::BrowseSongInfo> song, int deck)
    {
        juce::NamedValueSet info;
        info.set (kSongKey, juce::var (new LoadTrackRequest (std::move (song))));
        info.set (kDeckKey, deck);
        return info;
    }
    // The song record of a list row's item (a library record, a
    // music-library item or a streamed track); null for any other item.
    static std::shared_ptr<db::BrowseSongInfo> songOfItem (const db::BrowserItem& item)
    {
        if (const auto* record = db::browserRecord<db::TrackInfoContainer> (item))
            return std::make_shared<db::BrowseSongInfo> (db::BrowseSongInfo::fromTrackInfo (*record));
        if (const auto* media = db::browserRecord<platform::MediaItem> (item))
            return std::make_shared<db::BrowseSongInfo> (db::BrowseSongInfo::fromMediaItem (*media));
        if (const auto* stream = db::browserRecord<db::StreamTrack> (item))
            return std::make_shared<db::BrowseSongInfo> (db::BrowseSongInfo::fromStreamTrack (*stream));
        return nullptr;
    }
    // Posts the request of a list row's item for deck 1, 2 or -1; nothing
    // for no item or an item that is no song.
    static void post (const db::BrowserItem* item, int deck)
    {
        auto song = item != nullptr ? songOfItem (*item) : nullptr;
        if (song != nullptr)
            platform::NotificationCenter::defaultCenter().post (kNotification, nullptr, userInfo (std::move (song), deck));
    }
    // The record the user info carries, or null.
    static std::shared_ptr<db::BrowseSongInfo> songOf (const juce::NamedValueSet& info)
    {
        auto* request = dynamic_cast<LoadTrackRequest*> (info[kSongKey].getObject());
        return request != nullptr ? request->song : nullptr;
    }
};

} // namespace browser
