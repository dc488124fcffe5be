#pragma once

#include "AbstractPitchEchoCore.h"

#include "Source/Audio/DSP/FloatModule/PitchShifter/PitchShifter.h"
#include "Source/Common/Tools/Smoother/SmoothFloat.h"
#include "Source/DJ/DjEffector/Common/Delay/DelayModule.h"

namespace vqxfrm
{

// A forward feedback delay whose delayed signal is pitch-shifted on every
// pass: each repeat is shifted once more than the one before, so the echo
// climbs (or falls) step by step as it decays. The output is the delayed,
// shifted signal only.
class PitchEchoCore : public AbstractPitchEchoCore
{
public:
    PitchEchoCore (int sampleRate, int blockSize);

    void reset() override;
    void processEffect (float* left, float* right, int count) override;

    bool onSampleRateChanged (int oldRate) override;
    bool onBufferSizeChanged() override;

    // The pitch shifter's amount for a step: -100 gives -0.5, 0 gives 0,
    // 100 gives 1.0 (an octave up); a fraction is truncated first.
    static float pitchAmountOf (float step) noexcept;

    const PitchShifter& getPitchShifter() const noexcept { return shifter; }

private:
    static constexpr int kWorkChannels = 5;

    void updateParameters() noexcept;

    DelayModule lineLeft, lineRight;
    SmoothFloat<float> feedbackSmoother { kFadeMs };
    PitchShifter shifter;
};

} // namespace vqxfrm
