/*
 * Shares one writer's cue state with readers on other threads through a sequence lock built from
 * atomic words. publish flattens the state into 32-bit words and compares them with what is
 * stored. Only on a difference does it make the sequence odd, store the words and make the
 * sequence even again. read copies the words out and keeps the copy only if the sequence was even
 * and did not move meanwhile. The word order in pointWords is a contract: the constructor and read
 * use the same indexes by hand, so a change to one must be made in all three.
 */
#include "PublishedCueState.h"

#include "CueState.h"

#include <algorithm>
#include <thread>

namespace vqxfrm
{

namespace
{
// A beat length as one word: numerator in the high half.
std::int32_t packBeats (Fraction<unsigned short> beats) noexcept
{
    // Widened to unsigned before the shift, because an unsigned short promotes to int and a
    // numerator of 0x8000 or more would reach the sign bit. Example: 1/2 becomes 0x00010002.
    return static_cast<std::int32_t> ((static_cast<std::uint32_t> (beats.numerator) << 16) | beats.denominator);
}

Fraction<unsigned short> unpackBeats (std::int32_t word) noexcept
{
    const auto bits = static_cast<std::uint32_t> (word);
    return { static_cast<unsigned short> (bits >> 16), static_cast<unsigned short> (bits & 0xffffu) };
}

// The words of the three points, in order: id, in, out of the memory cue,
// the running loop and the loop as started; then the loop bookkeeping.
void pointWords (const CueState& state, std::array<std::int32_t, 16>& words) noexcept
{
    // The order must match the targets array in read, which assigns the words back by position.
    const CuePoint* sources[] = { &state.currentCue, &state.currentLoop, &state.loopOrigin };
    for (std::size_t i = 0; i < 3; ++i)
    {
        words[i * 3] = sources[i]->getId();
        words[i * 3 + 1] = sources[i]->getInPoint();
        words[i * 3 + 2] = sources[i]->getOutPoint();
    }
    words[9] = state.hotLoopingNo;
    words[10] = state.autoBeatLoop ? 1 : 0;
    words[11] = packBeats (state.loopBeatsOfLoop);
    words[12] = packBeats (state.pendingLoopBeats);
    words[13] = packBeats (state.hotLoopBeats);
    words[14] = packBeats (state.loopBeatsOfCue);
    words[15] = state.backCueState ? 1 : 0;
}
} // namespace

// A negative count is taken as 0. hotCueWords may be sized from hotCueCount because that member is
// declared earlier in the class, and members are initialised in declaration order.
PublishedCueState::PublishedCueState (int count)
    : hotCueCount (count < 0 ? 0 : count),
      hotCueWords (std::make_unique<std::atomic<std::int32_t>[]> (static_cast<std::size_t> (hotCueCount)
                                                                   * kWordsPerHotCue))
{
    // The starting words equal the defaults of Snapshot, so a read before the first publish yields
    // a state without cues or loops.
    for (auto& word : points)
        word.store (-1, std::memory_order_relaxed);
    points[10].store (0, std::memory_order_relaxed);
    // 0/1 packs to the word 1, so these four lengths can't simply be zeroed: a zero word would
    // unpack to 0/0.
    for (std::size_t i = 11; i < 15; ++i)
        points[i].store (packBeats ({ 0, 1 }), std::memory_order_relaxed);
    points[15].store (0, std::memory_order_relaxed);
    for (int i = 0; i < hotCueCount; ++i)
    {
        hotCueWords[static_cast<std::size_t> (i * kWordsPerHotCue)].store (-1, std::memory_order_relaxed);
        hotCueWords[static_cast<std::size_t> (i * kWordsPerHotCue + 1)].store (-1, std::memory_order_relaxed);
        hotCueWords[static_cast<std::size_t> (i * kWordsPerHotCue + 2)].store (0, std::memory_order_relaxed);
    }
}

void PublishedCueState::publish (const CueState& state, std::uint32_t resets) noexcept
{
    std::array<std::int32_t, kPointWords> words {};
    pointWords (state, words);
    // Bounded by both sides. If the state holds fewer hot cues than this copy, the slots beyond
    // them keep their earlier words.
    const int count = std::min (hotCueCount, state.hotCues.size());

    // The writer's own words: relaxed loads tell whether anything changed.
    bool same = resetCount.load (std::memory_order_relaxed) == resets;
    for (std::size_t i = 0; same && i < words.size(); ++i)
        same = points[i].load (std::memory_order_relaxed) == words[i];
    for (int i = 0; same && i < count; ++i)
    {
        const auto& point = state.hotCues.getCuePoint (i);
        const auto at = static_cast<std::size_t> (i * kWordsPerHotCue);
        same = hotCueWords[at].load (std::memory_order_relaxed) == point.getInPoint()
               && hotCueWords[at + 1].load (std::memory_order_relaxed) == point.getOutPoint()
               && hotCueWords[at + 2].load (std::memory_order_relaxed) == (point.isInBufferEnsured() ? 1 : 0);
    }
    if (same)
        return;

    // An odd sequence tells readers a write is under way.
    const auto begun = sequence.load (std::memory_order_relaxed) + 1;
    // The fence after this store keeps the odd value ahead of the data: a reader that picks up one
    // of the new words also finds the sequence changed when it checks again.
    sequence.store (begun, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    resetCount.store (resets, std::memory_order_relaxed);
    for (std::size_t i = 0; i < words.size(); ++i)
        points[i].store (words[i], std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
    {
        const auto& point = state.hotCues.getCuePoint (i);
        const auto at = static_cast<std::size_t> (i * kWordsPerHotCue);
        hotCueWords[at].store (point.getInPoint(), std::memory_order_relaxed);
        hotCueWords[at + 1].store (point.getOutPoint(), std::memory_order_relaxed);
        hotCueWords[at + 2].store (point.isInBufferEnsured() ? 1 : 0, std::memory_order_relaxed);
    }
    // Even again, for example 4, 5, 6 over one write. The release order means that a reader which
    // loads this value with acquire also sees the words stored before it.
    sequence.store (begun + 1, std::memory_order_release);
}

void PublishedCueState::read (Snapshot& out) const
{
    // Sized before the loop, so retries don't resize. This may allocate, though a Snapshot that is
    // used again already has its size.
    out.hotCues.resize (static_cast<std::size_t> (hotCueCount));
    // Tries until a copy holds, without a limit. The first 17 failures retry at once; from the
    // 18th on the thread yields after each.
    for (int attempt = 0;; ++attempt)
    {
        const auto before = sequence.load (std::memory_order_acquire);
        if ((before & 1u) == 0)
        {
            out.resets = resetCount.load (std::memory_order_relaxed);
            Point* targets[] = { &out.currentCue, &out.runningLoop, &out.loopOrigin };
            for (std::size_t i = 0; i < 3; ++i)
            {
                targets[i]->id = points[i * 3].load (std::memory_order_relaxed);
                targets[i]->in = points[i * 3 + 1].load (std::memory_order_relaxed);
                targets[i]->out = points[i * 3 + 2].load (std::memory_order_relaxed);
            }
            out.hotLoopingNo = points[9].load (std::memory_order_relaxed);
            out.autoBeatLoop = points[10].load (std::memory_order_relaxed) != 0;
            out.loopBeatsOfLoop = unpackBeats (points[11].load (std::memory_order_relaxed));
            out.pendingLoopBeats = unpackBeats (points[12].load (std::memory_order_relaxed));
            out.hotLoopBeats = unpackBeats (points[13].load (std::memory_order_relaxed));
            out.loopBeatsOfCue = unpackBeats (points[14].load (std::memory_order_relaxed));
            out.backCueState = points[15].load (std::memory_order_relaxed) != 0;
            for (int i = 0; i < hotCueCount; ++i)
            {
                const auto at = static_cast<std::size_t> (i * kWordsPerHotCue);
                auto& hot = out.hotCues[static_cast<std::size_t> (i)];
                hot.in = hotCueWords[at].load (std::memory_order_relaxed);
                hot.out = hotCueWords[at + 1].load (std::memory_order_relaxed);
                hot.bufferReady = hotCueWords[at + 2].load (std::memory_order_relaxed) != 0;
            }
            // Keeps the word loads above from sinking below the second look at the sequence.
            // Without it the check could pass before the last words were loaded, and a mixed copy
            // would be returned.
            std::atomic_thread_fence (std::memory_order_acquire);
            if (sequence.load (std::memory_order_relaxed) == before)
                return;
        }
        // A write takes a few hundred nanoseconds; let it finish.
        if (attempt > 16)
            std::this_thread::yield();
    }
}

} // namespace vqxfrm
