#pragma once

#include "dsp_HSLQ_Filter.h"

#include <array>
#include <cstddef>

namespace dsp
{

// Leaves the high band: interpolates the low band back to the full rate and
// subtracts it from the delayed input. With no extra delay, high-band frame i
// stands for input frame i - 8 (the delay ring starts 8 frames behind). Low-band
// frame k stands for input time 8k - 0.5 and the interpolator adds its delay of
// 55.5 frames, so interpolated frame j stands for input frame j - 56: skipping
// the first 48 interpolated frames aligns the two.
// An extra delay d (set by the owner at a restart) advances the ring's read
// side by d and skips d more interpolated frames, so the high band then starts
// d frames later in the input.
//
// Worker thread of the owning stretcher only.
class HSLQ_Hi
{
public:
    static constexpr int kMaxInput = 32868;
    static constexpr int kMaxLowInput = 512;
    static constexpr int kRingSize = 8192;
    static constexpr int kRingStartLag = 8;
    static constexpr int kAlignmentSkip = 48;

    HSLQ_Hi() { reset (0); }

    // Back to the initial state with an extra delay of `extraDelay` frames.
    void reset (int extraDelay) noexcept;

    // Appends n full-rate frames from `buffer`, interpolates m low-band
    // frames, and writes into `buffer` the high-band frames that are complete.
    void operate (int m, const vqxfrm::Float2* low, int n, vqxfrm::Float2* buffer, int& highCount) noexcept;

private:
    HSLQ_Interpolator interpolator;
    std::array<vqxfrm::Float2, kMaxLowInput * HSLQ_Filter::kFactor> interpolated {};
    std::array<vqxfrm::Float2, kRingSize> ring {};
    int readIndex = 0, writeIndex = kRingStartLag;
    int skip = kAlignmentSkip, countdown = 0;
};

} // namespace dsp
