/*
 * Routes cache, flag and queue calls to the StreamingData of the given result kind, and keeps a
 * separate map of tracks by id. The calls by kind pass through data(), which turns a kind outside
 * the range into null, so they fall through without effect. Numeric ids become text keys first, so
 * both overload families reach the same entries.
 */
#include "StreamingDataHolder.h"

namespace streaming
{

StreamingDataHolder::StreamingDataHolder()
{
    for (auto& kind : streamDatas)
        kind = std::make_unique<StreamingData>();
}

StreamingData* StreamingDataHolder::data (int kind) const
{
    // The range check comes before the cast: -1 cast to size_t would index far past the array.
    return kind >= 0 && kind < kKinds ? streamDatas[(size_t) kind].get() : nullptr;
}

std::shared_ptr<const db::StreamTrack> StreamingDataHolder::getTrack (std::int64_t trackID) const
{
    const std::lock_guard<std::mutex> guard (trackLock);
    const auto found = track.find (trackID);
    // The caller shares ownership, so the record outlives a later replacement in the map.
    return found != track.end() ? found->second : nullptr;
}

void StreamingDataHolder::addTrackCache (const std::vector<std::shared_ptr<const db::StreamTrack>>& tracks)
{
    // One lock covers the whole batch, so a lookup sees all of it or none. Null entries are
    // skipped, and a repeated id keeps the last record.
    const std::lock_guard<std::mutex> guard (trackLock);
    for (const auto& each : tracks)
        if (each != nullptr)
            track[each->trackID] = each;
}

void StreamingDataHolder::addCacheList (int kind, std::int64_t cacheID, const StreamingData::List& items)
{
    // Id 42 and the text key "42" name the same list within a kind.
    addCacheList (kind, keyOf (cacheID), items);
}

void StreamingDataHolder::addCacheList (int kind, const juce::String& cacheKey, const StreamingData::List& items)
{
    if (auto* kindData = data (kind))
        kindData->addCache (cacheKey, items);
}

std::optional<StreamingData::List> StreamingDataHolder::getCacheList (int kind, std::int64_t cacheID) const
{
    return getCacheList (kind, keyOf (cacheID));
}

std::optional<StreamingData::List> StreamingDataHolder::getCacheList (int kind, const juce::String& cacheKey) const
{
    const auto* kindData = data (kind);
    return kindData != nullptr ? kindData->getCache (cacheKey) : std::nullopt;
}

void StreamingDataHolder::removeAllCache()
{
    for (int kind = 0; kind < kKinds; ++kind)
        removeAllCache (kind);
}

void StreamingDataHolder::removeAllCache (int kind)
{
    if (auto* kindData = data (kind))
    {
        // The flags go with the lists: a false flag left behind would report no more pages for a
        // list that is now empty. The two clears take different locks, so another thread can run
        // between them.
        kindData->removeAllCache();
        kindData->removeAllMoreDataFlag();
    }
}

void StreamingDataHolder::addOperation (int kind, std::shared_ptr<platform::Operation> operation)
{
    if (auto* kindData = data (kind))
        kindData->addOperation (std::move (operation));
}

void StreamingDataHolder::cancelAllOperation (int kind)
{
    if (auto* kindData = data (kind))
        kindData->cancelAllOperation();
}

void StreamingDataHolder::waitUntilAllOperationsAreFinished (int kind)
{
    if (auto* kindData = data (kind))
        kindData->waitUntilAllOperationsAreFinished();
}

void StreamingDataHolder::setHasMore (int kind, std::int64_t cacheID, bool more)
{
    setHasMore (kind, keyOf (cacheID), more);
}

void StreamingDataHolder::setHasMore (int kind, const juce::String& cacheKey, bool more)
{
    if (auto* kindData = data (kind))
        kindData->setHasMore (cacheKey, more);
}

bool StreamingDataHolder::hasMore (int kind, std::int64_t cacheID) const
{
    return hasMore (kind, keyOf (cacheID));
}

bool StreamingDataHolder::hasMore (int kind, const juce::String& cacheKey) const
{
    const auto* kindData = data (kind);
    // An unknown kind such as 9 gives false, while an unknown key in a valid kind gives true.
    return kindData != nullptr && kindData->hasMore (cacheKey);
}

} // namespace streaming
