#pragma once

#include "BeatportModels.h"

#include "Source/partner-client/Client.h"

#include <atomic>

namespace beatport::WebAPI
{

// One catalogue endpoint, asked synchronously through the partner client's
// asynchronous queries: get sends the request and blocks its caller until
// the answer is complete (following the next-page links until `limit`
// models are in, or one page for the keyed form), or until the reply bound
// passes, which answers status 3 (no connection). A reply that arrives after
// its caller gave up is dropped without touching the caller's objects.
//
// Threads: get on any thread but the message and audio threads (it blocks);
// the replies come on the partner client's HTTP workers, or at once inside
// query when the client answers without sending.
class API
{
public:
    static constexpr int kDefaultReplyBoundMs = 60000;

    explicit API (juce::String endpointPath) : path (std::move (endpointPath)) {}
    virtual ~API() = default;

    // The request text: the endpoint, then "?" and the parameters when there
    // are any ("/catalog/tracks/?page=2&per_page=50").
    juce::String makePath (const juce::String& parameters) const;

    // Paged form, for Model::Track, Genre, Playlist and PlaylistTrack.
    template <typename T>
    void get (client* c, juce::Array<T>& items, query::status& status, const juce::String& parameters, int limit);

    // Keyed form: one page, the tracks of the reply's member `key`.
    void get (client* c, juce::Array<Model::Track>& items, query::status& status, const juce::String& parameters,
              const juce::String& key);

    static void setReplyBoundMs (int ms) noexcept { replyBoundMs.store (ms, std::memory_order_relaxed); }

    const juce::String path;

private:
    // Relaxed: a setting read once per get.
    static std::atomic<int> replyBoundMs;
};

struct Tracks : API
{
    Tracks() : API ("/catalog/tracks/") {}
};
struct Genres : API
{
    Genres() : API ("/catalog/genres/") {}
};
struct Search : API
{
    Search() : API ("/catalog/search/") {}
};
struct Playlists : API
{
    Playlists() : API ("/my/playlists/") {}
};
struct PlaylistTracks : API
{
    explicit PlaylistTracks (juce::int64 playlistId) : API ("/my/playlists/" + juce::String (playlistId) + "/tracks/") {}
};

} // namespace beatport::WebAPI
