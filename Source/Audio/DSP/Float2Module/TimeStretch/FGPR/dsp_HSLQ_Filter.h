#pragma once

#include "Source/Common/SIMD/Float2.h"

#include <array>
#include <cstddef>

namespace dsp
{

// The crossover of the band-split stretchers: one 112-tap linear-phase
// low-pass at the full rate of 44,100 Hz (-6 dB near 1.8 kHz, stopband from
// about 2.7 kHz at -79 dB), used as is by the decimator and times 8 by the two
// interpolators. Its group delay is 55.5 frames.
struct HSLQ_Filter
{
    static constexpr int kTaps = 112;
    static constexpr int kFactor = 8;               // full rate / low-band rate
    static constexpr int kTapsPerPhase = kTaps / kFactor;

    // The prototype, DC gain 1. Computed once (thread-safe static) on first use.
    static const std::array<float, kTaps>& prototype();
};

// The 8x polyphase interpolator shared by HSLQ_Hi and HSLQ_Os: every low-band
// frame becomes 8 full-rate frames, filtered by the prototype x 8.
// Output frame 8k + p = sum over j of 8 h[p + 8j] x low[k - j].
class HSLQ_Interpolator
{
public:
    HSLQ_Interpolator();

    void reset() noexcept;

    // Interpolates lowCount low-band frames into 8 x lowCount full-rate frames.
    void run (const vqxfrm::Float2* low, int lowCount, vqxfrm::Float2* out) noexcept;

private:
    int historyIndex = HSLQ_Filter::kTapsPerPhase - 1;
    std::array<float, HSLQ_Filter::kTapsPerPhase> historyLeft {}, historyRight {};
    std::array<float, HSLQ_Filter::kTaps> coefficients {};
};

} // namespace dsp
