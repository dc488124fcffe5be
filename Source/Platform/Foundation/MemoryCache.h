#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>

namespace platform
{

// A count-limited memory cache of shared values by key. Past its count limit
// the least recently stored or read entry is evicted; the cache only drops
// its own reference, so whoever holds a value it handed out keeps it alive
// and readable. A limit of 0 means no limit.
//
// Threads: any thread except the audio thread (one lock; willEvict runs
// without it held, on the thread that stored).
template <typename Value>
class MemoryCache
{
public:
    using Pointer = std::shared_ptr<const Value>;

    // Told of each entry it evicts to keep the limit.
    std::function<void (const juce::String& key, const Pointer& value)> willEvict;

    void setCountLimit (int limit)
    {
        std::list<Entry> evicted;
        {
            const std::lock_guard<std::mutex> held (lock);
            countLimit = juce::jmax (0, limit);
            trimLocked (evicted);
        }
        tell (evicted);
    }

    int getCountLimit() const
    {
        const std::lock_guard<std::mutex> held (lock);
        return countLimit;
    }

    void setObject (const juce::String& key, Pointer value)
    {
        if (value == nullptr)
        {
            removeObjectForKey (key);
            return;
        }
        std::list<Entry> evicted;
        {
            const std::lock_guard<std::mutex> held (lock);
            removeLocked (key);
            order.push_front ({ key, std::move (value) });
            byKey[key] = order.begin();
            trimLocked (evicted);
        }
        tell (evicted);
    }

    // The value, or null; a hit makes the entry the most recent.
    Pointer objectForKey (const juce::String& key)
    {
        const std::lock_guard<std::mutex> held (lock);
        const auto found = byKey.find (key);
        if (found == byKey.end())
            return nullptr;
        order.splice (order.begin(), order, found->second);
        return found->second->value;
    }

    void removeObjectForKey (const juce::String& key)
    {
        const std::lock_guard<std::mutex> held (lock);
        removeLocked (key);
    }

    void removeAllObjects()
    {
        const std::lock_guard<std::mutex> held (lock);
        byKey.clear();
        order.clear();
    }

    int count() const
    {
        const std::lock_guard<std::mutex> held (lock);
        return (int) order.size();
    }

private:
    struct Entry
    {
        juce::String key;
        Pointer value;
    };

    void removeLocked (const juce::String& key)
    {
        const auto found = byKey.find (key);
        if (found == byKey.end())
            return;
        order.erase (found->second);
        byKey.erase (found);
    }

    void trimLocked (std::list<Entry>& evicted)
    {
        while (countLimit > 0 && (int) order.size() > countLimit)
        {
            byKey.erase (order.back().key);
            evicted.splice (evicted.end(), order, std::prev (order.end()));
        }
    }

    void tell (const std::list<Entry>& evicted) const
    {
        if (willEvict != nullptr)
            for (const auto& entry : evicted)
                willEvict (entry.key, entry.value);
    }

    mutable std::mutex lock;
    int countLimit = 0;
    std::list<Entry> order; // most recent first
    std::map<juce::String, typename std::list<Entry>::iterator> byKey;
};

} // namespace platform
