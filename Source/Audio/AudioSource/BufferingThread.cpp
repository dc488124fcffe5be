#include "BufferingThread.h"

#include "IAudioSourceListener.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <thread>

namespace vqxfrm
{

namespace
{
constexpr int kStopTimeoutMs = 3000;

class BufferingTask : public NonBlockTask
{
public:
    BufferingTask (PagingAudioSource::BufferingThread& threadIn, const int* positionsIn, const int* pageIndexesIn,
                   int countIn, int generationIn) noexcept
        : count (countIn), generation (generationIn), thread (threadIn)
    {
        std::copy (positionsIn, positionsIn + count, positions);
        std::copy (pageIndexesIn, pageIndexesIn + count, pageIndexes);
    }

    void execute() override { thread.doBuffer (positions, pageIndexes, count, generation); }

private:
    std::int32_t count;
    std::int32_t positions[PagingAudioSource::BufferingThread::kPairsPerTask];
    std::int32_t pageIndexes[PagingAudioSource::BufferingThread::kPairsPerTask];
    std::int32_t generation;
    PagingAudioSource::BufferingThread& thread;
};

static_assert (sizeof (BufferingTask) <= PagingAudioSource::BufferingThread::kMaxTaskBytes);

class ReleaseTask : public NonBlockTask
{
public:
    ReleaseTask (PagingAudioSource::BufferingThread& threadIn, int generationIn) noexcept
        : thread (threadIn), generation (generationIn)
    {
    }

    void execute() override { thread.releaseReader (generation); }

private:
    PagingAudioSource::BufferingThread& thread;
    int generation;
};

class CallbackTask : public NonBlockTask
{
public:
    CallbackTask (PagingAudioSource::BufferingThread& threadIn, IStereoAudioSource* sourceIn,
                  IAudioSourceListener* listenerIn, int generationIn) noexcept
        : thread (threadIn), source (sourceIn), listener (listenerIn), generation (generationIn)
    {
    }

    void execute() override { thread.callBack (source, listener, generation); }

private:
    PagingAudioSource::BufferingThread& thread;
    IStereoAudioSource* source;
    ConfirmablePointer<IAudioSourceListener> listener; // liveness base taken at posting, while it is live
    int generation;
};
} // namespace

PagingAudioSource::BufferingThread::BufferingThread (PageBuffer& pageBufferIn, std::atomic<int>& trackLengthIn,
                                                    int taskRingBytes)
    : NonBlockTaskDrivenThread ("PagingAudioSource", taskRingBytes, kMaxTaskBytes, kBufferingWaitTimeoutMs),
      pageBuffer (pageBufferIn), trackLength (trackLengthIn)
{
    beginTrack();
}

PagingAudioSource::BufferingThread::~BufferingThread()
{
    stopAndJoin (kStopTimeoutMs);
    reader.reset();
    converter.reset();
}

void PagingAudioSource::BufferingThread::onThreadExit()
{
    exited.store (true, std::memory_order_release);
}

void PagingAudioSource::BufferingThread::stopAndJoin (int timeoutMs)
{
    const bool wasRunning = isThreadRunning();
    // A buffering task decodes through this thread's reader and converter
    // into its scratch and the source's pages: one that is late (a starved
    // machine, a slow disk) is waited for, since leaving it running would
    // have it write into what the owner frees or replaces next.
    stopWorker (timeoutMs, LateTask::waitOn);
    if (wasRunning)
        while (! exited.load (std::memory_order_acquire))
            std::this_thread::yield();
    exited.store (false, std::memory_order_relaxed);
}

void PagingAudioSource::BufferingThread::beginTrack()
{
    generation.fetch_add (1, std::memory_order_acq_rel);

    const int frames = 2 * pageBuffer.getPageLength();
    if (frames != framesPerPage)
    {
        framesPerPage = frames;
        scratch.assign (static_cast<size_t> (framesPerPage) + 1, Float2());
    }
    pendingPages.assign (static_cast<size_t> (pageBuffer.getPageCount()), PendingPage());
    pendingCount = 0;
    releaseWhenComplete = false;
}

void PagingAudioSource::BufferingThread::setReader (const AbstractReaderPtr& readerIn,
                                                    const RefCountedObjExPtr<ISampleRateConverter>& converterIn)
{
    reader = readerIn;
    converter = converterIn;
}

int PagingAudioSource::BufferingThread::requestToBuffer (const std::vector<int>& positions,
                                                         const std::vector<int>& pageIndexes)
{
    if (positions.size() != pageIndexes.size())
        VQX_CHECK_FAILED ("BufferingTask");

    const int total = static_cast<int> (std::min (positions.size(), pageIndexes.size()));
    const int taskGeneration = getGeneration();
    int queued = 0;

    while (queued < total)
    {
        const int run = std::min (kPairsPerTask, total - queued);
        if (! postTask<BufferingTask> (*this, positions.data() + queued, pageIndexes.data() + queued, run,
                                       taskGeneration))
            break;
        queued += run;
    }
    return queued;
}

bool PagingAudioSource::BufferingThread::reqReleaseReader()
{
    return postTask<ReleaseTask> (*this, getGeneration());
}

bool PagingAudioSource::BufferingThread::reqCallback (IStereoAudioSource* source, IAudioSourceListener* listener)
{
    return postTask<CallbackTask> (*this, source, listener, getGeneration());
}

void PagingAudioSource::BufferingThread::doBuffer (const int* positions, const int* pageIndexes, int count,
                                                   int taskGeneration)
{
    while (held.load (std::memory_order_relaxed) && ! threadShouldExit())
        wait (1);

    if (taskGeneration != getGeneration())
        return;

    const int pageLength = pageBuffer.getPageLength();

    for (int i = 0; i < count; ++i)
    {
        const int position = positions[i];
        const int pageIndex = pageIndexes[i];

        if (position < 0 || position % pageLength != 0 || pageIndex < 0 || pageIndex >= pageBuffer.getPageCount())
        {
            VQX_CHECK_FAILED ("doBuffer");
            continue;
        }

        const auto* page = pageBuffer.getPage (pageIndex);
        if (page == nullptr || page->bufferedPos.load() >= 0 || page->assignedPos.load() != position)
            continue; // the source has reused the page since the request

        bool readable = false;
        int frames = 0;
        const int framesToStore = decodeIntoScratch (position, readable, frames);
        if (framesToStore <= 0)
            continue;

        // Data that cannot be delivered now (a streamed track whose bytes have
        // not arrived) is published as silence marked as failed, so a reader
        // gets silence and the failed-read flag instead of any earlier audio.
        // Such a page, and a last page cut short by a length that may still
        // grow, is decoded again once more data is there.
        forgetPage (pageIndex);
        if (pageBuffer.writePage (pageIndex, position, scratch.data(), framesToStore, ! readable)
            && (! readable || frames < framesPerPage))
            rememberPage (pageIndex, position, readable ? frames : 0);
    }
}

std::int64_t PagingAudioSource::BufferingThread::refreshLength()
{
    // The converter takes its length from the reader only when told to (the
    // readers never tell it): a growing track is converted to its new end.
    if (auto* callback = dynamic_cast<FileReadCallback*> (converter.get()))
        callback->updateLength();
    const auto length = converter.get() != nullptr ? static_cast<std::int64_t> (converter->getLength())
                                                   : static_cast<std::int64_t> (reader->getLength());
    if (length > 0 && length <= INT32_MAX)
        trackLength.store (static_cast<int> (length), std::memory_order_relaxed);
    return length;
}

int PagingAudioSource::BufferingThread::framesAt (int position)
{
    const auto length = refreshLength();
    return static_cast<int> (std::clamp<std::int64_t> (length - 2 * static_cast<std::int64_t> (position), 0, framesPerPage));
}

int PagingAudioSource::BufferingThread::decodeIntoScratch (int position, bool& readable, int& frames)
{
    readable = false;
    frames = 0;
    if (! ExistenceConfirmable::confirm (reader.get()))
    {
        VQX_CHECK_FAILED ("doBuffer");
        return 0;
    }

    frames = framesAt (position);
    if (frames <= 0)
    {
        VQX_CHECK_FAILED ("doBuffer");
        return 0;
    }

    const bool hasConverter = converter.get() != nullptr;
    const auto firstFrame = 2 * static_cast<std::int64_t> (position);
    readable = hasConverter ? converter->isReadable (static_cast<int> (firstFrame), frames)
                            : reader->isReadable (firstFrame, frames);

    // The page is published as silence (writePage clears it).
    if (! readable)
        return std::min (framesPerPage, (frames + 1) & ~1);

    // Whatever a decoder leaves unwritten must read as silence, never as
    // the previous page.
    std::memset (static_cast<void*> (scratch.data()), 0, sizeof (Float2) * static_cast<size_t> (framesPerPage));
    if (hasConverter)
        converter->fileRead (static_cast<int> (firstFrame), scratch.data(), frames);
    else
        reader->read (firstFrame, scratch.data(), frames);

    auto& guard = scratch[static_cast<size_t> (framesPerPage)];
    if (guard.left != 0.0f)
    {
        VQX_CHECK_FAILED ("doBuffer");
        guard = Float2();
    }

    // An odd final frame is stored with a silent partner frame, so that a
    // last page of a single frame is still published.
    return std::min (framesPerPage, (frames + 1) & ~1);
}

void PagingAudioSource::BufferingThread::rememberPage (int pageIndex, int position, int framesStored)
{
    auto& entry = pendingPages[static_cast<size_t> (pageIndex)];
    if (entry.position < 0)
        ++pendingCount;
    entry = { position, framesStored };
}

void PagingAudioSource::BufferingThread::forgetPage (int pageIndex)
{
    auto& entry = pendingPages[static_cast<size_t> (pageIndex)];
    if (entry.position < 0)
        return;
    entry = {};
    --pendingCount;
}

bool PagingAudioSource::BufferingThread::anyFailedPage() const noexcept
{
    for (const auto& entry : pendingPages)
        if (entry.position >= 0 && entry.framesStored == 0)
            return true;
    return false;
}

bool PagingAudioSource::BufferingThread::retryPages()
{
    if (held.load (std::memory_order_relaxed))
        return true;
    if (! ExistenceConfirmable::confirm (reader.get()))
        return false;

    // A downloading track grows. Asking the reader about the frame past its
    // end makes it take in what has arrived; its new length lets the source
    // ask for the pages beyond the old end.
    // A track that answers for the frame past its end no longer grows.
    const auto length = refreshLength();
    bool growing = true;
    if (length > 0 && length < INT32_MAX)
    {
        growing = converter.get() != nullptr ? ! converter->isReadable (static_cast<int> (length), 1)
                                             : ! reader->isReadable (length, 1);
        refreshLength();
    }
    if (pendingCount == 0)
        return growing;

    const int pages = static_cast<int> (pendingPages.size());
    for (int pageIndex = 0; pageIndex < pages && ! threadShouldExit(); ++pageIndex)
    {
        const auto entry = pendingPages[static_cast<size_t> (pageIndex)];
        if (entry.position < 0)
            continue;

        // A page the source has since given another position is no longer
        // this thread's to mend.
        if (! pageBuffer.isPublishedAt (pageIndex, entry.position))
        {
            forgetPage (pageIndex);
            continue;
        }

        // Nothing new while the track is no longer than what the page holds.
        // A page wholly past the end of a track that no longer grows (its
        // length, an estimate while it arrived, came out shorter) has nothing
        // left to mend: silence is all it holds.
        if (const int frames = framesAt (entry.position); frames <= entry.framesStored)
        {
            if (frames == 0 && ! growing)
                forgetPage (pageIndex);
            continue;
        }

        bool readable = false;
        int frames = 0;
        const int framesToStore = decodeIntoScratch (entry.position, readable, frames);
        if (framesToStore <= 0 || ! readable)
            continue;

        // A page held by a reader at this moment is tried again next time.
        if (pageBuffer.replacePage (pageIndex, entry.position, scratch.data(), framesToStore))
        {
            forgetPage (pageIndex);
            if (frames < framesPerPage)
                rememberPage (pageIndex, entry.position, frames);
        }
        else if (! pageBuffer.isPublishedAt (pageIndex, entry.position))
        {
            forgetPage (pageIndex);
        }
    }

    if (releaseWhenComplete && ! anyFailedPage())
        releaseReaderNow();
    return growing || pendingCount > 0;
}

void PagingAudioSource::BufferingThread::releaseReader (int taskGeneration)
{
    if (taskGeneration != getGeneration())
        return;
    // Pages still waiting for their data need the reader to be decoded again.
    if (anyFailedPage())
        releaseWhenComplete = true;
    else
        releaseReaderNow();
}

void PagingAudioSource::BufferingThread::releaseReaderNow()
{
    // The whole track is in the pages: nothing is left to mend.
    releaseWhenComplete = false;
    pendingPages.assign (pendingPages.size(), PendingPage());
    pendingCount = 0;
    reader.reset();
    converter.reset();
}

void PagingAudioSource::BufferingThread::callBack (IStereoAudioSource* source,
                                                   ConfirmablePointer<IAudioSourceListener> listener, int taskGeneration)
{
    if (taskGeneration != getGeneration())
        return;
    if (listener.isLive())
        listener->onBufferingCompleted (source);
}

} // namespace vqxfrm
