#pragma once

#include <atomic>
#include <cstdint>

namespace DjController
{

// The one clock of the jog processors. It serves their three time bases:
// message time stamps (high-resolution milliseconds), the quiet-time and
// jump checks (wall-clock milliseconds) and the scratch timers (a 32-bit
// millisecond counter, differences taken unsigned). By default it reads the
// framework's high-resolution counter; tests and offline renderers set it to
// the time of the rendered audio, so that jog behaviour follows the audio
// and not the machine's speed.
//
// Threads: any thread; the set time is one atomic double.
class JogClock
{
public:
    static double nowMs() noexcept;
    static std::int64_t wallMs() noexcept { return (std::int64_t) nowMs(); }
    static std::uint32_t counterMs() noexcept { return (std::uint32_t) (std::uint64_t) (std::int64_t) nowMs(); }

    // From now on the clock reads `ms` (and what later calls set) instead of
    // the framework's counter.
    static void setManualMs (double ms) noexcept;
    static void advanceManualMs (double ms) noexcept;
    // Back to the framework's counter.
    static void useSystemTime() noexcept;

private:
    // Relaxed: each is a lone value; a reader on another thread sees the
    // newest time within a block, which is all the timers need.
    static std::atomic<bool> manual;
    static std::atomic<double> manualMs;
};

} // namespace DjController
