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
    if (! stopWorker (timeoutMs))
    {
        VQX_CHECK_FAILED ("~BufferingThread");
        return;
    }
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

        if (! ExistenceConfirmable::confirm (reader.get()))
        {
            VQX_CHECK_FAILED ("doBuffer");
            continue;
        }

        if (position < 0 || position % pageLength != 0 || pageIndex >= pageBuffer.getPageCount())
        {
            VQX_CHECK_FAILED ("doBuffer");
            continue;
        }

        const auto* page = pageBuffer.getPage (pageIndex);
        if (page == nullptr || page->bufferedPos.load() >= 0 || page->assignedPos.load() != position)
            continue; // the source has reused the page since the request

        const bool hasConverter = converter.get() != nullptr;
        const auto length = hasConverter ? static_cast<std::int64_t> (converter->getLength())
                                         : static_cast<std::int64_t> (reader->getLength());
        if (length > 0 && length <= INT32_MAX)
            trackLength.store (static_cast<int> (length), std::memory_order_relaxed);
        const auto firstFrame = 2 * static_cast<std::int64_t> (position);
        const int frames = static_cast<int> (std::min<std::int64_t> (framesPerPage, length - firstFrame));
        if (frames <= 0)
        {
            VQX_CHECK_FAILED ("doBuffer");
            continue;
        }

        // Data that cannot be delivered now (a streamed track whose bytes have
        // not arrived) is published as silence marked as failed, so a reader
        // gets silence and the failed-read flag instead of any earlier audio.
        const bool readable = hasConverter ? converter->isReadable (static_cast<int> (firstFrame), frames)
                                           : reader->isReadable (firstFrame, frames);

        // Whatever a decoder leaves unwritten must read as silence, never as
        // the previous page.
        std::memset (static_cast<void*> (scratch.data()), 0, sizeof (Float2) * static_cast<size_t> (framesPerPage));

        if (readable)
        {
            if (hasConverter)
                converter->fileRead (static_cast<int> (firstFrame), scratch.data(), frames);
            else
                reader->read (firstFrame, scratch.data(), frames);
        }

        auto& guard = scratch[static_cast<size_t> (framesPerPage)];
        if (guard.left != 0.0f)
        {
            VQX_CHECK_FAILED ("doBuffer");
            guard = Float2();
        }

        // An odd final frame is stored with a silent partner frame, so that a
        // last page of a single frame is still published.
        const int framesToStore = std::min (framesPerPage, (frames + 1) & ~1);
        pageBuffer.writePage (pageIndex, position, scratch.data(), framesToStore, ! readable);
    }
}

void PagingAudioSource::BufferingThread::releaseReader (int taskGeneration)
{
    if (taskGeneration != getGeneration())
        return;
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
