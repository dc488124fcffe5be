/*
 * Adds up late blocks, under-runs and lost frames in relaxed atomics, which the rendering side
 * raises and other threads read. Callers share the instance from device(). To measure an interval,
 * take read() before and after it, subtract with since() and word the result with describe(). A
 * test stall travels the other way, from a control thread to the renderer.
 */
#include "LateBlockCounter.h"

#include <cstdio>

namespace platform
{

LateBlockCounter& LateBlockCounter::device() noexcept
{
    static LateBlockCounter counter;
    return counter;
}

// With a 10 ms period, a block 2.5 ms late counts only in blocks, one 3 ms late also in late, and
// one 12 ms late in overruns as well. The early return keeps ordinary jitter out of the longest
// stall.
void LateBlockCounter::noteBlockStart (Duration lateness, Duration period) noexcept
{
    blocks.fetch_add (1, std::memory_order_relaxed);
    if (lateness <= period / 4)
        return;
    late.fetch_add (1, std::memory_order_relaxed);
    if (lateness > period)
        overruns.fetch_add (1, std::memory_order_relaxed);
    noteStall (lateness);
}

// Leaves blocks alone, since an under-run is a gap, not a block that started.
void LateBlockCounter::noteUnderrun (Duration stall) noexcept
{
    late.fetch_add (1, std::memory_order_relaxed);
    overruns.fetch_add (1, std::memory_order_relaxed);
    noteStall (stall);
}

void LateBlockCounter::noteLostFrames (std::uint64_t frames) noexcept
{
    lostFrames.fetch_add (frames, std::memory_order_relaxed);
}

void LateBlockCounter::noteStall (Duration stall) noexcept
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds> (stall).count();
    // One writer: a plain compare and store is enough.
    if (ns > longestStallNs.load (std::memory_order_relaxed))
        longestStallNs.store (ns, std::memory_order_relaxed);
}

LateBlockCounts LateBlockCounter::read() const noexcept
{
    LateBlockCounts counts;
    counts.blocks = blocks.load (std::memory_order_relaxed);
    counts.late = late.load (std::memory_order_relaxed);
    counts.overruns = overruns.load (std::memory_order_relaxed);
    counts.longestStallMs = (double) longestStallNs.load (std::memory_order_relaxed) / 1.0e6;
    counts.lostFrames = lostFrames.load (std::memory_order_relaxed);
    return counts;
}

std::string LateBlockCounter::describe (const LateBlockCounts& counts)
{
    char stall[32];
    std::snprintf (stall, sizeof (stall), "%.1f", counts.longestStallMs);
    auto text = std::to_string (counts.late) + " late blocks, " + std::to_string (counts.overruns)
              + " longer than a block, longest stall " + stall + " ms";
    // Only an output file loses frames; every other reply keeps its form.
    if (counts.lostFrames > 0)
        text += ", " + std::to_string (counts.lostFrames) + " frames lost from the output file";
    return text;
}

// longestStallMs is carried over from `later` unsubtracted, because a maximum has no meaningful
// difference.
LateBlockCounts LateBlockCounter::since (const LateBlockCounts& earlier, const LateBlockCounts& later) noexcept
{
    LateBlockCounts counts = later;
    counts.blocks -= earlier.blocks;
    counts.late -= earlier.late;
    counts.overruns -= earlier.overruns;
    counts.lostFrames -= earlier.lostFrames;
    return counts;
}

void LateBlockCounter::stallNextBlockForTesting (int milliseconds) noexcept
{
    testStallMs.store (milliseconds, std::memory_order_relaxed);
}

// The plain load lets ordinary blocks skip the exchange; the exchange hands a request to one block
// and clears it.
int LateBlockCounter::takeTestStall() noexcept
{
    if (testStallMs.load (std::memory_order_relaxed) == 0)
        return 0;
    return testStallMs.exchange (0, std::memory_order_relaxed);
}

} // namespace platform
