#pragma once

#include "LockedMemoryBlock.h"

#include "Source/streaming/StreamedBytes.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace soundcloud
{

// The compressed bytes of streamed SoundCloud tracks, in memory, one entry
// per track key ("soundcloud:tracks:" + id). A download creates an entry with
// its first usable piece (addData), grows it, publishes how much audio it
// holds (publish) and ends it (finishData). Readers read an entry through a
// SoundCloudInputStream, which waits a bounded time for bytes still on their
// way. An entry nobody holds any more is removed after a delay: one second
// after its last reader went, 30 seconds after its download ended or after
// the last query that found it unheld.
//
// Threads: every operation on any thread but the audio thread, under the
// cache lock; listener calls are made after the lock is released, under a
// lock of their own that a listener's removal also takes. Expiry timers fire on the message thread (or wherever the
// test drives getTimers()).
class SoundCloudCompressDataManager : public streaming::StreamedBytes
{
public:
    static constexpr int kReaderGraceMs = 1000;
    static constexpr int kIdleExpiryMs = 30000;
    // Bytes all cached tracks together may take.
    static constexpr juce::int64 kBudgetBytes = 104857600;
    // How long a read waits for bytes that have not arrived, ms.
    static constexpr int kDefaultReadWaitMs = 10000;

    using SoundCloudCompressDataListener = streaming::StreamedBytes::Listener;

    // Reads one entry's bytes. A read of bytes that have not arrived waits,
    // polling every 10 ms, until they arrive, the download fails, the reading
    // thread is asked to exit or the wait bound passes; the last three return
    // what could be copied (0 when nothing). After a failed download every
    // read returns -1.
    //
    // Threads: one reader thread at a time; the listener calls on any thread.
    class SoundCloudInputStream : public streaming::StreamedBytes::InputStream, public SoundCloudCompressDataListener
    {
    public:
        ~SoundCloudInputStream() override;

        juce::int64 getTotalLength() override;
        bool isExhausted() override;
        juce::int64 getPosition() override { return position; }
        bool setPosition (juce::int64 newPosition) override;
        int read (void* destination, int bytes) override;

        // How long a read waits for bytes that have not arrived (0: it
        // returns what is there at once).
        void setReadWaitMs (int ms) noexcept override { readWaitMs = ms; }

        void downloadFinished (const juce::String& key, bool ok) override;

        const juce::String& getKey() const noexcept { return key; }

    private:
        friend class SoundCloudCompressDataManager;
        SoundCloudInputStream (SoundCloudCompressDataManager& owner, const juce::String& key,
                               std::shared_ptr<LockedMemoryBlock> data, std::shared_ptr<LockedMemoryBlock> tail,
                               juce::int64 total, int readWaitMs);

        SoundCloudCompressDataManager& owner;
        const juce::String key;
        std::shared_ptr<LockedMemoryBlock> data, tail;
        juce::int64 totalLength;
        int readWaitMs;
        juce::int64 position = 0;
        // Cleared by a failed download on the download thread, read by the
        // reader; relaxed: it only ends a wait early.
        std::atomic<bool> valid { true };
    };

    // Called with the key of an entry that expired (to forget its play
    // information); may be empty.
    using ExpiryHandler = std::function<void (const juce::String& key)>;

    // The track id that names a key's expiry timer (keys of one id share it).
    using TrackIdOfKey = juce::int64 (*) (const juce::String& key);

    // Whether the store's tracks may play now (see isServing).
    using ServingTest = bool (*)() noexcept;

    // A store whose keys name their tracks as `trackIdOf` reads them; the
    // SoundCloud keys by default. Its tracks play while `servingTest` says
    // so; always without one.
    explicit SoundCloudCompressDataManager (TrackIdOfKey trackIdOf = nullptr, ServingTest servingTest = nullptr);
    ~SoundCloudCompressDataManager() override;

    // The process-wide cache, registered as the SoundCloud service's byte
    // store when it is made.
    static SoundCloudCompressDataManager& getInstance();

    // A process-wide store that is freed when the framework shuts down (its
    // timers go then); never destroyed itself.
    static SoundCloudCompressDataManager& makeProcessWide (TrackIdOfKey trackIdOf, ServingTest servingTest = nullptr);

    void addData (const juce::String& key, juce::int64 total, juce::uint64 knownSamples,
                  std::shared_ptr<LockedMemoryBlock> data, std::shared_ptr<LockedMemoryBlock> tail);
    void addListener (const juce::String& key, SoundCloudCompressDataListener* listener) override;
    void removeListener (const juce::String& key, SoundCloudCompressDataListener* listener) override;
    void finishData (const juce::String& key, bool ok);
    // Announces the audio a growing entry holds and tells its listeners.
    void publish (const juce::String& key, juce::int64 total, juce::int64 downloaded, juce::uint64 samples);

    bool contains (const juce::String& key);
    bool isComplete (const juce::String& key) override;
    juce::int64 getTotalLength (const juce::String& key) const;
    juce::int64 getDownloadedLength (const juce::String& key) const;
    // Samples the readers may decode now (0 before the first publish).
    juce::uint64 getPublishedSamples (const juce::String& key) const override;
    // The URL the track's bytes came from (its extension names the format);
    // empty without an entry.
    void setStreamLocation (const juce::String& key, const juce::String& location);
    juce::String getStreamLocation (const juce::String& key) const override;
    // Sum of the total lengths of every entry (the budget's measure).
    juce::int64 getCachedBytes() const;

    // A stream over an available entry, registered as its listener; null when
    // the entry is missing or its download failed.
    std::unique_ptr<SoundCloudInputStream> createInputStream (const juce::String& key,
                                                              int readWaitMs = kDefaultReadWaitMs);
    std::unique_ptr<streaming::StreamedBytes::InputStream> createReadStream (const juce::String& key,
                                                                             int readWaitMs) override;
    bool isServing() const noexcept override { return servingTest == nullptr || servingTest(); }

    void setExpiryHandler (ExpiryHandler handler);

    // Asks for a track's bytes and waits, within the download side's bound,
    // until a reader may open it (see SoundCloudDownloadManager::requestTrack).
    // The download side installs the requester; without one this returns at
    // once. Never on the audio thread.
    using TrackRequester = std::function<void (const juce::String& key)>;
    void setTrackRequester (TrackRequester requester);
    void requestTrack (const juce::String& key) override;

    // The expiry timers, for a test that drives them on a simulated clock,
    // and the timer of a track (-1 when none was handed out).
    juce::MultiTimer& getTimers() noexcept { return *timers; }
    int timerIdOf (juce::int64 trackId) const;

private:
    struct Entry
    {
        juce::String key, streamLocation;
        juce::int64 total = 0, downloaded = 0;
        juce::uint64 knownSamples = 0, publishedSamples = 0;
        std::shared_ptr<LockedMemoryBlock> data, tail;
        bool available = true, complete = false;
        int holds = 0;
        juce::Array<SoundCloudCompressDataListener*> listeners;
    };

    using Listeners = juce::Array<juce::WeakReference<SoundCloudCompressDataListener>>;

    class ExpiryTimers : public juce::MultiTimer
    {
    public:
        explicit ExpiryTimers (SoundCloudCompressDataManager& o) : owner (o) {}
        void timerCallback (int timerId) override { owner.expire (timerId); }

    private:
        SoundCloudCompressDataManager& owner;
    };
    friend class ShutdownHook;

    void expire (int timerId);
    // At shut-down the process-wide cache frees its timers (the framework's
    // timer machinery goes then) and its entries; open streams keep the bytes
    // they read.
    void shutdown();
    void touch (const Entry& entry);
    // A flag of the key's entry (false without one), touching the entry.
    bool touchedFlag (const juce::String& key, bool Entry::*flag);
    // A field of the key's entry, or its empty value without one.
    template <typename Value>
    Value valueOf (const juce::String& key, Value Entry::*field) const;
    void startExpiry (const juce::String& key, int ms);
    static void tell (const Listeners& listeners, const std::function<void (SoundCloudCompressDataListener&)>& call);
    // Changes the key's entry under the cache lock, then tells its listeners.
    void updateAndTell (const juce::String& key, const std::function<void (Entry&)>& update,
                        const std::function<void (SoundCloudCompressDataListener&)>& call);

    // Held while listeners are told (taken before the cache lock), so that a
    // listener removing itself never goes while it is being called.
    const TrackIdOfKey trackIdOf;
    const ServingTest servingTest;
    std::recursive_mutex callLock;
    mutable std::recursive_mutex lock; // the cache lock
    std::map<juce::String, Entry> entries;
    ExpiryHandler expiryHandler;
    TrackRequester trackRequester;

    mutable std::mutex timerLock; // the id-maps lock; taken inside the cache lock, never around it
    std::map<int, juce::int64> trackOfTimer;
    std::map<juce::int64, int> timerOfTrack;
    int nextTimerId = 1;
    std::unique_ptr<ExpiryTimers> timers; // guarded by the cache lock
};

} // namespace soundcloud
