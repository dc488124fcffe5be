#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace platform
{

struct LateBlockCounts
{
    std::uint64_t blocks = 0;   // blocks the device asked for
    std::uint64_t late = 0;     // started after their deadline (or lost in an under-run)
    std::uint64_t overruns = 0; // of those, late by more than one block: a dropout on any device
    double longestStallMs = 0.0;
    std::uint64_t lostFrames = 0; // rendered but never written to the output file
};

// Counts the output device's late blocks, so that a dropout is never hidden:
// the null and file outputs count blocks started after their deadline, the
// ALSA output its under-runs, and the file output the frames its file never
// got (a writer queue that was full, a write that failed). One counter serves
// the process, as one output device does.
//
// Threads: noteBlockStart and noteUnderrun on the device's rendering thread
// (one at a time), noteLostFrames on any thread; read, describe and the test
// hook on any thread.
class LateBlockCounter
{
public:
    using Duration = std::chrono::steady_clock::duration;

    // The process's output device.
    static LateBlockCounter& device() noexcept;

    // A block started `lateness` after its deadline (zero or negative: in
    // time). A block is late beyond a quarter of the period, which the
    // device's own timer wake-ups stay within; beyond a whole period it is an
    // overrun. Real-time safe.
    void noteBlockStart (Duration lateness, Duration period) noexcept;
    // The device reported an under-run after `stall` without a block.
    // Real-time safe.
    void noteUnderrun (Duration stall) noexcept;
    // `frames` rendered frames did not reach the output file. Real-time safe.
    void noteLostFrames (std::uint64_t frames) noexcept;

    LateBlockCounts read() const noexcept;
    // "N late blocks, M longer than a block, longest stall X ms", and
    // ", L frames lost from the output file" when some were.
    static std::string describe (const LateBlockCounts& counts);
    // What happened between `earlier` and `later` (the longest stall since
    // the last restartLongestStall: the counter keeps no history).
    static LateBlockCounts since (const LateBlockCounts& earlier, const LateBlockCounts& later) noexcept;
    // The longest stall starts again from nothing (a measurement's start).
    void restartLongestStall() noexcept { longestStallNs.store (0, std::memory_order_relaxed); }

    // Tests: the next block the device renders waits `milliseconds` inside
    // its render call first, as a render callback that overran would.
    void stallNextBlockForTesting (int milliseconds) noexcept;
    // Rendering thread: takes the stall asked for (0 when none).
    int takeTestStall() noexcept;

private:
    void noteStall (Duration stall) noexcept;

    // Each counter is independent: relaxed order; readers see a recent value.
    std::atomic<std::uint64_t> blocks { 0 }, late { 0 }, overruns { 0 }, lostFrames { 0 };
    std::atomic<std::int64_t> longestStallNs { 0 };
    std::atomic<int> testStallMs { 0 };
};

} // namespace platform
