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
        // A failure code of the track's fetch, for the other requests of the
        // same track that wait behind this one.
        std::function<void (const juce::String& key, int code)> error;
    };

    // `requestNumber`: the deck's player number, -1 for a reader's request.
    // The thread is named `namePrefix` followed by the key.
    SoundCloudDownloadThread (const juce::String& trackKey, int requestNumber,
                              const juce::String& namePrefix = "SoundCloudDownloadThread:");
    ~SoundCloudDownloadThread() override;

    // Before startDownload.
    void setCallbacks (Callbacks callbacks);

    // Another service's fetch, run on this thread instead of the SoundCloud
    // one (before startDownload). It ends when the thread is asked to exit;
    // the finished callback follows it.
    using Body = std::function<void (SoundCloudDownloadThread&)>;
    void setBody (Body fetchBody);

    // For a body: progress to this thread's display (while active) and to the
    // progress callback; the ready callback, once per run.
    void report (double progress);
    void announceReady();
    // For a body: a failure code to this thread's display (while active) and
    // to the error callback.
    void reportError (int code);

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

    // The display of a deck's download (nothing for a reader's): the status
    // text and a failure code (the partner client's load status).
    virtual void setStatusMessage (const juce::String&) {}
    virtual void setError (int) {}

protected:
    virtual void setProgress (double) {}

private:
    struct RunState;
    bool handleChunk (RunState& state, DownloadData& data, DownloadResult result);
    void markReady (RunState& state);

    const juce::String trackKey;
    const int requestNumber;
    Callbacks callbacks;
    Body body;
    // Set by the first ready call of a run; on the thread that reports.
    std::atomic<bool> readyAnnounced { false };
    // Cleared by cancelDownload on any thread; relaxed: a flag only.
    std::atomic<bool> active { true };
    std::mutex jobLock; // guards job against cancelDownload
    SoundCloudDownloadConnectionJob* job = nullptr;
};

} // namespace soundcloud
