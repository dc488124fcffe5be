#pragma once

#include "ColorFxFilterBase.h"

namespace vqxfrm
{

// The pad layer's high-pass filter: CUTOFF sweeps 61 Hz .. 8951 Hz along a
// table, crossfading from dry over its first 34 steps; RESONANCE brings the
// feedback in with the cube of the knob, faded out near the bottom of the
// sweep. Pair it with a FilterCore of type highPass (see create).
class InstFxHPF : public ColorFxFilterBase
{
public:
    using ColorFxFilterBase::ColorFxFilterBase;

    // The assembled effect: this filter with its high-pass core.
    static std::unique_ptr<InstFxHPF> create (int samplingRate, int bufferSize);

protected:
    void calculateFilterSettings (int cutoffStepValue, int resonanceStepValue, FilterSettings* out) override;
};

} // namespace vqxfrm
