#include "LoudnessMeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kFromSixteenBit = 3.0517578e-05f;
constexpr std::size_t kInterleaveFrames = 4096;
} // namespace

LoudnessMeter::LoudnessMeter (std::int32_t analysisRate)
{
    // One state measures both: the sample peak is the largest magnitude fed,
    // whatever else the state measures, and a second state would run the
    // K-weighting filter and the 400 ms blocks over the same frames again.
    state = ebur128_init (2, (unsigned long) analysisRate, EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK);
    if (state != nullptr)
    {
        ebur128_set_channel (state, 0, EBUR128_LEFT);
        ebur128_set_channel (state, 1, EBUR128_RIGHT);
    }
    enabled = true;
}

LoudnessMeter::~LoudnessMeter()
{
    if (state != nullptr)
        ebur128_destroy (&state);
}

std::uint32_t LoudnessMeter::chunkStride (std::uint32_t durationSeconds) noexcept
{
    return std::min<std::uint32_t> (durationSeconds / 30, 15) + 1;
}

void LoudnessMeter::feed (std::uint32_t chunkIndex, std::uint32_t durationSeconds, const float* left,
                          const float* right, std::int32_t n)
{
    if (! enabled || state == nullptr || n <= 0)
        return;
    if (chunkIndex % chunkStride (durationSeconds) != 0)
        return;

    for (std::int32_t start = 0; start < n; start += (std::int32_t) kInterleaveFrames)
    {
        const auto frames = std::min<std::size_t> (kInterleaveFrames, (std::size_t) (n - start));
        for (std::size_t i = 0; i < frames; ++i)
        {
            interleaved[2 * i] = left[start + (std::int32_t) i] * kFromSixteenBit;
            interleaved[2 * i + 1] = right[start + (std::int32_t) i] * kFromSixteenBit;
        }
        ebur128_add_frames_float (state, interleaved, frames);
    }
    ++chunksFed;
}

LoudnessMeter::Levels LoudnessMeter::results()
{
    Levels levels;
    if (chunksFed == 0 || state == nullptr)
        return levels;

    double largest = 0.0;
    for (unsigned int channel = 0; channel < 2; ++channel)
    {
        double value = 0.0;
        if (ebur128_sample_peak (state, channel, &value) == EBUR128_SUCCESS)
            largest = std::max (largest, value);
    }
    peakValue = largest;
    levels.peak = (float) peakValue;

    double measured = -HUGE_VAL;
    if (ebur128_loudness_global (state, &measured) != EBUR128_SUCCESS)
        measured = -HUGE_VAL;
    loudness = measured;
    // Silence has no loudness (-inf): it gets no gain rather than an
    // infinite one.
    if (std::isfinite (loudness))
        levels.gain = (float) std::pow (10.0, -0.05 * loudness - 0.5);
    return levels;
}
