#pragma once

#include "MultiTapDelayCore.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/DJ/DjEffector/EffectBase.h"

namespace vqxfrm
{

// "MULTI TAP DELAY" of the pad and multi layers: the taps at a quarter, a
// half and three quarters of the delay always sound; LEVEL / DEPTH brings
// the wet in over its lower half and the odd eighths in over its upper
// half. The delay is "DELAY TIME(ms)", set by the layers from the beat
// length. Turning off cuts the pending repeats.
//
// Threads: as EffectBase.
class GroupMultiTapDelay : public EffectBase
{
public:
    enum Index : int
    {
        levelDepth = 0,
        delayTime = 1
    };

    GroupMultiTapDelay (int samplingRate, int bufferSize);

    const char* getName() const override { return "MULTI TAP DELAY"; }

    const MultiTapDelayCore& getCore() const noexcept { return core; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override;
    int onActivate() override;

private:
    float level() const noexcept;

    MultiTapDelayCore core;
    LinearParameter levelParameter { "LEVEL/DEPTH", "MIN", "MAX", levelDepth, Parameter::realKind };
    LinearParameter delayParameter { "DELAY TIME(ms)", "1ms", "4000ms", delayTime, Parameter::integerKind };
};

} // namespace vqxfrm
