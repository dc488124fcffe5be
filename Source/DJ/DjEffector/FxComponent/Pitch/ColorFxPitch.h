#pragma once

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Audio/DSP/FloatModule/PitchShifter/PitchShifter.h"
#include "Source/Common/Tools/Smoother/SmoothShiftInteger.h"
#include "Source/DJ/DjEffector/EffectBase.h"

namespace vqxfrm
{

// "PITCH", the knob pitch shifter of the colour and pad layers. Color left
// of the centre band lowers the pitch, right of it raises it, the speed
// changing linearly with the knob position; Parameter sets how far the ends
// reach (2 semitones at 0, an octave at the centre, two octaves at 1). The
// centre band (steps 124..131) passes the input dry.
//
// Both knobs move one step of 0..255 every 14 samples; the shift is
// recomputed at each step, never per sample.
//
// Threads: as EffectBase.
class ColorFxPitch : public EffectBase
{
public:
    static constexpr float kStepMs = 0.33333334f;

    ColorFxPitch (int samplingRate, int bufferSize);

    const char* getName() const override { return "PITCH"; }
    // Cut at the colour steps, so that the dry / wet switch at the centre
    // band lands on the step that crosses it.
    int process (float* left, float* right, int numFrames) override;

    // A knob value 0..1 as its step 0..255.
    static int stepOf (float value) noexcept
    {
        if (! (value > 0.0f))
            return 0;
        return (int) ((value < 1.0f ? value : 1.0f) * 255.0f);
    }
    // The range in semitones of a Parameter step (2 .. 24).
    static float rangeOf (int paramStep) noexcept;
    // The pitch amount (playback speed - 1) of a Color step at a range, or
    // `held` inside 125..130, where the amount keeps its value.
    static float amountOf (int colorStep, float semitones, float held) noexcept;

    float getPitchAmount() const noexcept { return shifter.targetSpeed; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override;

private:
    void setTargets() noexcept;

    LinearParameter color { "Color", "LOW", "HI", 0, Parameter::realKind };
    LinearParameter parameter { "Parameter", "Min", "Max", 1, Parameter::realKind };
    // 14 samples a step at any rate.
    SmoothShiftInteger colorStep { 0, 255, kStepMs, 44100.0f };
    SmoothShiftInteger paramStep { 0, 255, kStepMs, 44100.0f };
    PitchShifter shifter;
};

} // namespace vqxfrm
