#pragma once

#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"
#include "Source/Common/Tools/Smoother/SmoothFloat.h"
#include "Source/DJ/DjEffector/Common/Delay/DelayModule.h"

#include <vector>

namespace vqxfrm
{

// The damped feedback comb of one SPACE channel (up to 1000 ms): u = x +
// feedback x dl, low-passed, written to the line; the output is u. A new
// feedback glides in over 3.3 ms (a jump would step the ringing line), and a
// new damping cut-off keeps the filter's state.
//
// Threads: as SpaceAllPassFilter.
class SpaceCombFilter : public SamplingRateAndBufferSizeVariable<float, float>
{
public:
    static constexpr float kMaxDelayMs = 1000.0f;

    SpaceCombFilter (int samplingRate, int blockSize);

    void processFilter (float* x, int n) noexcept;
    // Accepted for 0 < hz <= Nyquist: cutoff set, coefficients recomputed;
    // anything else is a failed check and changes nothing.
    void setLPFCutoffFrequency (float hz) noexcept;
    float getLPFCutoffFrequency() const noexcept { return damping.cutoff; }

    DelayModule& getDelay() noexcept { return delay; }
    void setInterpolate (bool on) noexcept { delay.setInterpolate (on); }
    void clear() noexcept
    {
        delay.clear();
        damping.clearState();
        appliedFeedback.setTarget (feedback);
        appliedFeedback.setValue (feedback);
    }

    bool onSampleRateChanged (int oldRate) override;
    bool onBufferSizeChanged() override;

    // The target; the line runs on appliedFeedback.
    float feedback = 0.0f;

private:
    DelayModule delay;
    IirLpf1stOrder damping;
    SmoothFloat<float> appliedFeedback;
    std::vector<float> delayed, feedbacks;
};

} // namespace vqxfrm
