/*
 * Keeps one result kind's lists and more-pages flags in two maps under separate locks, and
 * forwards its requests to an operation queue. Lists and flags are independent: clearing one
 * leaves the other as it was.
 */
#include "StreamingData.h"

namespace streaming
{

StreamingData::StreamingData() = default;

void StreamingData::addCache (const juce::String& key, const List& items)
{
    const std::lock_guard<std::mutex> guard (cacheLock);
    // Indexing creates the entry even when there are no items, so getCache then returns an empty
    // list rather than nothing.
    auto& list = cache[key];
    list.insert (list.end(), items.begin(), items.end());
}

std::optional<StreamingData::List> StreamingData::getCache (const juce::String& key) const
{
    const std::lock_guard<std::mutex> guard (cacheLock);
    const auto found = cache.find (key);
    if (found == cache.end())
        return std::nullopt;
    return found->second;
}

void StreamingData::removeAllCache()
{
    const std::lock_guard<std::mutex> guard (cacheLock);
    cache.clear();
}

bool StreamingData::hasMore (const juce::String& key) const
{
    const std::lock_guard<std::mutex> guard (moreLock);
    const auto found = moreData.find (key);
    // A key never flagged counts as having more, so a first request is not held back.
    return found == moreData.end() || found->second;
}

void StreamingData::setHasMore (const juce::String& key, bool more)
{
    const std::lock_guard<std::mutex> guard (moreLock);
    moreData[key] = more;
}

void StreamingData::removeAllMoreDataFlag()
{
    const std::lock_guard<std::mutex> guard (moreLock);
    moreData.clear();
}

void StreamingData::addOperation (std::shared_ptr<platform::Operation> operation)
{
    operationQueue.addOperation (std::move (operation));
}

void StreamingData::cancelAllOperation()
{
    operationQueue.cancelAllOperations();
}

void StreamingData::waitUntilAllOperationsAreFinished()
{
    operationQueue.waitUntilAllOperationsAreFinished();
}

} // namespace streaming
