#include "SoundCloudCompressDataManager.h"

#include "SoundCloudTrackKey.h"

#include "Source/streaming/StreamingManager.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace soundcloud
{

namespace
{
constexpr int kReadPollMs = 10;

bool callerAskedToExit()
{
    auto* thread = juce::Thread::getCurrentThread();
    return thread != nullptr && thread->threadShouldExit();
}
} // namespace

//==============================================================================
SoundCloudCompressDataManager::SoundCloudInputStream::SoundCloudInputStream (
    SoundCloudCompressDataManager& ownerIn, const juce::String& keyIn, std::shared_ptr<LockedMemoryBlock> dataIn,
    std::shared_ptr<LockedMemoryBlock> tailIn, juce::int64 total, int readWaitMsIn)
    : owner (ownerIn), key (keyIn), data (std::move (dataIn)), tail (std::move (tailIn)), totalLength (total),
      readWaitMs (readWaitMsIn)
{
}

SoundCloudCompressDataManager::SoundCloudInputStream::~SoundCloudInputStream()
{
    owner.removeListener (key, this);
}

juce::int64 SoundCloudCompressDataManager::SoundCloudInputStream::getTotalLength()
{
    return totalLength;
}

bool SoundCloudCompressDataManager::SoundCloudInputStream::isExhausted()
{
    return ! valid.load (std::memory_order_relaxed) || position >= totalLength;
}

bool SoundCloudCompressDataManager::SoundCloudInputStream::setPosition (juce::int64 newPosition)
{
    if (! valid.load (std::memory_order_relaxed))
        return false;
    position = std::clamp<juce::int64> (newPosition, 0, totalLength);
    return true;
}

int SoundCloudCompressDataManager::SoundCloudInputStream::read (void* destination, int bytes)
{
    if (! valid.load (std::memory_order_relaxed))
        return -1;
    const auto end = std::max (position, std::min (totalLength, position + std::max (0, bytes)));
    const auto wanted = (int) (end - position);
    if (wanted == 0)
        return 0;

    if (const int got = data->copyOut (position, destination, wanted); got > 0)
    {
        position += got;
        return got;
    }

    // The tail block serves reads that start inside it.
    if (tail != nullptr)
    {
        const auto tailStart = totalLength - tail->getSize();
        if (position >= tailStart && position < end)
        {
            const int got = tail->copyOut (position - tailStart, destination, wanted);
            position += got;
            return got;
        }
    }

    // Wait for the download to reach the position, within the bound.
    for (int waited = 0; waited < readWaitMs; waited += kReadPollMs)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (kReadPollMs));
        if (! valid.load (std::memory_order_relaxed) || callerAskedToExit())
            return 0;
        if (data->getSize() > position)
        {
            const int got = data->copyOut (position, destination, wanted);
            position += got;
            return got;
        }
    }
    return 0;
}

void SoundCloudCompressDataManager::SoundCloudInputStream::downloadFinished (const juce::String&, bool ok)
{
    if (! ok)
        valid.store (false, std::memory_order_relaxed);
}

//==============================================================================
// Frees the process-wide cache's timers when the framework shuts down.
class ShutdownHook : public juce::DeletedAtShutdown
{
public:
    explicit ShutdownHook (SoundCloudCompressDataManager& c) : cache (c) {}
    ~ShutdownHook() override { cache.shutdown(); }

private:
    SoundCloudCompressDataManager& cache;
};

SoundCloudCompressDataManager::SoundCloudCompressDataManager (TrackIdOfKey idOf, ServingTest serving)
    : trackIdOf (idOf != nullptr ? idOf : &trackIdFromKey), servingTest (serving), timers (std::make_unique<ExpiryTimers> (*this))
{
}

SoundCloudCompressDataManager::~SoundCloudCompressDataManager() = default;

SoundCloudCompressDataManager& SoundCloudCompressDataManager::getInstance()
{
    // Never destroyed: streams and download threads may still reach it while
    // the program's statics go.
    static auto& instance = []() -> SoundCloudCompressDataManager& {
        auto& made = makeProcessWide (&trackIdFromKey);
        streaming::StreamingManager::setByteSource (streaming::StreamingManager::soundCloudService, made);
        return made;
    }();
    return instance;
}

SoundCloudCompressDataManager& SoundCloudCompressDataManager::makeProcessWide (TrackIdOfKey idOf, ServingTest serving)
{
    auto* made = new SoundCloudCompressDataManager (idOf, serving);
    // The framework deletes its shut-down objects newest first. The timer
    // thread must outlive the hook, which stops the expiry timers: made
    // later, it would go first, and a stream closed during shut-down would
    // start a second timer thread that the older timers' stopping corrupts.
    struct Unused : juce::Timer
    {
        void timerCallback() override {}
    } unused;
    unused.startTimer (60000);
    unused.stopTimer();
    new ShutdownHook (*made);
    return *made;
}

void SoundCloudCompressDataManager::shutdown()
{
    std::unique_ptr<ExpiryTimers> goneTimers;
    std::map<juce::String, Entry> goneEntries;
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        goneTimers = std::move (timers);
        goneEntries.swap (entries);
        expiryHandler = nullptr;
        trackRequester = nullptr;
    }
}

void SoundCloudCompressDataManager::addData (const juce::String& key, juce::int64 total, juce::uint64 knownSamples,
                                             std::shared_ptr<LockedMemoryBlock> data,
                                             std::shared_ptr<LockedMemoryBlock> tail)
{
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        auto found = entries.find (key);
        if (found != entries.end())
        {
            auto& entry = found->second;
            entry.total = total;
            entry.knownSamples = knownSamples;
            entry.data = std::move (data);
            entry.tail = std::move (tail);
            entry.available = true;
        }
        else
        {
            Entry entry;
            entry.key = key;
            entry.total = total;
            entry.knownSamples = knownSamples;
            entry.data = std::move (data);
            entry.tail = std::move (tail);
            if (entry.data != nullptr)
                entry.data->reserve (total);
            entries.emplace (key, std::move (entry));
        }
    }
    addListener (key, nullptr);
}

void SoundCloudCompressDataManager::addListener (const juce::String& key, SoundCloudCompressDataListener* listener)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    auto found = entries.find (key);
    if (found == entries.end())
        return;
    ++found->second.holds;
    if (listener != nullptr)
        found->second.listeners.addIfNotAlreadyThere (listener);
}

void SoundCloudCompressDataManager::removeListener (const juce::String& key, SoundCloudCompressDataListener* listener)
{
    // A listener that goes waits for a call it is receiving to end.
    std::unique_lock<std::recursive_mutex> calls (callLock, std::defer_lock);
    if (listener != nullptr)
        calls.lock();
    const std::lock_guard<std::recursive_mutex> guard (lock);
    auto found = entries.find (key);
    if (found == entries.end())
        return;
    auto& entry = found->second;
    if (listener != nullptr)
        entry.listeners.removeAllInstancesOf (listener);
    entry.holds = std::max (0, entry.holds - 1);
    if (entry.holds == 0)
        startExpiry (key, listener != nullptr ? kReaderGraceMs : kIdleExpiryMs);
}

void SoundCloudCompressDataManager::finishData (const juce::String& key, bool ok)
{
    removeListener (key, nullptr);
    updateAndTell (
        key,
        [ok] (Entry& entry)
        {
            entry.downloaded = ok ? entry.total : 0;
            entry.publishedSamples = ok ? entry.knownSamples : 0;
            entry.available = ok;
            entry.complete = ok;
        },
        [&] (SoundCloudCompressDataListener& l) { l.downloadFinished (key, ok); });
}

void SoundCloudCompressDataManager::publish (const juce::String& key, juce::int64 total, juce::int64 downloaded,
                                             juce::uint64 samples)
{
    updateAndTell (
        key,
        [&] (Entry& entry)
        {
            entry.total = total;
            entry.downloaded = downloaded;
            entry.knownSamples = samples;
            entry.publishedSamples = samples;
        },
        [&] (SoundCloudCompressDataListener& l) { l.dataUpdated (key); });
}

void SoundCloudCompressDataManager::updateAndTell (const juce::String& key, const std::function<void (Entry&)>& update,
                                                   const std::function<void (SoundCloudCompressDataListener&)>& call)
{
    const std::lock_guard<std::recursive_mutex> calls (callLock);
    Listeners listeners;
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        auto found = entries.find (key);
        if (found == entries.end())
            return;
        update (found->second);
        for (auto* l : found->second.listeners)
            listeners.add (l);
    }
    tell (listeners, call);
}

void SoundCloudCompressDataManager::tell (const Listeners& listeners,
                                          const std::function<void (SoundCloudCompressDataListener&)>& call)
{
    for (const auto& weak : listeners)
        if (auto* l = weak.get())
            call (*l);
}

bool SoundCloudCompressDataManager::touchedFlag (const juce::String& key, bool Entry::*flag)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    auto found = entries.find (key);
    if (found == entries.end())
        return false;
    touch (found->second);
    return found->second.*flag;
}

bool SoundCloudCompressDataManager::contains (const juce::String& key)
{
    return touchedFlag (key, &Entry::available);
}

bool SoundCloudCompressDataManager::isComplete (const juce::String& key)
{
    return touchedFlag (key, &Entry::complete);
}

template <typename Value>
Value SoundCloudCompressDataManager::valueOf (const juce::String& key, Value Entry::*field) const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    auto found = entries.find (key);
    return found == entries.end() ? Value() : found->second.*field;
}

juce::int64 SoundCloudCompressDataManager::getTotalLength (const juce::String& key) const
{
    return valueOf (key, &Entry::total);
}

juce::int64 SoundCloudCompressDataManager::getDownloadedLength (const juce::String& key) const
{
    return valueOf (key, &Entry::downloaded);
}

juce::uint64 SoundCloudCompressDataManager::getPublishedSamples (const juce::String& key) const
{
    return valueOf (key, &Entry::publishedSamples);
}

void SoundCloudCompressDataManager::setStreamLocation (const juce::String& key, const juce::String& location)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    if (auto found = entries.find (key); found != entries.end())
        found->second.streamLocation = location;
}

juce::String SoundCloudCompressDataManager::getStreamLocation (const juce::String& key) const
{
    return valueOf (key, &Entry::streamLocation);
}

juce::int64 SoundCloudCompressDataManager::getCachedBytes() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    juce::int64 sum = 0;
    for (const auto& [key, entry] : entries)
        sum += entry.total;
    return sum;
}

std::unique_ptr<streaming::StreamedBytes::InputStream>
SoundCloudCompressDataManager::createReadStream (const juce::String& key, int readWaitMs)
{
    return createInputStream (key, readWaitMs);
}

std::unique_ptr<SoundCloudCompressDataManager::SoundCloudInputStream>
SoundCloudCompressDataManager::createInputStream (const juce::String& key, int readWaitMs)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    auto found = entries.find (key);
    if (found == entries.end() || ! found->second.available || found->second.data == nullptr)
        return nullptr;
    const auto& entry = found->second;
    std::unique_ptr<SoundCloudInputStream> stream (
        new SoundCloudInputStream (*this, key, entry.data, entry.tail, entry.total, readWaitMs));
    addListener (key, stream.get());
    return stream;
}

void SoundCloudCompressDataManager::setExpiryHandler (ExpiryHandler handler)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    expiryHandler = std::move (handler);
}

void SoundCloudCompressDataManager::setTrackRequester (TrackRequester requester)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    trackRequester = std::move (requester);
}

void SoundCloudCompressDataManager::requestTrack (const juce::String& key)
{
    TrackRequester requester;
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        requester = trackRequester;
    }
    if (requester)
        requester (key);
}

int SoundCloudCompressDataManager::timerIdOf (juce::int64 trackId) const
{
    const std::lock_guard<std::mutex> guard (timerLock);
    auto found = timerOfTrack.find (trackId);
    return found == timerOfTrack.end() ? -1 : found->second;
}

void SoundCloudCompressDataManager::touch (const Entry& entry)
{
    if (entry.holds == 0)
        startExpiry (entry.key, kIdleExpiryMs);
}

void SoundCloudCompressDataManager::startExpiry (const juce::String& key, int ms)
{
    const auto trackId = trackIdOf (key);
    int timerId;
    {
        const std::lock_guard<std::mutex> guard (timerLock);
        auto found = timerOfTrack.find (trackId);
        if (found != timerOfTrack.end())
            timerId = found->second;
        else
        {
            timerId = nextTimerId++;
            timerOfTrack[trackId] = timerId;
            trackOfTimer[timerId] = trackId;
        }
    }
    if (timers != nullptr)
        timers->startTimer (timerId, ms);
}

void SoundCloudCompressDataManager::expire (int timerId)
{
    juce::int64 trackId = -1;
    {
        const std::lock_guard<std::mutex> guard (timerLock);
        if (auto found = trackOfTimer.find (timerId); found != trackOfTimer.end())
        {
            trackId = found->second;
            trackOfTimer.erase (found);
            timerOfTrack.erase (trackId);
        }
    }

    std::vector<juce::String> expired;
    ExpiryHandler handler;
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        if (timers != nullptr)
            timers->stopTimer (timerId);
        for (auto it = entries.begin(); it != entries.end();)
        {
            if (it->second.holds == 0 && trackIdOf (it->first) == trackId)
            {
                expired.push_back (it->first);
                it = entries.erase (it);
            }
            else
                ++it;
        }
        handler = expiryHandler;
    }
    if (handler)
        for (const auto& key : expired)
            handler (key);
}

} // namespace soundcloud
