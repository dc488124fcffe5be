/*
 * Answers the automix manager's streaming questions by passing them to a facade that is looked up
 * again on each call. The two getters turn the facade's optional list into a plain vector of one
 * record type, so a missing facade, a missing list and a list without matching records all give an
 * empty vector.
 */
#include "AutoMixStreaming.h"

#include "Source/streaming/Facade/YvqStreamingManager.h"

namespace deck
{

namespace
{
// The records of one kind in a cached list.
template <typename Record>
std::vector<Record> recordsOf (const std::optional<streaming::YvqStreamingManager::List>& list)
{
    // Items for which browserRecord gives null are left out; the others are copied in list order.
    std::vector<Record> records;
    if (list.has_value())
        for (const auto& item : *list)
            if (const auto* record = db::browserRecord<Record> (item))
                records.push_back (*record);
    return records;
}
} // namespace

AutoMixStreaming::AutoMixStreaming (std::function<streaming::YvqStreamingManager*()> f) : facade (std::move (f))
{
    // The lookup runs at call time, so a facade made after this object is still found.
    if (! facade)
        facade = [] { return streaming::YvqStreamingManager::existingManager(); };
}

bool AutoMixStreaming::canUseStreaming (int serviceID)
{
    auto* f = facade();
    return f != nullptr && f->canUseStreaming (serviceID);
}

std::vector<db::StreamPlaylist> AutoMixStreaming::getCachedPlaylists (int serviceID)
{
    auto* f = facade();
    return f != nullptr ? recordsOf<db::StreamPlaylist> (f->getCachedPlaylists (serviceID)) : std::vector<db::StreamPlaylist>();
}

std::vector<db::StreamTrack> AutoMixStreaming::getCachedTracksInPlaylist (int serviceID, std::int64_t playlistID)
{
    auto* f = facade();
    return f != nullptr ? recordsOf<db::StreamTrack> (f->getCachedTracksInPlaylist (serviceID, playlistID)) : std::vector<db::StreamTrack>();
}

void AutoMixStreaming::requestTracks (int serviceID, std::int64_t playlistID)
{
    if (auto* f = facade())
        f->requestTracks (serviceID, playlistID);
}

} // namespace deck
