/*
 * Turns the borrowed arguments of each update into closures that own their data, so the caller's
 * buffers are not needed once the update method returns. Each update goes first to the delegates,
 * then to the listeners. The delegate route works from a snapshot of the list, with one block per
 * delegate that checks membership again when it runs. The listener route uses a single block that
 * walks the live list with its lock held throughout.
 */
#include "AnalyzerCallback.h"

#include "Source/Common/CommonMessage/CallFunctionOnMessageThread.h"
#include "Source/Platform/Foundation/MainQueue.h"

#include <algorithm>
#include <array>
#include <memory>

namespace analyzer
{
namespace
{
// Runs the block on the main thread: at once when already there, else
// queued to it.
void performOnMainThread (std::function<void()> block)
{
    // A call from the main thread has run the block by the time this returns, so it can overtake
    // blocks that other threads queued earlier.
    if (platform::MainQueue::isMainThread())
        block();
    else
        platform::MainQueue::dispatchAsync (std::move (block));
}

// One row per field, in the order updateWholewaveData passes them to a delegate. It is held
// through a shared_ptr, so copying the std::function that carries it does not copy the arrays.
struct WholeWaveCopy
{
    std::array<std::array<std::int32_t, AnalyzerCallback::kColumns>, 6> values {};
    std::int32_t count = 0;
};

std::shared_ptr<WholeWaveCopy> copyColumns (const db::sWholeWaveInfo* columns, std::int32_t count)
{
    auto copy = std::make_shared<WholeWaveCopy>();
    copy->count = count;
    if (columns == nullptr || count < 1)
        return copy;
    // With a count of 800 and 1200 columns, n is 800 and entries 800 to 1199 keep the zeros they
    // were initialised with.
    const auto n = std::min (count, AnalyzerCallback::kColumns);
    for (std::int32_t i = 0; i < n; ++i)
    {
        const auto& c = columns[i];
        copy->values[0][(std::size_t) i] = c.maximum;
        copy->values[1][(std::size_t) i] = c.minimum;
        copy->values[2][(std::size_t) i] = c.colourMaximum;
        copy->values[3][(std::size_t) i] = c.low;
        copy->values[4][(std::size_t) i] = c.mid;
        copy->values[5][(std::size_t) i] = c.high;
    }
    return copy;
}
} // namespace

// Queued blocks capture this, which stays valid for them because the instance is never deleted.
AnalyzerCallback& AnalyzerCallback::getInstance()
{
    // Lives until the process ends.
    static AnalyzerCallback* const callback = new AnalyzerCallback();
    return *callback;
}

// Null and repeated pointers are ignored without notice, so a single removeDelegate undoes any
// number of adds. The pointer is not owned.
void AnalyzerCallback::addDelegate (AnalysisScreenDelegate* delegate)
{
    const std::lock_guard<std::mutex> hold (delegatesLock);
    if (delegate != nullptr && std::find (delegates.begin(), delegates.end(), delegate) == delegates.end())
        delegates.push_back (delegate);
}

// Delegate calls run on the main thread, so when this returns there, no call is in progress
// elsewhere, and a block still queued will find the delegate gone. A delegate that removes itself
// during its own call must outlive that call, because its object lock is still held.
void AnalyzerCallback::removeDelegate (AnalysisScreenDelegate* delegate)
{
    const std::lock_guard<std::mutex> hold (delegatesLock);
    delegates.erase (std::remove (delegates.begin(), delegates.end(), delegate), delegates.end());
}

// Compares addresses without dereferencing the pointer, so it can be asked about a delegate that
// no longer exists.
bool AnalyzerCallback::isRegistered (AnalysisScreenDelegate* delegate)
{
    const std::lock_guard<std::mutex> hold (delegatesLock);
    return std::find (delegates.begin(), delegates.end(), delegate) != delegates.end();
}

void AnalyzerCallback::addListener (AnalyzerListener* listener)
{
    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> hold (listenersLock);
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

// From another thread this waits until a running round of listener calls ends, so the caller must
// not hold a lock that a listener needs. Inside a listener call the recursive mutex lets it
// through at once.
void AnalyzerCallback::removeListener (AnalyzerListener* listener)
{
    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> hold (listenersLock);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

// makeBlock runs once per delegate on the calling thread, before this returns, which is why the
// update methods may let it capture by reference. The callable it returns may run later and must
// own what it uses.
template <typename MakeBlock>
void AnalyzerCallback::toDelegates (Operation operation, const MakeBlock& makeBlock)
{
    // The lock covers only this copy. On the main thread the block below runs at once and
    // isRegistered takes the same non-recursive mutex, so holding it across the loop would
    // deadlock.
    std::vector<AnalysisScreenDelegate*> ring;
    {
        const std::lock_guard<std::mutex> hold (delegatesLock);
        ring = delegates;
    }
    for (auto* delegate : ring)
    {
        // makeBlock makes this delegate's own copy of the data.
        auto call = makeBlock();
        performOnMainThread ([this, delegate, operation, call = std::move (call)] {
            // This test must come before objectLock() and respondsTo, since both touch the
            // delegate, which may have been destroyed while the block was queued.
            if (! isRegistered (delegate))
                return;
            const std::lock_guard<std::recursive_mutex> hold (delegate->objectLock());
            if (delegate->respondsTo (operation))
                call (*delegate);
        });
    }
}

template <typename Call>
void AnalyzerCallback::toListeners (Call&& call)
{
    djplay::CallFunctionOnMessageThread ([this, call = std::forward<Call> (call)] {
        const std::lock_guard<vqxfrm::PriorityInheritanceMutex> hold (listenersLock);
        // From the last to the first; a listener may remove itself (or
        // others) while it is called, so the position is re-read each time.
        for (auto position = (std::ptrdiff_t) listeners.size() - 1; position >= 0;)
        {
            call (*listeners[(std::size_t) position]);
            // With three listeners, if the one at position 2 removes itself, the size becomes 2
            // and min (2, 2) - 1 gives 1. If it empties the list, min (0, 2) - 1 gives -1 and the
            // loop ends.
            position = std::min ((std::ptrdiff_t) listeners.size(), position) - 1;
        }
    });
}

void AnalyzerCallback::updateWholewaveData (const AudioID& track, const juce::String& location,
                                            const db::sWholeWaveInfo* columns, std::int32_t count, std::int32_t)
{
    toDelegates (Operation::updateWholewaveData, [&] {
        auto copy = copyColumns (columns, count);
        return [track, copy] (AnalysisScreenDelegate& d) {
            const auto& v = copy->values;
            // The pointers lead into data the closure owns, so a delegate that needs the values
            // after the call must copy them.
            d.updateWholewaveData (&track, v[0].data(), v[1].data(), v[2].data(), v[3].data(), v[4].data(),
                                   v[5].data(), copy->count, kColumns);
        };
    });

    // Listeners get the column records as they came, neither split into six arrays nor cut to
    // kColumns.
    std::vector<db::sWholeWaveInfo> shared;
    if (columns != nullptr && count > 0)
        shared.assign (columns, columns + count);
    toListeners ([track, location, shared = std::move (shared), count] (AnalyzerListener& l) {
        l.updateWholewaveData (track, location, shared.empty() ? nullptr : shared.data(), count, kColumns);
    });
}

void AnalyzerCallback::updateSongStructData (const AudioID& track, const juce::String& location,
                                             const db::SongStructInfo* info)
{
    toDelegates (Operation::updateSongStructData, [&] {
        auto copy = std::make_shared<db::SongStructInfo>();
        if (info != nullptr)
            *copy = *info;
        return [track, copy] (AnalysisScreenDelegate& d) {
            // The count is limited to the entries phrases can hold, so a delegate that walks it
            // stays inside the array.
            const auto count = std::min<std::size_t> (copy->phraseCount, copy->phrases.size());
            d.updateSongStructData (&track, copy->genre, (std::int32_t) count, copy->intonation, copy->majorScale,
                                    copy->songEndPosition, count > 0 ? copy->phrases.data() : nullptr);
        };
    });
    // Listeners take the record by reference, so a null info reaches them as a default-constructed
    // record.
    auto shared = std::make_shared<db::SongStructInfo>();
    if (info != nullptr)
        *shared = *info;
    toListeners ([track, location, shared] (AnalyzerListener& l) { l.updateSongStructData (track, location, *shared); });
}

void AnalyzerCallback::updateAnalyzeData (const AudioID& track, const juce::String& location,
                                          const db::sBeatInfo* entries, std::uint64_t count)
{
    // Called while each closure is being built, once per delegate and once for the listeners, so
    // entries is read only before the method returns.
    auto copyEntries = [entries, count] {
        return entries != nullptr ? std::vector<db::sBeatInfo> (entries, entries + count) : std::vector<db::sBeatInfo>();
    };
    toDelegates (Operation::updateAnalyzeDataBeatInfo, [&] {
        return [track, copy = copyEntries(), count] (AnalysisScreenDelegate& d) {
            d.updateAnalyzeData (&track, copy.empty() ? nullptr : copy.data(), count);
        };
    });
    toListeners ([track, location, copy = copyEntries(), count] (AnalyzerListener& l) {
        l.updateAnalyzeData (track, location, copy.empty() ? nullptr : copy.data(), count);
    });
}

void AnalyzerCallback::updateBeatInfoData (const AudioID& track, const juce::String& location,
                                           const db::sBeatInfo* entries, std::uint64_t count, std::int32_t status)
{
    auto copyEntries = [entries, count] {
        return entries != nullptr ? std::vector<db::sBeatInfo> (entries, entries + count) : std::vector<db::sBeatInfo>();
    };
    toDelegates (Operation::updateBeatInfoData, [&] {
        return [track, copy = copyEntries(), count, status] (AnalysisScreenDelegate& d) {
            d.updateBeatInfoData (&track, copy.empty() ? nullptr : copy.data(), count, status);
        };
    });
    toListeners ([track, location, copy = copyEntries(), count, status] (AnalyzerListener& l) {
        l.updateBeatInfoData (track, location, copy.empty() ? nullptr : copy.data(), count, status);
    });
}

void AnalyzerCallback::updateAnalyzeData (const AudioID& track, const juce::String& location, std::int32_t bpm,
                                          const char* key, float gain, float peak)
{
    // Converted once, before any block is queued, because key belongs to the caller. A null key
    // becomes an empty string.
    const auto keyText = juce::String::fromUTF8 (key != nullptr ? key : "");
    toDelegates (Operation::updateAnalyzeDataValues, [&] {
        return [track, bpm, keyText, gain, peak] (AnalysisScreenDelegate& d) {
            d.updateAnalyzeData (&track, bpm, keyText, gain, peak);
        };
    });
    toListeners ([track, location, bpm, keyText, gain, peak] (AnalyzerListener& l) {
        l.updateAnalyzeData (track, location, bpm, keyText, gain, peak);
    });
}

void AnalyzerCallback::completeAnalyze (const AudioID& track, const juce::String& location)
{
    // The delegate receives the address of the closure's own track, which is valid only during the
    // call.
    toDelegates (Operation::completeAnalyze, [&] { return [track] (AnalysisScreenDelegate& d) { d.completeAnalyze (&track); }; });
    toListeners ([track, location] (AnalyzerListener& l) { l.completeAnalyze (track, location); });
}

void AnalyzerCallback::failAnalyze (const AudioID& track, const juce::String& location)
{
    // A screen hears of the failure only if respondsTo accepts failAnalyze; listeners are called
    // without such a test.
    toDelegates (Operation::failAnalyze, [&] { return [track] (AnalysisScreenDelegate& d) { d.failAnalyze (&track); }; });
    toListeners ([track, location] (AnalyzerListener& l) { l.failAnalyze (track, location); });
}

} // namespace analyzer
