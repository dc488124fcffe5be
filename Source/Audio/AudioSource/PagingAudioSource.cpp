/*
 * Serves decoded audio frames out of a fixed set of pages that a buffering thread fills ahead of
 * playback. load picks the output rate, adds a converter when the file's rate differs, sizes the
 * page buffer and starts the thread. From then on prepareSpecifiedPos and continueToPrepare turn a
 * play position into a list of missing pages and queue them, while readSimply copies from buffered
 * pages or gives silence. The pages around the last requested position stay pinned until the next
 * request moves them. Positions are frames at the output rate, but the page buffer counts in
 * elements of two frames, hence the halving throughout.
 */
#include "PagingAudioSource.h"

#include "BufferingThread.h"
#include "DummyReader.h"
#include "IAudioSourceListener.h"

#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/AudioSource/reader/SampleRateConverter/SampleRateConverter.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/Common/Tools/ThreadPriority.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace vqxfrm
{

namespace
{
// Both limits are inclusive for setSamplingRate: 8001 is accepted, 8000 is refused.
constexpr int kLowestRate = 8001;
constexpr int kHighestRate = 394239;
constexpr int kInternalRate = 44100;
constexpr int kAlternateRate = 48000;
constexpr int kReloadStopTimeoutMs = 1000;
constexpr int kShortestRetrySleepMs = 20;

juce::Range<int> orderedRange (int start, int end)
{
    return { start, std::max (start, end) };
}
} // namespace

// Takes ownership of the strategy; a null one, or one that fails the liveness check, is replaced
// by a default BufferingStrategy. A samplingRateIn of 0 leaves the rate for load to choose from
// the file.
PagingAudioSource::PagingAudioSource (int samplingRateIn, int pageFrames, int pageCount, BufferingStrategy* strategyIn,
                                      int taskRingBytes, int threadPriorityIn)
    : IStereoAudioSource (true), samplingRate (samplingRateIn), requestedPageCount (pageCount),
      threadPriority (threadPriorityIn)
{
    // The page size is handed over in elements: 4096 frames make a page of 2048.
    pageBuffer.initialise (pageFrames / 2, pageCount);
    // Both lists are reused by each request, so room is reserved up front rather than grown while
    // a request is being made.
    positions.reserve (static_cast<size_t> (pageBuffer.getReservedListSize()));
    pageIndexes.reserve (static_cast<size_t> (pageBuffer.getReservedListSize()));

    bufferingThread = std::make_unique<BufferingThread> (pageBuffer, trackLength, taskRingBytes);

    if (strategyIn != nullptr && ! ExistenceConfirmable::confirm (strategyIn))
    {
        VQX_CHECK_FAILED ("PagingAudioSource");
        strategyIn = nullptr;
    }
    strategy.reset (strategyIn != nullptr ? strategyIn : new BufferingStrategy());
}

PagingAudioSource::~PagingAudioSource()
{
    // The thread goes first because it works on the page buffer, the reader and the converter
    // released below it.
    bufferingThread.reset();
    strategy.reset();
    converter.reset();
    reader.reset();
    pageBuffer.clear();
}

bool PagingAudioSource::strategyIsAlive() const noexcept
{
    return ExistenceConfirmable::confirm (strategy.get());
}

// Rounds down to the first frame of the page: with 4096 frames per page, frame 10000 gives 8192. A
// page size of 0 gives 0 instead of a division by zero.
int PagingAudioSource::pageStartOfFrame (int frame) const noexcept
{
    const int framesPerPage = getFramesPerPage();
    return framesPerPage > 0 ? (frame / framesPerPage) * framesPerPage : 0;
}

// Dereferences the strategy without a check, so callers confirm strategyIsAlive first. The result
// is cut down to a multiple of 16 frames: 1000 becomes 992.
int PagingAudioSource::priorityWindowFrames()
{
    const auto frames = static_cast<int> (strategy->priorityWindow * static_cast<float> (getSamplingRate()));
    return (frames / 16) * 16;
}

//==============================================================================
bool PagingAudioSource::load (const juce::String& location, AudioReaderFactory* factory, IAudioSourceListener* listener)
{
    // The converter was initialised with the reader, so it is dropped before it. With the length
    // at 0, reads give silence and prepare requests return early until the new track is in place.
    converter.reset();
    reader.reset();
    trackLength.store (0, std::memory_order_relaxed);
    trackRate.store (0, std::memory_order_relaxed);

    if (! ExistenceConfirmable::confirm (factory))
    {
        VQX_CHECK_FAILED ("load");
        return false;
    }

    auto* created = factory->createReaderFor (location);
    if (created == nullptr)
        return false;
    // The pointer must be 4-byte aligned; this is tested before anything is called through it.
    if ((reinterpret_cast<std::uintptr_t> (created) & 3u) != 0)
    {
        VQX_CHECK_FAILED ("load");
        return false;
    }

    // setReader: the new reader is held from here on, so every early return
    // releases (and closes) it.
    if (! ExistenceConfirmable::confirm (created))
    {
        VQX_CHECK_FAILED ("setReader");
        return false;
    }
    AbstractReaderPtr newReader (created);
    const auto fileLength = static_cast<std::int64_t> (newReader->getLength());
    const int fileRate = newReader->getSamplingRate();
    // Frame positions are plain ints throughout, so a longer file could not be addressed.
    if (fileLength < 1 || fileLength > INT32_MAX || fileRate <= 0)
    {
        VQX_CHECK_FAILED ("setReader");
        return false;
    }

    if (bufferingThread->isThreadRunning())
    {
        // A second load: the thread's references change only while it stands.
        VQX_CHECK_FAILED ("setReader");
        bufferingThread->stopAndJoin (kReloadStopTimeoutMs);
    }

    reader = newReader;

    int target = samplingRate;
    // With no fixed rate, files whose rate divides 44100 or is a multiple of it play at 44100
    // (22050, 88200); others play at 48000. A 48000 file therefore needs no converter, while 32000
    // and 96000 are converted.
    if (target == 0)
        target = (kInternalRate % fileRate == 0 || fileRate % kInternalRate == 0) ? kInternalRate : kAlternateRate;

    auto length = static_cast<int> (fileLength);
    if (fileRate != target)
    {
        ConverterPtr newConverter (new SampleRateConverter());
        newConverter->Init (reader, target);
        // From here on length counts frames at the output rate, not file frames.
        length = newConverter->getLength();
        if (length < 1)
        {
            VQX_CHECK_FAILED ("setReader");
            reader.reset();
            return false;
        }
        converter = newConverter;
    }

    // Done while the thread stands still: it was joined above if it had been running, and is
    // started only at the end of load.
    bufferingThread->setReader (reader, converter);
    trackLength.store (length, std::memory_order_relaxed);
    trackRate.store (target, std::memory_order_relaxed);

    // Every load starts from empty pages: pages of an earlier track must never
    // read as this track's audio. A short track takes only the pages it needs,
    // unless it is still arriving (its reader cannot answer for the frame past
    // its current end): such a track grows.
    const bool growing = ! reader->isReadable (fileLength, 1);
    const int framesPerPage = getFramesPerPage();
    const auto capacity = static_cast<std::int64_t> (framesPerPage) * requestedPageCount;
    // Rounded up so that a partly filled last page counts: 10000 frames at 4096 per page need 3
    // pages. The smaller of this and requestedPageCount is used below.
    const auto pagesNeeded = growing ? static_cast<std::int64_t> (requestedPageCount)
                                     : (static_cast<std::int64_t> (length) + framesPerPage - 1) / framesPerPage;
    pageBuffer.clear();
    pageBuffer.initialise (framesPerPage / 2, static_cast<int> (std::min<std::int64_t> (requestedPageCount, pagesNeeded)));
    // The pins went with the cleared pages. At -1, bufferSpecifiedPos skips its unpinning step,
    // which would otherwise lower counts on pages of the new track.
    lastPagePos = -1;
    lengthAtLastRequest = 0;
    requestIncomplete = false;
    failedToRead.store (false, std::memory_order_relaxed);
    bufferingThread->beginTrack();

    const double durationMs = length * 1000.0 / kInternalRate;
    const double capacityMs = static_cast<double> (capacity) * 1000.0 / kInternalRate;
    // A finished track that fits both the page buffer and the preload limit is queued whole, and
    // its pages are prepared as pinned.
    if (! growing && preloadLimitMs > 0.0 && durationMs <= std::min (capacityMs, preloadLimitMs))
    {
        // Rounded up so that the last frame of an odd length has its element: 1001 frames take
        // 501.
        const int elements = (length + 1) / 2;
        pageBuffer.getNonBufferedPages (0, elements, positions, false);
        const auto missing = positions.size();
        if (! positions.empty())
            pageBuffer.preparePagesForWrite (0, elements, positions, pageIndexes, true, false);
        const auto queued = static_cast<size_t> (bufferingThread->requestToBuffer (positions, pageIndexes));

        // The file is let go only when every page is on its way.
        if (positions.size() == missing && queued == missing && bufferingThread->reqReleaseReader())
        {
            // newReader still holds the real reader, so the dummy can be built from it after the
            // thread was asked to release its own. The dummies stand in for later questions about
            // the track.
            reader = AbstractReaderPtr (new DummyReader (*newReader));
            if (converter.get() != nullptr)
                converter = ConverterPtr (new DummySRC (converter->getLength(), converter->getSamplingRate()));
        }
        else if (queued < positions.size())
        {
            // Positions from index queued onwards were not accepted by the thread, so their pages
            // are given back instead of staying pending with nobody to fill them.
            pageBuffer.releasePendingPages (positions.data() + queued, pageIndexes.data() + queued,
                                            static_cast<int> (positions.size() - queued), true);
        }
    }

    if (listener != nullptr && ! ExistenceConfirmable::confirm (listener))
    {
        VQX_CHECK_FAILED ("setReader");
        listener = nullptr;
    }

    if (listener != nullptr)
    {
        listener->onAudioSourcePrepared (this);
        // The callback request is placed before the thread starts, so it is already waiting when
        // the thread begins to run. On this path load itself asks for no pages at frame 0, unlike
        // the path without a listener.
        bufferingThread->reqCallback (this, listener);
        listener->onReadyToBuffer (this);
        bufferingThread->startThread (threadPriorityFromLevel (threadPriority));
        listener->onBufferingStarted (this);
        return true;
    }

    // The first pages are queued before the thread starts, so it has work at once.
    prepareSpecifiedPos (0, false, 0, 0);
    bufferingThread->startThread (threadPriorityFromLevel (threadPriority));
    return true;
}

//==============================================================================
int PagingAudioSource::readSimply (Float2* dest, int start, int count, bool backward)
{
    if (dest == nullptr || count < 1)
        return start;

    const bool onAudioThread = SystemThreadIdentifier::isAudioThread();
    // The audio thread gets no retries and so never sleeps in the loop below. Other threads try
    // once and then up to readRetries times more.
    int attempts = onAudioThread ? 0 : readRetries;

    int first = start;
    int frames = count;
    if (start < 0)
    {
        const int leading = static_cast<int> (std::min<std::int64_t> (count, -static_cast<std::int64_t> (start)));
        clearFrames (dest, leading);
        dest += leading;
        frames -= leading;
        first = 0;
    }

    const int length = getLength();
    if (static_cast<std::int64_t> (first) + frames > length)
    {
        const int beyond = static_cast<int> (std::min<std::int64_t> (frames, static_cast<std::int64_t> (first) + frames - length));
        clearFrames (dest + (frames - beyond), beyond);
        frames -= beyond;
    }

    if (frames > 0)
    {
        PageBuffer::PageList ownList;
        // Off the audio thread each call has its own list, so concurrent readers do not share one;
        // the audio thread uses the list the page buffer keeps for it.
        if (! onAudioThread)
            ownList = pageBuffer.makePageList();
        auto& list = onAudioThread ? pageBuffer.getAudioThreadPageList() : ownList;

        const int firstElement = first / 2;
        // Covers both partly used end elements: frames 101 to 200 lie in elements 50 to 100, which
        // is 51 elements.
        const int elements = (first + frames + 1) / 2 - firstElement;
        bool prepared = false;

        for (;;)
        {
            if (pageBuffer.listupBufferedPages (firstElement, elements, list, false, true))
            {
                bool decodeFailed = false;
                const int consumed = pageBuffer.read (dest, list, first, frames, &decodeFailed);
                if (decodeFailed)
                    failedToRead.store (true, std::memory_order_relaxed);
                // read reports elements, not frames. Fewer than asked for counts as a miss, and
                // the whole block is tried again.
                if (consumed >= elements)
                    break;
            }
            else
            {
                // The listing may have taken some pages before it met a missing one; they are let
                // go before the wait.
                pageBuffer.exitListedPagesReadLock (list, 0);
            }

            if (attempts <= 0)
            {
                // Never a part of a block: the whole rest is silence.
                clearFrames (dest, frames);
                failedToRead.store (true, std::memory_order_relaxed);
                return start;
            }

            // The pages are requested once per call; later rounds only wait for them.
            if (! prepared && ! getNoPrepareOnMiss())
                prepareSpecifiedPos (first, backward, 0, 0);
            prepared = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (std::max (kBufferingWaitTimeoutMs, kShortestRetrySleepMs)));
            --attempts;
        }
    }

    return backward ? start : first + frames;
}

//==============================================================================
juce::Range<int> PagingAudioSource::getBufferedRange()
{
    // Before the first request lastPagePos is -1, so the range around the track start is given.
    return pageBuffer.getBufferedRangeContaining (std::max (lastPagePos, 0) / 2);
}

void PagingAudioSource::getBufferedRanges (juce::SparseSet<int>& ranges)
{
    pageBuffer.getBufferedRanges (ranges);
}

int PagingAudioSource::getLength()
{
    return trackLength.load (std::memory_order_relaxed);
}

int PagingAudioSource::getSamplingRate()
{
    if (samplingRate != 0)
        return samplingRate;

    // Loaded without a fixed rate: the rate load chose (the file's own rate
    // when it needed no conversion).
    if (const int rate = trackRate.load (std::memory_order_relaxed); rate > 0)
        return rate;

    VQX_CHECK_FAILED ("getSamplingRate");
    return kInternalRate;
}

bool PagingAudioSource::setSamplingRate (int rate)
{
    if (rate < kLowestRate || rate > kHighestRate)
    {
        VQX_CHECK_FAILED ("setSamplingRate");
        return false;
    }
    // Once a reader is held, the length, the converter and the buffered pages all belong to the
    // chosen rate, so a change is refused.
    if (reader.get() != nullptr)
        return false;

    samplingRate = rate;
    return true;
}

// Works out which frames must be buffered from position on: one priority window, cut at the track
// end. Both arguments are changed in place. For a window of 992, position -300 becomes 0 with
// count 692, and -2000 has nothing to wait for because its window ends before the track starts. A
// position past the end has nothing to wait for either, but one exactly at the end yields frames
// with a count of 0.
PagingAudioSource::Window PagingAudioSource::readinessWindow (int& position, int& count, const char* method)
{
    const int length = getLength();
    if (length < 1)
        return Window::unknown;
    if (! strategyIsAlive())
    {
        ::vqxfrm::CheckMessage::report (__FILE__, method);
        return Window::unknown;
    }

    count = static_cast<int> (std::min<std::int64_t> (priorityWindowFrames(), static_cast<std::int64_t> (length) - position));
    if (count < 0 || static_cast<std::int64_t> (count) + position <= 0)
        return Window::nothingToWaitFor;

    if (position < 0)
    {
        count += position;
        position = 0;
    }
    return Window::frames;
}

bool PagingAudioSource::isReady (int position, bool)
{
    int count = 0;
    const auto window = readinessWindow (position, count, "isReady");
    // An unknown window, from an empty track or a dead strategy, counts as not ready; a window
    // outside the track counts as ready.
    if (window != Window::frames)
        return window == Window::nothingToWaitFor;

    // At the very end a whole window is asked for, which never is buffered.
    if (count <= 0)
        count = priorityWindowFrames();

    // Every element holding one of the frames position .. position + count - 1.
    const int firstElement = position / 2;
    return pageBuffer.isBuffered (firstElement, (position + count + 1) / 2 - firstElement);
}

// Asks whether the reader could deliver the window, whereas isReady asks whether its pages are
// already buffered. At the very end it answers true where isReady does not.
bool PagingAudioSource::isReadyToRead (int position, bool)
{
    int count = 0;
    const auto window = readinessWindow (position, count, "isReadyToRead");
    if (window != Window::frames)
        return window == Window::nothingToWaitFor;
    if (count <= 0)
        return true;
    return readerCanRead (position, count);
}

bool PagingAudioSource::readerCanRead (int position, int count)
{
    if (count <= 0)
        return true;
    // Asked of the reader over the file frames behind the range (the
    // converter answers only its own worker thread).
    AbstractReaderPtr heldReader;
    heldReader.takeFrom (reader);
    if (heldReader.get() == nullptr)
        return false;

    const int outputRate = getSamplingRate();
    const int fileRate = heldReader->getSamplingRate();
    if (outputRate <= 0 || fileRate <= 0 || outputRate == fileRate)
        return heldReader->isReadable (position, count);

    // Multiplies in 64 bits, since frames times rate soon exceeds an int. Both ends round down and
    // one frame is added for the fraction: at 48000 out and 44100 in, frames 480 to 959 map to
    // file frame 441 with a count of 882 - 441 + 1 = 442.
    const auto scale = [&] (std::int64_t frames) { return frames * fileRate / outputRate; };
    const auto first = scale (position);
    return heldReader->isReadable (first, static_cast<std::int32_t> (scale (static_cast<std::int64_t> (position) + count) - first + 1));
}

// True when the priority window holds a page whose decoding failed and the reader can now supply
// that page.
bool PagingAudioSource::awaitsRedecode (int position, bool)
{
    int count = 0;
    if (readinessWindow (position, count, "awaitsRedecode") != Window::frames || count <= 0)
        return false;
    const int firstElement = position / 2;
    const int page = pageBuffer.failedPageIn (firstElement, (position + count + 1) / 2 - firstElement);
    if (page < 0)
        return false;
    // The buffering thread decodes a failed page again once its whole
    // content can be read.
    const int pageFrame = 2 * page;
    // The page index is in elements, so it is doubled back to frames; the last page is asked for
    // only up to the track end.
    return readerCanRead (pageFrame, std::min (getFramesPerPage(), getLength() - pageFrame));
}

//==============================================================================
void PagingAudioSource::prepareSpecifiedPos (int position, bool reverse, int dropStale, int alternateWindow)
{
    position = std::max (position, 0);
    const int length = getLength();
    if (length <= 0 || position >= length)
        return;

    // Within the same page nothing new is asked for, unless the last request
    // fell short or the track has grown since (its window reached the end).
    const int pagePos = pageStartOfFrame (position);
    if (pagePos == lastPagePos && ! requestIncomplete && length == lengthAtLastRequest)
        return;

    bufferSpecifiedPos (position, pagePos, reverse, dropStale != 0, alternateWindow != 0);
}

// Passes the last page start as the position and skips the same-page test of prepareSpecifiedPos,
// so pages still missing from the window are asked for again.
void PagingAudioSource::continueToPrepare (bool reverse)
{
    if (getLength() > 0)
        bufferSpecifiedPos (lastPagePos, lastPagePos, reverse, false, false);
}

// Moves the pinned neighbourhood to pagePos, then queues the missing pages of the look-ahead and
// look-behind window. The order matters: the old pins are found through lastPagePos, which may be
// overwritten only after they are released.
void PagingAudioSource::bufferSpecifiedPos (int position, int pagePos, bool reverse, bool dropStale,
                                            bool alternateWindow)
{
    const int length = getLength();
    if (length < 1)
        return;

    const int framesPerPage = getFramesPerPage();
    // Cleared before either request below, so that a shortfall in the neighbourhood or in the
    // window is still recorded when this returns.
    requestIncomplete = false;
    lengthAtLastRequest = length;

    if (lastPagePos >= 0)
    {
        const int low = std::max (lastPagePos - framesPerPage, 0);
        // Spans the previous page, this one and the first frame of the next, which is enough to
        // take in that page too. With 4096 frames per page and a start of 8192 the range is 4096
        // to 12289, touching three pages. The new neighbourhood below has the same shape, so what
        // is pinned now is what the next request unpins.
        auto pinned = orderedRange (low, lastPagePos + framesPerPage + 1);
        lockBufferedRange (pinned, false);
    }

    {
        const int low = std::max (pagePos - framesPerPage, 0);
        auto neighbourhood = orderedRange (low, pagePos + framesPerPage + 1);
        ensureBufferedRange (neighbourhood);
    }

    lastPagePos = pagePos;

    if (! strategyIsAlive())
    {
        VQX_CHECK_FAILED ("bufferSpecifiedPos");
        return;
    }

    const int rate = getSamplingRate();
    float towardsEnd = alternateWindow ? strategy->alternateLookAhead : strategy->lookAhead;
    float towardsStart = alternateWindow ? strategy->alternateLookBehind : strategy->lookBehind;
    // In reverse the frames needed next lie before the position, so the longer reach changes
    // sides. At 44100 with 2 s ahead and 0.5 s behind, position 100000 spans 77950 to 188200
    // forwards and 11800 to 122050 in reverse.
    if (reverse)
        std::swap (towardsEnd, towardsStart);

    const auto start = static_cast<int> (std::max<std::int64_t> (
        static_cast<std::int64_t> (position) - static_cast<std::int64_t> (towardsStart * static_cast<float> (rate)), 0));
    const auto end = static_cast<int> (std::min<std::int64_t> (
        static_cast<std::int64_t> (position) + static_cast<std::int64_t> (towardsEnd * static_cast<float> (rate)), length));

    const int spanStart = start / 2;
    // The end rounds up to include a half-used element, and is never before spanStart.
    const int spanEnd = std::max (spanStart, (std::max (start, end) + 1) / 2);

    pageBuffer.getNonBufferedPages (spanStart, spanEnd, positions, false);
    if (positions.empty())
        return;

    // Sorted before pages are assigned, because a full queue drops the tail of the list: the least
    // urgent pages are the ones lost.
    strategy->sortPagesByPriority (position / 2, reverse, pageBuffer.getPageLength(), rate, positions);
    const auto missing = positions.size();
    pageBuffer.preparePagesForWrite (spanStart, spanEnd, positions, pageIndexes, false, dropStale);
    if (positions.size() < missing)
        VQX_CHECK_FAILED ("bufferSpecifiedPos");

    queuePreparedPages (false);
}

// Hands positions and pageIndexes, which run in parallel, to the thread. If it takes 9 of 12, the
// pages from index 9 on are released and requestIncomplete lets the next prepareSpecifiedPos ask
// again within the same page. pinned must match the flag the pages were prepared with.
void PagingAudioSource::queuePreparedPages (bool pinned)
{
    if (positions.empty())
        return;

    const auto queued = static_cast<size_t> (bufferingThread->requestToBuffer (positions, pageIndexes));
    if (queued < positions.size())
    {
        pageBuffer.releasePendingPages (positions.data() + queued, pageIndexes.data() + queued,
                                        static_cast<int> (positions.size() - queued), pinned);
        requestIncomplete = true;
    }
}

// Raises or lowers the reference count of each buffered page the range touches. The caller's range
// is trimmed to the track, or becomes empty at its end when it starts beyond it.
void PagingAudioSource::lockBufferedRange (juce::Range<int>& range, bool lock)
{
    const int length = getLength();
    if (range.getStart() > length)
    {
        range = { length, length };
        return;
    }
    range.setEnd (std::min (range.getEnd(), length));
    if (range.getStart() >= range.getEnd())
        return;

    const int firstElement = range.getStart() / 2;
    const int endElement = (range.getEnd() + 1) / 2;
    if (endElement <= firstElement)
    {
        VQX_CHECK_FAILED ("lockBufferedRange");
        return;
    }

    PageBuffer::PageList ownList;
    const bool onAudioThread = SystemThreadIdentifier::isAudioThread();
    if (! onAudioThread)
        ownList = pageBuffer.makePageList();
    auto& list = onAudioThread ? pageBuffer.getAudioThreadPageList() : ownList;

    // A gap in the range is reported but does not stop the work: the pages that were listed still
    // have their counts changed.
    if (! pageBuffer.listupBufferedPages (firstElement, endElement - firstElement, list, true, false))
        VQX_CHECK_FAILED ("lockBufferedRange");

    for (auto* page : list)
    {
        const int index = pageBuffer.indexOf (page);
        if (lock)
            pageBuffer.incrementRefCount (index);
        else
            pageBuffer.decrimentRefCount (index);
    }
    // The audio thread's list is shared with readSimply, so no page pointers are left in it.
    list.clear();
}

// Queues the missing pages of the range as pinned. It refills the shared positions and pageIndexes
// lists, so bufferSpecifiedPos calls it before building its own window there.
void PagingAudioSource::ensureBufferedRange (juce::Range<int>& range)
{
    const int length = getLength();
    if (range.getStart() > length)
    {
        range = { length, length };
        return;
    }
    range.setEnd (std::min (range.getEnd(), length));
    if (range.getStart() >= range.getEnd())
        return;

    const int firstElement = range.getStart() / 2;
    pageBuffer.getNonBufferedPages (firstElement, std::max (firstElement, (range.getEnd() + 1) / 2), positions, true);
    if (positions.empty())
        return;

    const int framesPerPage = getFramesPerPage();
    // Describes the page at lastPagePos, which during bufferSpecifiedPos is still the previous
    // request's page. Before the first request, -1 gives elements 0 to 2048 for pages of 4096
    // frames, the first page.
    const int protectedStart = lastPagePos / 2;
    const int protectedEnd = std::max (protectedStart, (std::max (lastPagePos, lastPagePos + framesPerPage) + 1) / 2);
    const auto missing = positions.size();
    pageBuffer.preparePagesForWrite (protectedStart, protectedEnd, positions, pageIndexes, true, false);
    if (positions.size() < missing)
        VQX_CHECK_FAILED ("ensureBufferedRange");

    queuePreparedPages (true);
}

// Reading the flag also clears it, so misses and decode errors since the last call are reported
// once, together.
bool PagingAudioSource::didFailedToRead()
{
    return failedToRead.exchange (false, std::memory_order_relaxed);
}

// The result is null when no track is loaded, so callers must test it.
AbstractReaderPtr PagingAudioSource::getReader()
{
    AbstractReaderPtr held;
    held.takeFrom (reader);
    if (held.get() == nullptr)
        VQX_CHECK_FAILED ("getReader");
    return held;
}

} // namespace vqxfrm
