/*
 * Runs one track's fetch from job to cache entry. run keeps a RunState on its stack, hands a job
 * to the pool and waits; meanwhile handleChunk, called on the worker, gathers the bytes, rebuilds
 * the frame map over them and registers and publishes the audio in the cache. Once the job has
 * ended, run closes the cache entry and calls the finished callback. A cancel reaches run through
 * the exit flag and the transfer through the job pointer under jobLock. With a body set, run calls
 * that instead.
 */
#include "SoundCloudDownloadThread.h"

#include "FrameMapAnalyzerMP4.h"
#include "SoundCloudCompressDataManager.h"
#include "SoundCloudTrackKey.h"

#include <algorithm>

namespace soundcloud
{

namespace
{
constexpr int kJobWaitStepMs = 100;
constexpr int kSecondsBeforeReady = 5;

// The samples whose bytes are all in: the position of the last map entry that
// starts within the bytes received. An MPEG-4 file's tables list every sample
// as soon as they arrive, long before the samples' bytes do.
juce::uint64 coveredSamples (const FrameMap& map, juce::int64 downloaded)
{
    juce::int64 covered = 0;
    // The whole map is walked and the largest position kept, so entries need not be in byte order.
    // With entries (0, 0), (400, 1152), (800, 2304) and 500 bytes in, the result is 1152.
    for (const auto& entry : map)
        if ((juce::int64) entry.byteOffset <= downloaded)
            covered = std::max (covered, entry.samplePosition);
    return (juce::uint64) std::max<juce::int64> (0, covered);
}
} // namespace

// The state of one run, shared by run and the chunk handler (which runs
// while run waits, so it needs no lock).
struct SoundCloudDownloadThread::RunState
{
    std::shared_ptr<LockedMemoryBlock> data = std::make_shared<LockedMemoryBlock>();
    std::shared_ptr<LockedMemoryBlock> tail = std::make_shared<LockedMemoryBlock>();
    FrameMap map;
    juce::int64 downloaded = 0;
    int sampleRate = 44100;
    juce::uint64 nextPublish = 5 * 44100;
    juce::uint64 lastSample = 0;
    juce::String streamLocation;
    bool registered = false;
    bool ready = false;
    bool finished = false;
    SoundCloudDownloadConnectionJob* job = nullptr;
};

SoundCloudDownloadThread::SoundCloudDownloadThread (const juce::String& key, int number, const juce::String& namePrefix)
    : juce::Thread (namePrefix + key), trackKey (key), requestNumber (number)
{
}

SoundCloudDownloadThread::~SoundCloudDownloadThread()
{
    // In a destructor this is the class's own cancelDownload, not a subclass's override. The wait
    // has no time limit, because run uses the members until it returns.
    cancelDownload();
    stopThread (-1);
}

void SoundCloudDownloadThread::setCallbacks (Callbacks c)
{
    // callbacks has no lock, though the worker and the run thread read it, so it must not change
    // once the download has started.
    callbacks = std::move (c);
}

void SoundCloudDownloadThread::setBody (Body fetchBody)
{
    body = std::move (fetchBody);
}

void SoundCloudDownloadThread::announceReady()
{
    if (! readyAnnounced.exchange (true, std::memory_order_relaxed) && callbacks.ready)
        callbacks.ready (*this);
}

void SoundCloudDownloadThread::startDownload()
{
    startThread();
}

void SoundCloudDownloadThread::stopDownload()
{
    // Must not be called from one of this download's callbacks: run can't return until the
    // callback does, and this waits for run.
    cancelDownload();
    stopThread (-1);
}

void SoundCloudDownloadThread::cancelDownload()
{
    active.store (false, std::memory_order_relaxed);
    signalThreadShouldExit();
    // Holding the lock during the abort keeps run from clearing the pointer and leaving the scope
    // that owns the job.
    const std::lock_guard<std::mutex> guard (jobLock);
    if (job != nullptr)
        job->abort();
}

SoundCloudDownloadThread::Format SoundCloudDownloadThread::formatOf (const juce::String& location)
{
    // Three characters after the last dot count, which drops a query: "track.128.mp3?id=7" gives
    // "mp3". Without a dot the location's first three characters are compared.
    const auto dot = location.lastIndexOfChar ('.');
    const auto tag = (dot < 0 ? location : location.substring (dot + 1)).substring (0, 3);
    if (tag.containsIgnoreCase ("MP3"))
        return Format::mp3;
    if (tag.containsIgnoreCase ("MP4") || tag.containsIgnoreCase ("M4A"))
        return Format::mp4;
    return Format::other;
}

void SoundCloudDownloadThread::report (double progress)
{
    if (active.load (std::memory_order_relaxed))
        setProgress (progress);
    if (callbacks.progress)
        callbacks.progress (trackKey, progress);
}

void SoundCloudDownloadThread::reportError (int code)
{
    if (active.load (std::memory_order_relaxed))
        setError (code);
    if (callbacks.error)
        callbacks.error (trackKey, code);
}

void SoundCloudDownloadThread::markReady (RunState& state)
{
    if (state.ready)
        return;
    state.ready = true;
    if (callbacks.ready)
        callbacks.ready (*this);
}

void SoundCloudDownloadThread::run()
{
    const auto trackId = trackIdFromKey (trackKey);
    auto* pool = body ? nullptr : SoundCloudDownloadConnection::getInstance();
    // active is never set back to true, so a download cancelled before its start fetches nothing
    // but still reaches the finished callback.
    if (body)
    {
        if (active.load (std::memory_order_relaxed))
            body (*this);
    }
    else if (active.load (std::memory_order_relaxed) && pool != nullptr)
    {
        setStatusMessage (juce::String (trackId));
        RunState state;
        SoundCloudDownloadConnectionJob fetch (trackId, [this, &state] (DownloadData& d, DownloadResult r)
                                               { return handleChunk (state, d, r); });
        // handleChunk aborts through this pointer, so it must be set before the pool can start the
        // job.
        state.job = &fetch;
        {
            const std::lock_guard<std::mutex> guard (jobLock);
            job = &fetch;
            // A cancel that came before the pointer was set found no job to abort; the exit flag
            // catches it here.
            if (threadShouldExit())
                fetch.abort();
        }
        // The job lives on this stack and refers to state, so the pool must not delete it and run
        // must not leave before it ends.
        pool->addJob (&fetch, false);
        // The job's transfers are bounded and the abort flag ends them at
        // once, so this wait ends soon after a cancel.
        while (! pool->waitForJobToFinish (&fetch, kJobWaitStepMs))
            if (threadShouldExit())
                fetch.abort();
        {
            const std::lock_guard<std::mutex> guard (jobLock);
            job = nullptr;
        }

        auto& cache = SoundCloudCompressDataManager::getInstance();
        // An entry registered during the run is just closed, as complete or failed. A finished
        // file that never yielded a frame map, or whose entry has gone from the cache, is added
        // whole, without a tail.
        if (cache.contains (trackKey) && state.registered)
            cache.finishData (trackKey, state.finished);
        else if (state.finished)
        {
            cache.addData (trackKey, state.downloaded, state.lastSample, state.data, nullptr);
            cache.setStreamLocation (trackKey, state.streamLocation);
            cache.finishData (trackKey, true);
        }
        else if (state.registered)
            cache.finishData (trackKey, false);
    }
    if (callbacks.finished)
        callbacks.finished (*this);
}

bool SoundCloudDownloadThread::handleChunk (RunState& state, DownloadData& d, DownloadResult r)
{
    if (threadShouldExit() || r < lastChunk)
    {
        state.job->abort();
        return false;
    }

    state.streamLocation = d.streamLocation;
    // The file's last bytes, sent first, belong to the tail whatever the
    // format: appended to the data they would stand where the file begins.
    if (r == tailChunk)
    {
        state.tail->append (d.bytes, d.byteCount);
        return false;
    }
    const auto format = formatOf (d.streamLocation);
    if (format == Format::other)
    {
        // No frame map is made for this format, so nothing can be published on the way: the bytes
        // gather here and run adds them to the cache at the end.
        state.downloaded += d.byteCount;
        state.data->append (d.bytes, d.byteCount);
        report (d.totalLength > 0 ? double (state.downloaded) / double (d.totalLength) : 0.0);
        if (r == lastChunk)
        {
            state.finished = true;
            report (1.0);
            markReady (state);
        }
        return r == chunk;
    }

    if (d.byteCount > 0)
    {
        state.downloaded += d.byteCount;
        state.data->append (d.bytes, d.byteCount);
        const bool wasEmpty = ! state.registered;
        // The scan gets all the bytes so far, not just the new piece, so a frame cut in two by a
        // piece's end is picked up once its rest is in.
        state.data->withBytes ([&] (const char* bytes, juce::int64 size)
        {
            if (format == Format::mp3)
                buildMp3FrameMap (bytes, size, d.totalLength, state.map, state.sampleRate);
            else
                analyseMp4FrameMap (bytes, size, state.map, state.sampleRate);
        });
        // A file without a rate source reports 0; the threshold then is any audio.
        const auto fiveSeconds = juce::uint64 (kSecondsBeforeReady) * juce::uint64 (std::max (0, state.sampleRate));
        auto& cache = SoundCloudCompressDataManager::getInstance();
        if (wasEmpty)
        {
            if (! state.map.empty())
            {
                const auto last = coveredSamples (state.map, state.downloaded);
                cache.addData (trackKey, d.totalLength, last, state.data, state.tail);
                cache.setStreamLocation (trackKey, d.streamLocation);
                state.registered = true;
                if (last > fiveSeconds)
                    markReady (state);
                state.nextPublish = fiveSeconds;
                report (0.0);
            }
        }
        else if (state.map.empty())
            state.lastSample = 0;
        else
        {
            state.lastSample = coveredSamples (state.map, state.downloaded);
            if (state.lastSample > fiveSeconds)
                markReady (state);
            if (state.nextPublish < state.lastSample)
            {
                cache.publish (trackKey, d.totalLength, state.downloaded, state.lastSample);
                // The next mark counts from what was published, not from the old mark: at 44100 Hz
                // the first is 220500, so covering 230400 samples publishes and moves it to
                // 450900.
                state.nextPublish = state.lastSample + fiveSeconds;
                report (juce::jlimit (0.0, 1.0, double (state.downloaded) / double (std::max<juce::int64> (1, d.totalLength))));
            }
        }
    }

    if (r == lastChunk)
    {
        state.finished = true;
        report (1.0);
        // A track shorter than five seconds never passes the threshold and becomes ready here.
        markReady (state);
        if (state.registered && ! state.map.empty())
        {
            // Every frame is in: announce them all.
            state.lastSample = (juce::uint64) state.map.back().samplePosition;
            SoundCloudCompressDataManager::getInstance().publish (trackKey, d.totalLength, state.downloaded,
                                                                  state.lastSample);
        }
    }
    return r == chunk;
}

} // namespace soundcloud
