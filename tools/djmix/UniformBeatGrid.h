#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/IBeatGrid.h"

namespace vqxfrm
{

// A beat grid of one steady tempo from a first beat, four beats to the bar,
// as the analysis supplies for a track of constant tempo.
//
// Threads: any; immutable once built.
class UniformBeatGrid : public IBeatGrid
{
public:
    UniformBeatGrid (double bpmIn, double firstBeatMsIn, int beats) noexcept
        : bpm (bpmIn), firstBeatMs (firstBeatMsIn), count (beats < 0 ? 0 : beats)
    {
    }

    int getNumBeats (int* completePercent) const override
    {
        if (completePercent != nullptr)
            *completePercent = 100;
        return count;
    }

    int getCompletePercent() const override { return 100; }

    int getBeats (int first, FormattedBeat* destination, int maximum) const override
    {
        int written = 0;
        for (int i = first < 0 ? 0 : first; i < count && written < maximum; ++i, ++written)
            destination[written] = { static_cast<float> (bpm), static_cast<std::uint16_t> (i / 4),
                                     static_cast<std::uint8_t> (i % 4), firstBeatMs + i * 60000.0 / bpm };
        return written;
    }

    // The beats of a track `lengthMs` long.
    static int beatsIn (double lengthMs, double bpm, double firstBeatMs) noexcept
    {
        if (bpm <= 0.0 || lengthMs <= firstBeatMs)
            return 0;
        return static_cast<int> ((lengthMs - firstBeatMs) * bpm / 60000.0) + 1;
    }

private:
    const double bpm;
    const double firstBeatMs;
    const int count;
};

} // namespace vqxfrm
