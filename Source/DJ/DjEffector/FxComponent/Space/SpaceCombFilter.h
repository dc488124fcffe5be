#pragma once

#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"
#include "Source/DJ/DjEffector/Common/Delay/DelayModule.h"

#include <vector>

namespace vqxfrm
{

// The damped feedback comb of one SPACE channel (up to 1000 ms): u = x +
// feedback x dl, low-passed, written to the line; the output is u.
//
// Threads: as SpaceAllPassFilter.
class SpaceCombFilter : public SamplingRateAndBufferSizeVariable<float, float>
{
public:
    static constexpr float kMaxDelayMs = 1000.0f;

    SpaceCombFilter (int samplingRate, int blockSize);

    void processFilter (float* x, int n) noexcept;
    // Accepted for 0 < hz <= Nyquist: cutoff set, coefficients recomputed,
    // state cleared; anything else is a failed check and changes nothing.
    void setLPFCutoffFrequency (float hz) noexcept;
    float getLPFCutoffFrequency() const noexcept { return damping.cutoff; }

    DelayModule& getDelay() noexcept { return delay; }
    void setInterpolate (bool on) noexcept { delay.setInterpolate (on); }
    void clear() noexcept
    {
        delay.clear();
        damping.clearState();
    }

    bool onSampleRateChanged (int oldRate) override;
    bool onBufferSizeChanged() override;

    float feedback = 0.0f;

private:
    DelayModule delay;
    IirLpf1stOrder damping;
    std::vector<float> delayed;
};

} // namespace vqxfrm
