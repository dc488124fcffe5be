#pragma once

#include "GeneratedTrack.h"

#include "Source/waveform/data/ColorWC.h"
#include "Source/waveform/data/WaveFileReader.h"

#include <array>
#include <memory>
#include <vector>

namespace wavetest
{

// Six channel arrays of `count` columns and the pointer table the column
// producers take.
struct Columns
{
    explicit Columns (int count)
    {
        for (int ch = 0; ch < waveform::kNumWaveChannels; ++ch)
        {
            values[(std::size_t) ch].assign ((std::size_t) count, -1.0f);
            pointers[(std::size_t) ch] = values[(std::size_t) ch].data();
        }
    }
    float* const* outputs() noexcept { return pointers.data(); }
    float at (int channel, int column) const { return values[(std::size_t) channel][(std::size_t) column]; }

    std::array<std::vector<float>, waveform::kNumWaveChannels> values;
    std::array<float*, waveform::kNumWaveChannels> pointers {};
};

// A converter over a generated track, in a colour mode.
struct GeneratedConverter
{
    GeneratedConverter (int rate, std::uint32_t frames, FrameFunction frame, int colourMode = 1)
        : reader ("generated", new GeneratedReader (rate, frames, std::move (frame)))
    {
        converter.init (&reader, waveform::kColumnRate, colourMode);
    }

    // Columns first .. first + count - 1 in one request.
    Columns columns (std::int64_t first, int count)
    {
        Columns c (count);
        converter.produceColumns (first, c.outputs(), count);
        return c;
    }

    waveform::WaveFileReader reader;
    waveform::WaveConverter converter;
};

} // namespace wavetest
