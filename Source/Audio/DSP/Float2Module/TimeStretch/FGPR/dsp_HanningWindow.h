#pragma once

#include <array>
#include <cstddef>

namespace dsp
{

class FftBuffer;

// The analysis and synthesis windows of the phase vocoder (frame 256,
// synthesis hop 64): a periodic Hann window for analysis and the same window
// divided by its squared sum at the hop (1.5) for synthesis, so analysis x
// synthesis over four overlapping frames sums to 1.
class HanningWindow
{
public:
    static constexpr int kFrameSize = 256;
    static constexpr int kHop = 64;

    HanningWindow();

    float analysis (int i) const noexcept { return analysisWindow[(std::size_t) i]; }
    float synthesis (int i) const noexcept { return synthesisWindow[(std::size_t) i]; }

    // Cuts `length` frames of one channel of the input ring, starting
    // `distance` frames before the buffer's write index, windowed, into `re`
    // with `im` cleared. A length above 256 fails the check and writes nothing.
    void executeInputData (const FftBuffer& buffer, int channel, int distance, int length, float* re,
                           float* im) const noexcept;

private:
    std::array<float, kFrameSize> analysisWindow {}, synthesisWindow {};
};

} // namespace dsp
