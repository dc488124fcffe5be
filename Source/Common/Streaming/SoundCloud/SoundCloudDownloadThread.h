#pragma once

#include "LockedMemoryBlock.h"
#include "SoundCloudDownloadConnectionJob.h"
#include "SoundCloudFrameMap.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace soundcloud
{

class SoundCloudCompressDataManager;

// Fetches one SoundCloud track: hands a connection job to the download
// connection's pool, and while it runs takes every delivered piece into the
// track's cache entry, rebuilds the frame map over the bytes so far, tells
// its owner when five seconds of audio are there (a deck may start), publishes
// the growing audio every five seconds of it, and reports progress. At the
// end it completes or fails the cache entry and calls the finished callback.
//
// Cancelling sets the abort flag of the job's HTTP transfer, so nothing has
// to wait for a stalled server.
//
// Threads: run on its own thread; the chunk handler on a pool worker while
// run waits; cancelDownload on any thread; the callbacks are called on the
// worker (ready, progress) and on this thread (finished).
class SoundCloudDownloadThread : public juce::Thread
{
public:
    struct Callbacks
    {
        std::function<void (SoundCloudDownloadThread&)> ready;
        std::function<void (const juce::String& key, double progress)> progress;
        std::function<void (SoundCloudDownloadThread&)> finished;
    };

    // `requestNumber`: the deck's player number, -1 for a reader's request.
    SoundCloudDownloadThread (const juce::String& trackKey, int requestNumber);
    ~SoundCloudDownloadThread() override;

    // Before startDownload.
    void setCallbacks (Callbacks callbacks);

    void run() override;
    virtual void startDownload();
    // Asks the thread to stop and waits for it.
    virtual void stopDownload();
    // Stops the download soon without waiting; any thread.
    virtual void cancelDownload();

    const juce::String& getTrackKey() const noexcept { return trackKey; }
    int getRequestNumber() const noexcept { return requestNumber; }
    bool isActive() const noexcept { return active.load (std::memory_order_relaxed); }

    // The format a stream URL's extension names.
    enum class Format
    {
        mp3,
        mp4,
        other
    };
    static Format formatOf (const juce::String& streamLocation);

protected:
    virtual void setProgress (double) {}
    virtual void setStatusMessage (const juce::String&) {}

private:
    struct RunState;
    bool handleChunk (RunState& state, DownloadData& data, DownloadResult result);
    void report (double progress);
    void markReady (RunState& state);

    const juce::String trackKey;
    const int requestNumber;
    Callbacks callbacks;
    // Cleared by cancelDownload on any thread; relaxed: a flag only.
    std::atomic<bool> active { true };
    std::mutex jobLock; // guards job against cancelDownload
    SoundCloudDownloadConnectionJob* job = nullptr;
};

} // namespace soundcloud
