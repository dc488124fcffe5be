/*
 * Keeps one sample rate and two factors derived from it, so a conversion costs one atomic load and
 * one multiplication. Results that become sample indices pass through floorToSample, which bounds
 * them before the cast to 32 bits.
 */
#include "UnitOfTime.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <cmath>
#include <limits>

namespace vqxfrm
{

std::atomic<double> UnitOfTime::defaultSampleRate { kInitialSampleRate };
std::atomic<double> UnitOfTime::samplesPerMs { kInitialSampleRate * 0.001 };
std::atomic<double> UnitOfTime::msPerSample { 1000.0 / kInitialSampleRate };

void UnitOfTime::setDefaultSampleRate (double rate) noexcept
{
    if (rate == getDefaultSampleRate())
        return;

    // Written as a negated comparison so that NaN is refused along with zero and negative rates.
    if (! (rate > 0.0))
    {
        VQX_CHECK_FAILED ("setDefaultSampleRate");
        return;
    }

    defaultSampleRate.store (rate, std::memory_order_relaxed);
    samplesPerMs.store (rate * 0.001, std::memory_order_relaxed);
    msPerSample.store (1000.0 / rate, std::memory_order_relaxed);
}

std::int32_t UnitOfTime::floorToSample (double position) noexcept
{
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();

    const double floored = std::floor (position);
    // NaN would fail both comparisons below and reach the cast, which is undefined for NaN and for
    // out-of-range values.
    if (std::isnan (floored))
        return 0;
    if (floored <= lowest)
        return std::numeric_limits<std::int32_t>::min();
    if (floored >= highest)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t> (floored);
}

std::int32_t UnitOfTime::msToSamples (double ms) noexcept
{
    return floorToSample (getSamplesPerMs() * ms);
}

double UnitOfTime::samplesToMsRoundedUp (std::int32_t sample) noexcept
{
    // At 44100 Hz sample 1 lies at about 0.023 ms and gives 1.
    return std::ceil (getMsPerSample() * sample);
}

} // namespace vqxfrm
