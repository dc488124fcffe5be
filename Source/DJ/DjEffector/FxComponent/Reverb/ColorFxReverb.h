#pragma once

#include "NewReverbCore.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Common/Tools/Smoother/GainRamp.h"
#include "Source/Common/Tools/Smoother/SmoothShiftInteger.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <vector>

namespace vqxfrm
{

// The colour layer's reverb: COLOR left of centre is a room of 38 with a
// reverb time from 530 ms to 4000 ms at the left end, right of centre a room
// of 100 with 540 ms to 5090 ms; the centre band closes the reverb's input
// and lets the tail decay. The reverb is added on top of the unchanged
// input. Reverb times here are e^-3 (-26 dB) times.
//
// Its name stays the effect base's "EFFECT BASE" (the layers do not look
// for it by name).
//
// Threads: processing and hooks on the audio thread; the layer writes the
// knobs from the message thread (one word each, no lock).
class ColorFxReverb : public EffectBase, public NewReverbCore::Listener
{
public:
    static constexpr float kStepMs = 0.66666666f;
    static constexpr float kWetInputRampMs = 3.3f;

    ColorFxReverb (int samplingRate, int bufferSize);
    ~ColorFxReverb() override;

    void onPitchChanged (int current, int target, float stepTimeMs) override;
    void onReverbTimeChanged (float current, float target, float stepTimeMs) override;
    void onRoomSizeChanged (float current, float target, float stepTimeMs) override;
    void fillFixedParameters() override;

    const NewReverbCore& getCore() const noexcept { return core; }
    int getColorStep() const noexcept { return colorSteps.getValue(); }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override
    {
        dryLevel = 0.0f;
        wetLevel = 1.0f;
    }
    int onActivate() override;

private:
    void applyColour() noexcept;
    int knobStep() const noexcept;

    EightBitsParameter colorKnob { "COLOR KNOB", "MIN", "MAX", 0, Parameter::realKind };
    EightBitsParameter paramKnob { "PARAM KNOB", "MIN", "MAX", 1, Parameter::realKind };
    SmoothShiftInteger colorSteps;
    GainRamp wetInputGain { kWetInputRampMs };
    std::vector<float> dryLeft, dryRight;
    NewReverbCore core;
};

} // namespace vqxfrm
