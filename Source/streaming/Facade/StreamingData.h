#pragma once

#include "Source/ComLib/DB/main/Browser/BrowserRecords.h"
#include "Source/Platform/Foundation/OperationQueue.h"

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace streaming
{

// The cached lists of one result kind of one service, their more-pages flags
// and the serial queue the kind's requests run on. A list is named by a text
// key (a numeric id is named by its decimal text) and holds the records of
// every page received, in arrival order.
//
// Threads: appends come from the kind's queue thread, reads, clears and flag
// queries from the main thread; each map has its own lock, held for every
// access, including the copy a reader gets.
class StreamingData
{
public:
    using List = std::vector<db::BrowserItem>;

    StreamingData();

    // Appends the records to the key's list, or starts the list with them
    // (also when there are none, so an empty first page caches an empty list).
    void addCache (const juce::String& key, const List& items);
    // A copy of the key's list; nothing when the key has none.
    std::optional<List> getCache (const juce::String& key) const;
    void removeAllCache();

    // No flag reads as more.
    bool hasMore (const juce::String& key) const;
    void setHasMore (const juce::String& key, bool more);
    void removeAllMoreDataFlag();

    void addOperation (std::shared_ptr<platform::Operation> operation);
    void cancelAllOperation();
    void waitUntilAllOperationsAreFinished();

private:
    mutable std::mutex cacheLock;
    std::map<juce::String, List> cache;
    mutable std::mutex moreLock;
    std::map<juce::String, bool> moreData;
    platform::OperationQueue operationQueue { "StreamingData" };
};

} // namespace streaming
