#pragma once

#include "DownloadWorker.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace beatport
{

// One chunk of a track as the connection hands it on.
struct DownloadData
{
    juce::int64 trackId = 0;
    int totalSize = 0;       // the track's size in bytes (0 for a cancel or failure)
    juce::MemoryBlock chunk; // this chunk's bytes (empty for a cancel or failure)
};

// 1 this chunk ends the track, 2 more follow, 0 cancelled, negative: failed
// with that status.
using DownloadResult = int;

// Moves one Beatport track's bytes from the partner client to its owner,
// chunk by chunk (at most 8,192 bytes each), through the track's shared
// reader (DownloadReader). A failed attempt is tried again up to three times,
// one second apart, unless the failure cannot pass that way (no callback, no
// client, a read failure, no free reader slot).
//
// Status codes: -1 nothing wrong yet, -2 no callback, -3 no client or no
// user, -4 no usable reader, -5 a read failed or the user changed, -1003 the
// client is refreshing, -1004 an offline user, -1000 - s the partner client
// reported load status s (-1006 also when no reader slot came free within
// the bound).
//
// Threads: run on the owner's thread; `shouldStop` is polled on it (every
// wait is in slices of at most 100 ms).
class DownloadConnection
{
public:
    static constexpr int kChunkBytes = 8192;
    static constexpr int kPollMs = 100;
    static constexpr int kMaxRetries = 3;
    // How long an attempt waits for a reader slot while the deck limit's
    // readers are open, ms.
    static constexpr int kDefaultSlotWaitMs = 10000;

    using Callback = std::function<bool (DownloadData&, DownloadResult)>;
    using ShouldStop = std::function<bool()>;

    DownloadConnection (juce::int64 trackId, Callback callback, ShouldStop shouldStop);

    // Every attempt until the track is through, cancelled or failed for good;
    // the callback hears the outcome.
    void run();

    int getStatus() const noexcept { return status; }

    static void setRetryDelayMs (int ms) noexcept { retryDelayMs.store (ms, std::memory_order_relaxed); }
    static void setSlotWaitMs (int ms) noexcept { slotWaitMs.store (ms, std::memory_order_relaxed); }

private:
    bool tryDownload (int attempt);
    bool attempt();
    bool readTrack (DownloadReader::State& reader, void* handle, int total);
    void release();
    // Sleeps `ms` in slices; true when the owner asked to stop meanwhile.
    bool pause (int ms) const;
    bool stopping() const { return shouldStop && shouldStop(); }

    const juce::int64 trackId;
    Callback callback;
    ShouldStop shouldStop;
    int status = -1;
    bool holdingReader = false;

    // Settings, relaxed: read once per use.
    static std::atomic<int> retryDelayMs;
    static std::atomic<int> slotWaitMs;
};

} // namespace beatport
