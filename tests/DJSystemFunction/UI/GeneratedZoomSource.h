#pragma once

// Source columns made up from their index, in place of a track's column
// worker: ramps (every channel s, minimum -s) or a scrambled pattern.

#include "Source/DJSystemFunction/UI/djplay_ZoomColumnSource.h"

#include <algorithm>
#include <cstdint>

namespace bridgetest
{

class GeneratedZoomSource : public djplay::ZoomColumnSource
{
public:
    enum class Pattern { ramp, scrambled };

    explicit GeneratedZoomSource (int totalColumns, Pattern patternIn = Pattern::ramp, int rate = 44100)
        : total (totalColumns), pattern (patternIn), sampleRate (rate)
    {
    }

    // The value of channel `channel` (0 maximum, 1 minimum, 2 one-colour,
    // 3 low, 4 mid, 5 high) at source column `s` of the track.
    float value (int channel, int s) const
    {
        const auto v = pattern == Pattern::ramp ? (float) s
                                                : (float) (((std::uint32_t) s * 2654435761u >> 7) % (997u + 13u * (unsigned) channel));
        return channel == 1 ? -v : v;
    }

    int readColumns (int first, float* const* outputs, int count, bool) override
    {
        if (! ready)
            return -1;
        int delivered = 0;
        for (int i = 0; i < count; ++i)
        {
            const int s = first + i;
            const bool inside = s >= 0 && s < total;
            delivered += inside ? 1 : 0;
            for (int channel = 0; channel < 6; ++channel)
                outputs[channel][i] = inside ? value (channel, s) : 0.0f;
        }
        return delivered;
    }
    int getTotalColumns() const override { return total; }
    int getSampleRate() const override { return sampleRate; }
    std::int64_t getLengthInFrames() const override { return (std::int64_t) total * sampleRate / 1000; }

    bool ready = true;

private:
    const int total;
    const Pattern pattern;
    const int sampleRate;
};

} // namespace bridgetest
