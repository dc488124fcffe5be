#pragma once

#include "ReverbNetwork.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Audio/DSP/FloatModule/Parameter/ParameterUser.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"

namespace vqxfrm
{

// A stereo Schroeder reverberator: input gain, first-order low-pass and
// high-pass, five parallel cross-coupled combs with a damping low-pass in
// each loop, two all-passes in series, output gain. Every number comes from
// two strategies its owner supplies; a size value 1..100 walks one unit per
// step towards its target, every comb delay and gain ramping over one step.
//
// Threads: the owning effect's audio thread for everything (processing,
// hooks, strategy calls); nothing locks.
class ReverbCore : public SamplingRateAndBufferSizeVariable<float, float>, public ParameterUser
{
public:
    static constexpr float kClearTimeMs = 128.625f;
    static constexpr int kNumCombs = ReverbNetwork::kNumCombs;

    using FixedParameters = ReverbNetwork::FixedParameters;
    using CombParameters = ReverbNetwork::CombParameters;

    class ParameterInformation
    {
    public:
        virtual ~ParameterInformation() = default;
        virtual void getCombParameters (int samplingRate, int size, bool fromSizeStep, const CombParameters& current,
                                        CombParameters& out) = 0;
        virtual void getFixedParameters (int samplingRate, FixedParameters& out) = 0;
    };

    class SmoothingTimeCalculator
    {
    public:
        virtual ~SmoothingTimeCalculator() = default;
        virtual float getStepTime (int currentSize, int targetSize, float previousStepTimeMs) = 0;
        virtual float getInitialStepTime (int currentSize, int targetSize) = 0;
    };

    // The standard voicing shared by the beat and colour reverbs.
    static void standardFixedParameters (int samplingRate, FixedParameters& out) noexcept;
    // Input gain and the ten delays (ms) for a size value; gains untouched.
    static void standardCombVoicing (float size, CombParameters& out) noexcept;
    static float standardInputGain (float size) noexcept;
    static float standardDelayScale (float size) noexcept;
    static const float kBaseDelayMs[10];

    ReverbCore (int samplingRate, int blockSize);
    ~ReverbCore() override;

    void setParameterInformation (ParameterInformation* p) noexcept { parameterInformation = p; }
    void setSmoothingTimeCalculator (SmoothingTimeCalculator* s) noexcept { smoothingTimeCalculator = s; }

    // In place.
    void process (float* left, float* right, int numFrames) noexcept;
    void reset() noexcept;
    void updateFixedParameters() noexcept;
    void updateCombParameters (bool fromSizeStep) noexcept;
    void updateStepTime() noexcept;

    bool onSampleRateChanged (int oldRate) override;
    bool onBufferSizeChanged() override;

    LinearParameter& getSizeParameter() noexcept { return sizeParameter; }
    const ReverbCombFilter& getComb (int i) const noexcept { return network.getComb (i); }
    float getInputGain() const noexcept { return inputGain; }
    float getStepTimeMs() const noexcept { return stepTimeMs; }

    int currentSize = 50;
    int targetSize = 50;
    int stepSamples = 0;
    int stepRemaining = 0;
    bool settled = true;

private:
    ParameterInformation* parameterInformation = nullptr;
    SmoothingTimeCalculator* smoothingTimeCalculator = nullptr;
    float inputGain = 0.0f;
    float stepTimeMs = 40.0f;
    LinearParameter sizeParameter { "PITCH PARAMETER", "Min", "Max", 0, Parameter::realKind };
    ReverbNetwork network;
    CombParameters combState {};
};

} // namespace vqxfrm
