#pragma once

#include "SoundCloudHttp.h"
#include "SoundCloudRecords.h"

#include <functional>

namespace soundcloud
{

// The paged list requests of the SoundCloud API. A list read follows the
// service's "next_href" links while pages have entries, but only links to the
// service's own API hosts, at most kMaxPages pages, and never the same link
// twice. The result is the HTTP status of the first page, the integer of
// its "error_code", or -1 without a transport.
//
// Threads: any thread except the audio thread; each call blocks for its
// pages. The arrays belong to the caller.
class SoundCloudWebApi
{
public:
    static constexpr int kMaxPages = 100;

    explicit SoundCloudWebApi (SoundCloudHttp* transportIn) : transport (transportIn) {}

    // Empties `tracks`, then reads the search results into it.
    int searchTracks (const juce::String& query, juce::Array<Track>& tracks, int offset, int limit);
    // Appends the tracks under `key` (the root itself when empty) of the page
    // and of every following page.
    int readTrackPages (const juce::URL& url, juce::Array<Track>& tracks, const juce::String& key);
    int readPlaylistPages (const juce::URL& url, juce::Array<Playlist>& playlists);

    SoundCloudHttp* getTransport() const noexcept { return transport; }

private:
    int readPages (const juce::URL& url, const juce::String& key, const std::function<void (const juce::var&)>& take);

    SoundCloudHttp* const transport;
};

} // namespace soundcloud
