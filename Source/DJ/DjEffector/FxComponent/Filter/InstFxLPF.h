#pragma once

#include "ColorFxFilterBase.h"

namespace vqxfrm
{

// The pad layer's low-pass filter: CUTOFF sweeps 12 kHz .. 93 Hz along a
// table, crossfading from dry over its first 34 steps; RESONANCE brings the
// feedback in with the cube of the knob, faded out near the top of the
// sweep. Pair it with a FilterCore of type lowPass (see create).
class InstFxLPF : public ColorFxFilterBase
{
public:
    using ColorFxFilterBase::ColorFxFilterBase;

    // The assembled effect: this filter with its low-pass core.
    static std::unique_ptr<InstFxLPF> create (int samplingRate, int bufferSize);

protected:
    void calculateFilterSettings (int cutoffStepValue, int resonanceStepValue, FilterSettings* out) override;
};

} // namespace vqxfrm
