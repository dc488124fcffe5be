/*
 * Keeps a stretch of decoded track in a ring around an anchor frame, filled by a background thread
 * and read by the consumer. A read records its position as the request; the thread moves the
 * anchor there, rates how full the ahead and behind sides are and decodes one step for the side
 * that needs it more. bufferLock covers anchor moves and the copy out of the ring, while decoding
 * runs outside it and publishes new frames through the two counts. The ring may be cleared or the
 * reader replaced only while the thread is stopped, which open and close see to.
 */
#include "PcmReader.h"

#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/ThreadPriority.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vqxfrm
{

namespace
{
constexpr double kAheadMilliseconds = 4000.0;

// The ahead side stops filling 18,432 frames short of its capacity and a
// request may lie up to 10,239 frames past the anchor, so a ring smaller
// than this could never hold a full decode step past a request: reads would
// wait for ever at very low output rates.
constexpr std::int32_t kMinAheadBlocks = 80;
constexpr std::int32_t kAheadFullMargin = 18432;
// When the anchor moves, each side keeps at most its capacity less this margin.
constexpr std::int32_t kAnchorKeepMargin = 8192;
constexpr std::int32_t kThreadNameWrapAfter = 1000;

juce::String nextThreadName()
{
    // Process-wide instance counter: its value names the thread, then it
    // advances, starting again at 0 after 1001. Relaxed: only uniqueness of
    // each value taken matters.
    static std::atomic<int> counter { 0 };
    int value = counter.load (std::memory_order_relaxed);
    // A failed exchange loads the current counter into `value`, so the empty body simply retries
    // with the fresh number.
    while (! counter.compare_exchange_weak (value, value > kThreadNameWrapAfter ? 0 : value + 1, std::memory_order_relaxed))
    {
    }
    return "PcmReaderTemplate:" + juce::String::toHexString (value);
}

// Ring blocks for four seconds ahead: at 44,100 Hz about 176,400 frames, rounded up to whole
// blocks. A rate of 0 or less falls back to the rate UnitOfTime holds.
std::int32_t aheadBlocksFor (std::int32_t rate)
{
    const double samplesPerMs = rate > 0 ? rate * 0.001 : UnitOfTime::getSamplesPerMs();
    const double frames = std::floor (samplesPerMs * kAheadMilliseconds);
    return std::max (kMinAheadBlocks, (std::int32_t) std::ceil (frames / PcmReaderTemplate<Float2>::kBlockFrames));
}

void writeSilence (Float2* destination, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i)
        destination[i] = Float2();
}
} // namespace

// The ring's size builds on ringBlocks and that on aheadBlocks, so the class has to declare the
// three in this order; members are initialised in declaration order, not in the order written
// here.
PcmReaderTemplate<Float2>::PcmReaderTemplate (const juce::String& location, std::int32_t rate)
    : juce::Thread (nextThreadName()),
      ReaderOwnerTmpl<Float2> (rate),
      aheadBlocks (aheadBlocksFor (rate)),
      ringBlocks (aheadBlocks + kBehindBlocks),
      ring ((size_t) (ringBlocks * kBlockFrames)),
      decodeBuffer ((size_t) (2 * kDecodeStep)),
      monoBuffer ((size_t) kMonoBlock)
{
    // A failed open is not reported from here; the reader then stays stopped and read gives
    // silence.
    if (location.isNotEmpty())
        open (location, AudioReaderFactory::getInstance());
}

PcmReaderTemplate<Float2>::~PcmReaderTemplate()
{
    // The thread has to end before the buffers it writes to are destroyed.
    close();
}

// Maps any running index to a ring slot. The % operator keeps the sign, so in a ring of 100 slots
// -5 first gives -5 and then 95.
std::int32_t PcmReaderTemplate<Float2>::ringIndex (std::int64_t index) const noexcept
{
    const std::int64_t size = (std::int64_t) ringBlocks * kBlockFrames;
    std::int64_t wrapped = index % size;
    if (wrapped < 0)
        wrapped += size;
    return (std::int32_t) wrapped;
}

void PcmReaderTemplate<Float2>::stopDecoding()
{
    // The exit flag is set before the wake, so a thread sleeping in run sees it at once. -1 waits
    // without a time limit: on return nothing writes to the ring any more.
    signalThreadShouldExit();
    notify();
    stopThread (-1);
}

// Empties both sides and puts the anchor at slot 0, from where the ahead side grows upwards and
// the behind side downwards, wrapping to the ring's end. bufStart keeps its value; with both
// counts at 0, the next moveAnchor takes over any other request. Called while the decoder is
// stopped, since fills do not take the lock.
void PcmReaderTemplate<Float2>::clearBuffered()
{
    const juce::SpinLock::ScopedLockType lock (bufferLock);
    aheadCount.store (0, std::memory_order_release);
    behindCount.store (0, std::memory_order_release);
    ringAnchor.store (0, std::memory_order_relaxed);
    ringAheadEnd = 0;
    ringBehindStart = 0;
    aheadState.store (0, std::memory_order_relaxed);
    behindState.store (0, std::memory_order_relaxed);
}

bool PcmReaderTemplate<Float2>::open (const juce::String& location, AudioReaderFactory& factory)
{
    // Reads that start from now on answer silence instead of waiting for a decoder that is being
    // stopped.
    running.store (false, std::memory_order_relaxed);
    stopDecoding();
    clearBuffered();

    if (! openReader (location, factory))
        return false;

    clearBuffered();
    running.store (true, std::memory_order_relaxed);
    startThread (threadPriorityFromLevel (kThreadPriority));
    // Comes after openReader, since setPosition ignores calls without a reader set and refuses
    // frames at or past the length.
    setPosition (0);
    return true;
}

void PcmReaderTemplate<Float2>::close()
{
    running.store (false, std::memory_order_relaxed);
    stopDecoding();
    clearBuffered();
    positionSet.store (false, std::memory_order_relaxed);
    // Only after the thread has stopped, as its decode steps use the reader and `length`.
    detachFromReaderSet();
    length = 0;
}

void PcmReaderTemplate<Float2>::setPosition (std::int32_t frame)
{
    if (readerSet == nullptr)
        return;

    // A refused frame leaves the earlier request in force.
    if (frame >= length)
    {
        VQX_CHECK_FAILED ("setPosition");
        return;
    }

    {
        const juce::SpinLock::ScopedLockType lock (bufferLock);
        requestedPosition.store (frame, std::memory_order_relaxed);
        positionSet.store (true, std::memory_order_relaxed);
    }
    // Ends the decoder's wait when both sides were full, so the new position is taken up without
    // delay.
    notify();
}

// Brings the anchor to the latest request. Call it with bufferLock held: read combines bufStart,
// ringAnchor and the counts, and would copy wrong frames if it saw them half changed.
void PcmReaderTemplate<Float2>::moveAnchor()
{
    const std::int32_t request = requestedPosition.load (std::memory_order_relaxed);
    const std::int32_t start = bufStart.load (std::memory_order_relaxed);
    const std::int32_t ahead = aheadCount.load (std::memory_order_relaxed);
    const std::int32_t behind = behindCount.load (std::memory_order_relaxed);

    // Outside the decoded range nothing can be reused, so both sides start empty at the request.
    // With the anchor at 100,000, 20,000 behind and 50,000 ahead, requests from 80,000 to 150,000
    // keep the ring and 150,001 discards it.
    if (request < start - behind || request > start + ahead)
    {
        aheadCount.store (0, std::memory_order_release);
        behindCount.store (0, std::memory_order_release);
        ringAnchor.store (0, std::memory_order_relaxed);
        ringAheadEnd = 0;
        ringBehindStart = 0;
        aheadState.store (0, std::memory_order_relaxed);
        behindState.store (0, std::memory_order_relaxed);
        bufStart.store (request, std::memory_order_relaxed);
        return;
    }

    const std::int32_t d = request - start;
    // Small steps leave the anchor alone; read finds its frames by their distance from it anyway.
    if (std::abs (d) < kAnchorSlack)
        return;

    // Frames passed over change sides. With 50,000 ahead, 10,000 behind and a step of 20,000, both
    // sides come to 30,000 before the caps.
    const std::int32_t a = std::max (ahead - d, 0);
    const std::int32_t b = std::max (behind + d, 0);
    const std::int32_t newAhead = std::min (a, aheadBlocks * kBlockFrames - kAnchorKeepMargin);
    const std::int32_t newBehind = std::min (b, kBehindBlocks * kBlockFrames - kAnchorKeepMargin);

    // No samples are copied: a frame's slot is ringAnchor plus its distance from bufStart, and
    // both move by d. What the caps cut off is dropped at the far edges, by pulling ringAheadEnd
    // back and ringBehindStart forward.
    ringAnchor.store (ringIndex ((std::int64_t) ringAnchor.load (std::memory_order_relaxed) + d), std::memory_order_relaxed);
    ringAheadEnd = ringIndex ((std::int64_t) ringAheadEnd - (a - newAhead));
    ringBehindStart = ringIndex ((std::int64_t) ringBehindStart + (b - newBehind));
    aheadCount.store (newAhead, std::memory_order_release);
    behindCount.store (newBehind, std::memory_order_release);
    bufStart.store (request, std::memory_order_relaxed);
}

bool PcmReaderTemplate<Float2>::requestWakesDecoder (std::int32_t request) const noexcept
{
    // Loaded without the lock, so the values may belong to two different anchor positions. That is
    // acceptable, because read notifies again in its wait loop while its frames are absent.
    const std::int32_t start = bufStart.load (std::memory_order_relaxed);
    const std::int64_t first = (std::int64_t) start - behindCount.load (std::memory_order_relaxed);
    const std::int64_t end = (std::int64_t) start + aheadCount.load (std::memory_order_relaxed);
    if (request < first || request > end)
        return true;
    // moveAnchor would ignore such a step, so a wake would gain nothing.
    if (std::abs ((std::int64_t) request - start) < kAnchorSlack)
        return false;
    // Reading forward with more than half the ahead side decoded past the
    // request, the decoder is left to its own passes: woken at half, it
    // moves the anchor and refills the side in one wake, instead of waking
    // for every decode step the reads use up.
    return readBackward.load (std::memory_order_relaxed) || end >= length
           || end - request < (std::int64_t) aheadBlocks * kBlockFrames / 2;
}

// Rates each side from 0 (at most one decode step) to 3 (full). With a capacity of 200,000 frames,
// rating 2 begins above 95,904 and 3 above 181,568.
void PcmReaderTemplate<Float2>::rateSides()
{
    const std::int32_t start = bufStart.load (std::memory_order_relaxed);
    const std::int32_t ahead = aheadCount.load (std::memory_order_relaxed);
    const std::int32_t behind = behindCount.load (std::memory_order_relaxed);
    const std::int64_t end = (std::int64_t) start + ahead;

    const std::int32_t aheadCapacity = aheadBlocks * kBlockFrames;
    std::int32_t aheadRating = 0;
    // A side that has reached the track's end counts as full however short it is; otherwise the
    // thread would never come to rest there.
    if (ahead > aheadCapacity - kAheadFullMargin || end >= length)
        aheadRating = 3;
    else if (ahead > (aheadCapacity - kAnchorKeepMargin) / 2)
        aheadRating = 2;
    else if (ahead > kDecodeStep)
        aheadRating = 1;

    const std::int32_t behindCapacity = kBehindBlocks * kBlockFrames;
    std::int32_t behindRating = 0;
    // start <= behind means the track's first frame is decoded. At position 0 this holds with
    // nothing behind, so isReady need not wait for that side.
    if (behind > behindCapacity - kAheadFullMargin || start <= behind)
        behindRating = 3;
    else if (behind > (behindCapacity - kAnchorKeepMargin) / 2)
        behindRating = 2;
    else if (behind > kDecodeStep)
        behindRating = 1;

    aheadState.store (aheadRating, std::memory_order_relaxed);
    behindState.store (behindRating, std::memory_order_relaxed);
}

// Splits the copy at the ring's end: with 100 slots, 15 frames from slot 90 go to 90..99 and 0..4.
// ringStart has to be a valid slot and count no larger than the ring.
void PcmReaderTemplate<Float2>::copyIntoRing (std::int32_t ringStart, const Float2* frames, std::int32_t count)
{
    const std::int32_t size = ringBlocks * kBlockFrames;
    const std::int32_t first = std::min (count, size - ringStart);
    std::copy (frames, frames + first, ring.begin() + ringStart);
    std::copy (frames + first, frames + count, ring.begin());
}

void PcmReaderTemplate<Float2>::fillAhead()
{
    // Near the end of the track the step shrinks to the frames left, and to 0 once all are
    // decoded.
    const std::int64_t end = (std::int64_t) bufStart.load (std::memory_order_relaxed) + aheadCount.load (std::memory_order_relaxed);
    const auto n = (std::int32_t) std::clamp<std::int64_t> ((std::int64_t) length - end, 0, kDecodeStep);
    if (n <= 0)
        return;

    // Decoded and copied without bufferLock: the frames land past ringAheadEnd, which read does
    // not touch until they are counted, and while the thread runs only it moves the ring
    // positions.
    decode ((std::int32_t) end, decodeBuffer.data(), n);
    copyIntoRing (ringAheadEnd, decodeBuffer.data(), n);
    ringAheadEnd = ringIndex ((std::int64_t) ringAheadEnd + n);
    // Release: the frames are in the ring before the consumer sees them counted.
    aheadCount.fetch_add (n, std::memory_order_release);
}

void PcmReaderTemplate<Float2>::fillBehind()
{
    const std::int32_t first = bufStart.load (std::memory_order_relaxed) - behindCount.load (std::memory_order_relaxed);
    const std::int32_t n = std::min (first, kDecodeStep);
    if (n <= 0 || first - n < 0)
        return;

    // The step is decoded in forward order and placed directly below the frames held, so the
    // behind side reads as one run up to the anchor. The count is raised last, as in fillAhead.
    decode (first - n, decodeBuffer.data(), n);
    const std::int32_t start = ringIndex ((std::int64_t) ringBehindStart - n);
    copyIntoRing (start, decodeBuffer.data(), n);
    ringBehindStart = start;
    behindCount.fetch_add (n, std::memory_order_release);
}

void PcmReaderTemplate<Float2>::run()
{
    while (! threadShouldExit())
    {
        {
            // Held for the anchor move only, so reads can copy from the ring while a step is
            // decoded.
            const juce::SpinLock::ScopedLockType lock (bufferLock);
            moveAnchor();
        }
        rateSides();

        const auto ahead = aheadState.load (std::memory_order_relaxed);
        const auto behind = behindState.load (std::memory_order_relaxed);
        if (ahead == 3 && behind == 3)
        {
            // Counted before the sleep: read sends at most one wake per pass number, so without a
            // new number the next request might not wake the thread.
            passes.fetch_add (1, std::memory_order_relaxed);
            wait (10);
            continue;
        }

        // The side with the lower rating goes first, so ahead 1 and behind 0 fills behind. On a
        // tie the reading direction decides.
        const bool fillBehindSide = ahead != behind ? behind < ahead : readBackward.load (std::memory_order_relaxed);
        if (fillBehindSide)
            fillBehind();
        else
            fillAhead();
        // Rated again so that isReady sees the step just decoded.
        rateSides();
        passes.fetch_add (1, std::memory_order_relaxed);
    }
}

std::int32_t PcmReaderTemplate<Float2>::read (std::int32_t firstFrame, Float2* destination, std::int32_t count)
{
    if (destination == nullptr || count <= 0)
        return 0;

    if (! running.load (std::memory_order_relaxed) || ! positionSet.load (std::memory_order_relaxed))
    {
        writeSilence (destination, count);
        return count;
    }

    // Pieces of one decode step: a request longer than what the ring can
    // hold ahead of it would otherwise wait for ever.
    for (std::int32_t done = 0; done < count;)
    {
        const std::int32_t frame = firstFrame + done;
        const std::int32_t piece = std::min (count - done, kDecodeStep);
        Float2* out = destination + done;
        done += piece;

        requestedPosition.store (frame, std::memory_order_relaxed);
        // A decoder that has filled both sides sleeps until a request wakes
        // it (requestWakesDecoder); waking it for every read would only
        // hand the processor back and forth.
        // Once woken, it moves the anchor in its next pass, to wherever the
        // latest request then lies: one wake per pass is enough.
        if (requestWakesDecoder (frame))
        {
            const auto pass = passes.load (std::memory_order_relaxed);
            if (pass != passWoken)
            {
                passWoken = pass;
                notify();
            }
        }

        for (;;)
        {
            // Checked in every round, so a read waiting while another thread closes the reader
            // ends with silence instead of hanging.
            if (! isThreadRunning())
            {
                writeSilence (out, piece);
                break;
            }

            // Held through the copy, so the anchor cannot move between finding the slot and
            // reading from it.
            const juce::SpinLock::ScopedLockType lock (bufferLock);
            const std::int32_t start = bufStart.load (std::memory_order_relaxed);
            const std::int64_t first = (std::int64_t) start - behindCount.load (std::memory_order_acquire);
            const std::int64_t end = (std::int64_t) start + aheadCount.load (std::memory_order_acquire);
            // Ready when the whole piece is decoded or decoding has reached the track's end. A
            // frame past the end gets through as well: with a length of 1000 and frame 1200, the
            // anchor moves to 1200, `end` becomes 1200 and the piece is all silence.
            if (first <= frame && frame <= end && (end - frame >= piece || end >= length))
            {
                // Frames past the decoded end (the track's end) are silence,
                // never whatever an earlier pass left in the ring.
                const auto available = (std::int32_t) std::min<std::int64_t> (end - frame, piece);
                // The frame's distance from the anchor, negative on the behind side, gives its
                // slot; the copy then wraps at the ring's end.
                const std::int32_t from = ringIndex ((std::int64_t) ringAnchor.load (std::memory_order_relaxed) + frame - start);
                const std::int32_t size = ringBlocks * kBlockFrames;
                const std::int32_t firstPart = std::min (available, size - from);
                std::copy (ring.begin() + from, ring.begin() + from + firstPart, out);
                std::copy (ring.begin(), ring.begin() + (available - firstPart), out + firstPart);
                writeSilence (out + available, piece - available);
                requestedPosition.store (frame, std::memory_order_relaxed);
                break;
            }

            // Released during the sleep, as the decoder needs the lock to move its anchor; it is
            // taken again when this scope ends.
            const juce::SpinLock::ScopedUnlockType unlock (bufferLock);
            // Stored again in each round, since a setPosition from elsewhere may have replaced the
            // request this read waits for.
            requestedPosition.store (frame, std::memory_order_relaxed);
            notify();
            juce::Thread::sleep (1);
        }
    }
    return count;
}

// Averages the channels unless their magnitudes are within 0.001 of each other; then the louder
// one is taken, so opposite phases do not cancel. 0.5 and 0.3 give 0.4, while 0.5 and -0.5 give
// -0.5 instead of 0.
float PcmReaderTemplate<Float2>::monoOf (const Float2& frame) noexcept
{
    const float l = frame.left;
    const float r = frame.right;
    if (std::abs (std::abs (l) - std::abs (r)) >= 0.001f)
        return (l + r) * 0.5f;
    return std::abs (l) > std::abs (r) ? l : r;
}

std::int32_t PcmReaderTemplate<Float2>::readMonoFloat (std::int32_t firstFrame, float* destination, std::int32_t count)
{
    if (destination == nullptr || count <= 0)
        return 0;

    for (std::int32_t done = 0; done < count;)
    {
        // monoBuffer holds kMonoBlock frames, so longer requests go through it in pieces.
        // readMono16 uses the same buffer, so the two must not run at the same time.
        const std::int32_t piece = std::min (count - done, kMonoBlock);
        read (firstFrame + done, monoBuffer.data(), piece);
        for (std::int32_t i = 0; i < piece; ++i)
            destination[done + i] = monoOf (monoBuffer[(size_t) i]);
        done += piece;
    }
    return count;
}

std::int32_t PcmReaderTemplate<Float2>::readMono16 (std::int32_t firstFrame, std::int16_t* destination, std::int32_t count)
{
    if (destination == nullptr || count <= 0)
        return 0;

    for (std::int32_t done = 0; done < count;)
    {
        const std::int32_t piece = std::min (count - done, kMonoBlock);
        read (firstFrame + done, monoBuffer.data(), piece);
        for (std::int32_t i = 0; i < piece; ++i)
        {
            // Cuts towards zero, then limits to the 16-bit range: 0.5 becomes 16384, and 1.0 gives
            // 32768, which is held at 32767.
            const float scaled = std::trunc (monoOf (monoBuffer[(size_t) i]) * 32768.0f);
            destination[done + i] = (std::int16_t) std::clamp (scaled, -32768.0f, 32767.0f);
        }
        done += piece;
    }
    return count;
}

bool PcmReaderTemplate<Float2>::isReady()
{
    // Rating 1 needs more than one decode step, but a side that touches the track's start or end
    // rates 3 and passes even when short.
    return aheadState.load (std::memory_order_relaxed) >= 1 && behindState.load (std::memory_order_relaxed) >= 1;
}

std::pair<std::int32_t, std::int32_t> PcmReaderTemplate<Float2>::getBufferedRange()
{
    // Keeps the anchor and both counts from changing together midway, which would mix two ranges.
    const juce::SpinLock::ScopedLockType lock (bufferLock);
    const std::int32_t start = bufStart.load (std::memory_order_relaxed);
    const std::int32_t first = start - behindCount.load (std::memory_order_acquire);
    const std::int32_t end = start + aheadCount.load (std::memory_order_acquire);
    return { first, std::max (first, end) };
}

bool PcmReaderTemplate<Float2>::isBuffered (std::int32_t frame, std::int32_t minimum)
{
    if (minimum <= 0)
        minimum = kDefaultMinimum;

    const auto [first, end] = getBufferedRange();
    if (frame < first || frame > end)
        return false;
    // Reaching the track's edge is enough: with a length of 100,000 fully decoded, frame 90,000
    // counts as buffered though only 10,000 frames follow. Backward, the edge is frame 0.
    if (! readBackward.load (std::memory_order_relaxed))
        return ! (end - frame < minimum && end < length);
    return ! (first != 0 && frame - first < minimum);
}

std::int32_t PcmReaderTemplate<Float2>::getBufferedFrames (std::int32_t frame, bool forward)
{
    const auto [first, end] = getBufferedRange();
    // A frame beyond the decoded range would give a negative distance, which is raised to 0.
    return std::max (forward ? end - frame : frame - first, 0);
}

} // namespace vqxfrm
