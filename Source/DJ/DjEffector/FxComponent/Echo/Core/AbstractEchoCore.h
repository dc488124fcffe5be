#pragma once

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Audio/DSP/FloatModule/Parameter/ParameterUser.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"

namespace vqxfrm
{

// Base of the forward and reverse echo cores: a stereo signal engine that
// turns a block into its wet signal only, with four parameters set by its
// owning effect: "DelayTimeLch", "DelayTimeRch" (ms, minimum .. 4000),
// "FeedbackGainLch", "FeedbackGainRch" (0 .. 1).
//
// Threads: the owning effect's audio thread (and its prepare step for the
// rate and block-size hooks).
class AbstractEchoCore : public SamplingRateAndBufferSizeVariable<float, float>, public ParameterUser
{
public:
    static constexpr float kMaximumDelayMs = 4000.0f;
    static constexpr float kFadeMs = 3.333333f;

    enum Index : int
    {
        delayTimeLeft = 0,
        delayTimeRight = 1,
        feedbackGainLeft = 2,
        feedbackGainRight = 3
    };

    AbstractEchoCore (int sampleRate, int blockSize, float minimumDelayMs);
    ~AbstractEchoCore() override = default;

    virtual void reset() = 0;
    virtual void processEffect (float* left, float* right, int count) = 0;
    virtual void requestRestart (bool, bool) {}
    virtual void setSegmentSync (bool, bool) {}

    float getMinimumDelayMs() const noexcept { return minimumDelayMs; }

protected:
    float value (int index) const noexcept;

    const float minimumDelayMs;
    LinearParameter delayLeft, delayRight, feedbackLeft, feedbackRight;
};

} // namespace vqxfrm
