#pragma once

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Audio/DSP/FloatModule/Parameter/ParameterUser.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"

namespace vqxfrm
{

// Base of the pitch echo core: a stereo engine that turns a block into its
// wet signal only, with three parameters set by its owning effect: "dt"
// (delay in ms, 1 .. 4000, both channels), "fb" (feedback, 0 .. 1) and
// "pi" (pitch step per pass, -100 .. 100).
//
// Threads: the owning effect's audio thread (and its prepare step for the
// rate and block-size hooks).
class AbstractPitchEchoCore : public SamplingRateAndBufferSizeVariable<float, float>, public ParameterUser
{
public:
    static constexpr float kMinimumDelayMs = 1.0f;
    static constexpr float kMaximumDelayMs = 4000.0f;
    static constexpr float kFadeMs = 3.333333f;

    enum Index : int
    {
        delayTime = 0,
        feedbackGain = 1,
        pitchStep = 2
    };

    AbstractPitchEchoCore (int sampleRate, int blockSize);
    ~AbstractPitchEchoCore() override = default;

    virtual void reset() = 0;
    virtual void processEffect (float* left, float* right, int count) = 0;
    virtual void requestRestart (bool, bool) {}
    virtual void setSegmentSync (bool, bool) {}

protected:
    float value (int index) const noexcept;

    LinearParameter delay, feedback, pitch;
};

} // namespace vqxfrm
