#pragma once

#include "AutoMixManager.h"

#include <functional>

namespace streaming
{
class YvqStreamingManager;
}

namespace deck
{

// The automix manager's streaming services over the streaming facade: which
// services can be used, the playlists and playlist tracks the facade has
// cached, and fetches of a playlist's tracks. Without a facade nothing can
// be streamed (as the manager's stand-in).
//
// Threads: the main thread (the facade's cache is locked by the facade).
class AutoMixStreaming : public AutoMixManager::Streaming
{
public:
    // The facade asked on every call: the application's when one was made.
    explicit AutoMixStreaming (std::function<streaming::YvqStreamingManager*()> facade = {});

    bool canUseStreaming (int serviceID) override;
    std::vector<db::StreamPlaylist> getCachedPlaylists (int serviceID) override;
    std::vector<db::StreamTrack> getCachedTracksInPlaylist (int serviceID, std::int64_t playlistID) override;
    void requestTracks (int serviceID, std::int64_t playlistID) override;

private:
    std::function<streaming::YvqStreamingManager*()> facade;
};

} // namespace deck
