#pragma once

#include "BiquadSection.h"

#include "Source/Common/Tools/Smoother/GainRamp.h"

#include <array>
#include <vector>

namespace vqxfrm
{

// Splits a stereo block into low, mid and high bands (fourth-order
// Butterworth edges at 284 Hz and 4649 Hz) and recombines them into two
// outputs with separately ramped band gains: `effectOutput` feeds an effect,
// `bypassOutput` carries the bands that bypass it. The input is not changed.
//
// Threads: the owning effect's audio thread; prepare and setSampleRate from
// its prepare step.
class FxBandSplitter
{
public:
    FxBandSplitter();

    // Sizes the buffers for blocks of up to blockSize samples (allocates).
    void prepare (int blockSize);
    // Clears every section and designs them for the rate; a rate below 1
    // leaves the sections silent. Re-times the six ramps.
    void setSampleRate (int rate);
    // n must not exceed the prepared block size.
    void process (const float* left, const float* right, int n) noexcept;

    bool outputReady = false;
    std::array<std::vector<float>, 2> effectOutput;
    std::array<std::vector<float>, 2> bypassOutput;
    GainRamp effectHigh { 3.3f }, effectMid { 3.3f }, effectLow { 3.3f };
    GainRamp bypassHigh { 3.3f }, bypassMid { 3.3f }, bypassLow { 3.3f };

private:
    // 0, 1: high-pass 4649 (high band); 2, 3: high-pass 284 and 4, 5:
    // low-pass 4649 (mid band); 6, 7: low-pass 284 (low band).
    std::array<BiquadSection, 8> sections;
    std::array<std::vector<float>, 6> bands;
    std::array<std::vector<float>, 6> gains;
    int capacity = 0;
};

} // namespace vqxfrm
