#pragma once

#include "SpaceAllPassFilter.h"
#include "SpaceCombFilter.h"

#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"
#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Audio/DSP/FloatModule/Parameter/ParameterUser.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"
#include "Source/Common/Tools/Smoother/SmoothFloat.h"

#include <memory>
#include <vector>

namespace vqxfrm
{

// The SPACE network: stereo input scaled and summed to mono, band-limited
// by a second-order low-pass and high-pass, sent through four series
// feedback delay stages tapped before and after the fourth, made stereo by
// subtracting the mono input, then a damped feedback comb per channel
// (197.8 ms left, 314.8 ms right). 22 named parameters set everything.
//
// Threads: the owning effect's audio thread; rate and block-size setters
// allocate (prepare step only).
class SpaceCore : public SamplingRateAndBufferSizeVariable<float, float>, public ParameterUser
{
public:
    enum Index : int
    {
        inputGainIndex = 0,
        monoralGain = 1,
        inputLowPassCutoff = 2,
        inputHighPassCutoff = 3,
        allPassDelay1 = 4,
        allPassForward1 = 8,
        allPassBackward1 = 12,
        combDelayLeft = 16,
        combDelayRight = 17,
        combFeedbackLeft = 18,
        combFeedbackRight = 19,
        combCutoffLeft = 20,
        combCutoffRight = 21,
        numParameters = 22
    };

    SpaceCore (int samplingRate, int blockSize);
    ~SpaceCore() override;

    // Runs the network on a piece of the wet buffer, in place.
    void processEffect (float* left, float* right, int n) noexcept;
    // Takes every parameter over, pending delay changes at once, lines
    // restarted (muted until refilled), filter states cleared, input gain on
    // its target without a ramp.
    void restart() noexcept;
    void setInterpolate (bool on) noexcept;

    float value (int index) const noexcept;
    LinearParameter& parameter (int index) noexcept { return *owned[(size_t) index]; }

    bool onSampleRateChanged (int oldRate) override;
    bool onBufferSizeChanged() override;

private:
    void updateFromParameters() noexcept;

    std::vector<std::unique_ptr<LinearParameter>> owned;
    std::unique_ptr<SpaceAllPassFilter> stages[4];
    std::unique_ptr<SpaceCombFilter> combs[2];
    IirLpf2ndOrder inputLowPass;
    IirHpf2ndOrder inputHighPass;
    SmoothFloat<float> inputGain { 0.6666666f };
    std::vector<float> negated, gains;
};

} // namespace vqxfrm
