#pragma once

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/DJ/DjEffector/EffectBase.h"

namespace vqxfrm
{

// Sample and hold: takes one input frame and repeats it for "HOLD TIME msec"
// (parameter 0, 0..10 ms, fractional frames accumulate), so that on average
// one frame in 1 + hold frames is taken. A hold of 0 passes every frame.
//
// Threads: as EffectBase.
class CrushCore : public FxCore
{
public:
    CrushCore (int samplingRate, int bufferSize);

    float getHoldSamples() const noexcept { return holdSamples; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int) override { return 0; }
    int processCore (float* left, float* right, int numFrames) override;
    int onActivate() override;

private:
    LinearParameter holdTime { "HOLD TIME msec", "Min", "Max", 0, Parameter::realKind };
    float latchedHoldMs = 0.0f;
    float holdSamples = 0.0f;
    float phase = 0.0f;
    float heldLeft = 0.0f, heldRight = 0.0f;
};

} // namespace vqxfrm
