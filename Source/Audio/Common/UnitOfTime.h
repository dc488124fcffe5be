#pragma once

#include <atomic>
#include <cstdint>

namespace vqxfrm
{

// The engine's process-wide time base: one sample rate and the two factors
// through which milliseconds and samples are converted everywhere.
//
// Threads: the sync manager's prepare step changes the rate (audio side,
// while audio is being prepared); every thread reads without locking. The
// three values are reset together but not as one transaction: a reader racing
// a change may combine an old and a new value, which only happens while the
// graph is not rendering.
class UnitOfTime
{
public:
    static constexpr double kInitialSampleRate = 44100.0;

    // A rate equal to the current one changes nothing; a rate <= 0 reports a
    // failed check and changes nothing.
    static void setDefaultSampleRate (double rate) noexcept;

    static double getDefaultSampleRate() noexcept { return defaultSampleRate.load (std::memory_order_relaxed); }
    static double getSamplesPerMs() noexcept { return samplesPerMs.load (std::memory_order_relaxed); }
    static double getMsPerSample() noexcept { return msPerSample.load (std::memory_order_relaxed); }

    // floor (samplesPerMs * ms), clamped to the 32-bit sample range.
    static std::int32_t msToSamples (double ms) noexcept;

    // msPerSample * sample, not rounded.
    static double samplesToMs (double sample) noexcept { return getMsPerSample() * sample; }

    // ceil (msPerSample * sample): the time at which a sample is looked up in
    // a beat grid.
    static double samplesToMsRoundedUp (std::int32_t sample) noexcept;

    // floor of a sample position computed in double, clamped to the 32-bit
    // range (NaN gives 0).
    static std::int32_t floorToSample (double position) noexcept;

private:
    // Relaxed: each value is read on its own; the rate changes only while
    // audio is being prepared, never in the middle of a render.
    static std::atomic<double> defaultSampleRate;
    static std::atomic<double> samplesPerMs;
    static std::atomic<double> msPerSample;
};

} // namespace vqxfrm
