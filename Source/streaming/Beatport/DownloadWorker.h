#pragma once

#include "Source/partner-client/Client.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace beatport
{

// The one thread on which the application opens, closes and moves the
// partner client's track readers, so that these calls never interleave.
//
// Threads: sync and post on any thread; the tasks run on the worker, one at
// a time in arrival order, outside the task lock (a task may call sync: it
// runs inline).
class DownloadWorker : public juce::Thread, public juce::DeletedAtShutdown
{
public:
    // How long sync waits for its task by default, ms.
    static constexpr int kDefaultSyncBoundMs = 10000;

    static DownloadWorker* getInstance();
    ~DownloadWorker() override;

    // Runs `task` on the worker and waits for it within the bound; false when
    // nothing ran in time: no partner client, no user while `requireUser`,
    // an empty task, or the bound passed (the task may still run later; it
    // must own what it touches).
    bool sync (std::function<void()> task, bool requireUser);
    // Queues `task` without waiting for it.
    void post (std::function<void()> task);

    void setSyncBoundMs (int ms) noexcept { syncBoundMs.store (ms, std::memory_order_relaxed); }

    void run() override;

private:
    DownloadWorker();

    std::mutex taskLock;
    std::deque<std::function<void()>> tasks; // guarded by taskLock
    juce::WaitableEvent wake;
    // Relaxed: a setting read once per call.
    std::atomic<int> syncBoundMs { kDefaultSyncBoundMs };
};

// One partner-client reader per Beatport track, shared by every connection
// of the track and by the byte store's entry: a usage count decides when it
// closes. The partner client reports its loading state through the reader
// callback; the state is copied into the reader on the worker.
//
// Threads: get and remove on any thread (they run on the worker and wait for
// it); the fields are written on the worker and read by connections without
// a lock (atomics, relaxed: each is a value on its own, polled).
class DownloadReader
{
public:
    static constexpr int kLoading = 2;
    static constexpr int kLoaded = 1;

    struct State
    {
        juce::int64 trackId = 0;
        std::atomic<int> size { 0 };
        std::atomic<void*> handle { nullptr };
        std::atomic<int> status { kLoading }; // 2 loading, 1 loaded, -1000 - s failed with load status s
        int usages = 0;                      // on the worker only
        // The partner client's reader reads on one thread at a time (its
        // file position and block cache are its own), and every connection
        // of the track shares it: each read holds this lock.
        std::mutex readLock;
    };

    // Opens (or shares) the track's reader and takes one usage; null when the
    // worker did not run it (no user, or the bound passed).
    static std::shared_ptr<State> get (juce::int64 trackId);
    // Drops one usage; the last closes the reader.
    static void remove (juce::int64 trackId);
    // The same without waiting (the byte store's expiry).
    static void removeLater (juce::int64 trackId);
    // Adds a usage held for the byte store's entry of the track.
    static void holdForStore (juce::int64 trackId);

    // Open readers (the connections compare it with the deck limit).
    static int openCount();
    // Whether the track has an open reader.
    static bool isOpen (juce::int64 trackId);
    // The partner client's handle of the track's open reader, for play
    // reports; null before the client has handed it over and after the
    // reader closed. Any thread, also the audio thread: it neither locks nor
    // allocates.
    static void* playingHandle (juce::int64 trackId) noexcept;

    static void readerCallback (client*, void* user, long long trackId, load::status status, int size, int, void* handle);

private:
    static void removeOnWorker (juce::int64 trackId);
};

} // namespace beatport
