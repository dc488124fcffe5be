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
    loudnessState = ebur128_init (2, (unsigned long) analysisRate, EBUR128_MODE_I);
    peakState = ebur128_init (2, (unsigned long) analysisRate, EBUR128_MODE_SAMPLE_PEAK);
    for (auto* state : { loudnessState, peakState })
        if (state != nullptr)
        {
            ebur128_set_channel (state, 0, EBUR128_LEFT);
            ebur128_set_channel (state, 1, EBUR128_RIGHT);
        }
    enabled = true;
}

LoudnessMeter::~LoudnessMeter()
{
    if (loudnessState != nullptr)
        ebur128_destroy (&loudnessState);
    if (peakState != nullptr)
        ebur128_destroy (&peakState);
}

std::uint32_t LoudnessMeter::chunkStride (std::uint32_t durationSeconds) noexcept
{
    return std::min<std::uint32_t> (durationSeconds / 30, 15) + 1;
}

void LoudnessMeter::feed (std::uint32_t chunkIndex, std::uint32_t durationSeconds, const float* left,
                          const float* right, std::int32_t n)
{
    if (! enabled || (loudnessState == nullptr && peakState == nullptr) || n <= 0)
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
        if (loudnessState != nullptr)
            ebur128_add_frames_float (loudnessState, interleaved, frames);
        if (peakState != nullptr)
            ebur128_add_frames_float (peakState, interleaved, frames);
    }
    ++chunksFed;
}

LoudnessMeter::Levels LoudnessMeter::results()
{
    Levels levels;
    if (chunksFed == 0)
        return levels;

    if (peakState != nullptr)
    {
        double largest = 0.0;
        for (unsigned int channel = 0; channel < 2; ++channel)
        {
            double value = 0.0;
            if (ebur128_sample_peak (peakState, channel, &value) == EBUR128_SUCCESS)
                largest = std::max (largest, value);
        }
        peakValue = largest;
        levels.peak = (float) peakValue;
    }

    if (loudnessState != nullptr)
    {
        double measured = -HUGE_VAL;
        if (ebur128_loudness_global (loudnessState, &measured) != EBUR128_SUCCESS)
            measured = -HUGE_VAL;
        loudness = measured;
        // Silence has no loudness (-inf): it gets no gain rather than an
        // infinite one.
        if (std::isfinite (loudness))
            levels.gain = (float) std::pow (10.0, -0.05 * loudness - 0.5);
    }
    else
    {
        levels.peak = 0.0f;
    }
    return levels;
}
