#pragma once

#include "PagingAudioSource.h"

#include "Source/Audio/AudioSource/reader/SampleRateConverter/ISampleRateConverter.h"
#include "Source/Common/Tools/ConfirmablePointer.h"
#include "Source/Common/Tools/NonBlockTaskDrivenThread.h"

#include <atomic>
#include <vector>

namespace vqxfrm
{

// The worker of one paging source: decodes pages of the track into the
// source's page buffer in the order the source asks, publishes them, and
// drops its reader when a whole track is in memory. Named
// "PagingAudioSource".
//
// A page whose data the reader cannot deliver yet (a track still
// downloading) is published as silence marked as failed and remembered, as
// is a last page cut short by the track's length (a downloading track
// grows); while idle the thread asks the reader again and, once more of the
// page is readable, decodes it and replaces the page's content in place. The
// requesters need do nothing for it: no page is requested twice.
//
// Threads:
//  - requestToBuffer, reqReleaseReader, reqCallback: the source's requesting
//    thread (one at a time; often the audio thread: they neither allocate nor
//    wait);
//  - setReader, beginTrack: the loading thread, while the thread is stopped;
//  - the tasks run on this thread, the only writer of page data.
class PagingAudioSource::BufferingThread : public NonBlockTaskDrivenThread
{
public:
    // Pairs carried by one buffering task.
    static constexpr int kPairsPerTask = 8;
    static constexpr int kMaxTaskBytes = 108;

    // `trackLength` is the source's published length, which this thread
    // refreshes from its reader or converter after decoding.
    BufferingThread (PageBuffer& pageBuffer, std::atomic<int>& trackLength, int taskRingBytes);
    ~BufferingThread() override;

    // The page geometry changed (a new track): sizes the decode buffer and
    // makes tasks queued for the previous track do nothing.
    void beginTrack();

    // The thread's own references to the reader and converter (null allowed).
    void setReader (const AbstractReaderPtr& reader, const RefCountedObjExPtr<ISampleRateConverter>& converter);

    // Queues the decoding of positions[i] (elements, page starts) into page
    // pageIndexes[i], up to kPairsPerTask pairs per task. Returns the number
    // of leading pairs queued; the rest did not fit the ring.
    int requestToBuffer (const std::vector<int>& positions, const std::vector<int>& pageIndexes);

    // Queues the release of the thread's reader and converter.
    bool reqReleaseReader();

    // Queues a call of listener->onBufferingCompleted (source) on this thread.
    bool reqCallback (IStereoAudioSource* source, IAudioSourceListener* listener);

    // Task bodies, on this thread.
    void doBuffer (const int* positions, const int* pageIndexes, int count, int generation);
    void releaseReader (int generation);
    void callBack (IStereoAudioSource* source, ConfirmablePointer<IAudioSourceListener> listener, int generation);

    int getGeneration() const noexcept { return generation.load (std::memory_order_acquire); }

    // Test hook: while held, every buffering thread waits before decoding, as
    // a thread starved of the processor would. Any thread.
    static void holdAll (bool hold) noexcept { held.store (hold, std::memory_order_relaxed); }

    // Stops the thread and makes everything it did visible to the caller: a
    // task still running after timeoutMs is reported and waited for. The
    // owner's thread, as the framework's stop.
    void stopAndJoin (int timeoutMs);

    // Decodes again the remembered pages that have more data now. On this
    // thread; run while idle. False when nothing is left to retry until the
    // next task: no page to mend, and a reader whose track no longer grows
    // (or none).
    bool retryPages();

protected:
    // Last call on this thread: publishes that it is done with the source.
    void onThreadExit() override;
    bool onIdle() override { return retryPages(); }

private:
    // Decodes the page at `position` (elements) into the scratch buffer;
    // returns the frames to store, 0 when there is nothing to decode, and
    // sets `readable` to whether the reader could deliver the page's
    // `frames`.
    int decodeIntoScratch (int position, bool& readable, int& frames);
    // Publishes the reader's (or converter's) current length to the source
    // and returns it.
    std::int64_t refreshLength();
    // The track's frames in the page at `position` (elements) by the current
    // length.
    int framesAt (int position);
    void rememberPage (int pageIndex, int position, int framesStored);
    void forgetPage (int pageIndex);
    bool anyFailedPage() const noexcept;
    void releaseReaderNow();

    PageBuffer& pageBuffer;
    std::atomic<int>& trackLength;
    int framesPerPage = 0;
    // framesPerPage + 1 frames; the last one is a guard that must stay zero.
    std::vector<Float2> scratch;
    AbstractReaderPtr reader;
    RefCountedObjExPtr<ISampleRateConverter> converter;
    // Incremented per track; tasks of an older track do nothing. Release on
    // increment (loading thread), acquire when a task compares (this thread).
    std::atomic<int> generation { 0 };

    // A page to decode again: the position (elements) it was published for
    // (-1: none) and the frames of real audio it holds (0: published as
    // silence marked as failed).
    struct PendingPage
    {
        int position = -1;
        int framesStored = 0;
    };
    // Per page index. Sized by beginTrack; this thread only after that.
    std::vector<PendingPage> pendingPages;
    int pendingCount = 0;
    // The release of the reader was asked while failed pages remained: it
    // happens when the last of them is decoded. This thread.
    bool releaseWhenComplete = false;

    // Set last on this thread (release), read after stopping it (acquire):
    // the framework's stop waits by polling, which carries no ordering.
    std::atomic<bool> exited { false };

    // Relaxed: a flag polled by the buffering threads only.
    inline static std::atomic<bool> held { false };
};

} // namespace vqxfrm
