#pragma once

#include "Source/Common/Tools/Smoother/SmoothShiftInteger.h"
#include "Source/DJ/DjEffector/EffectBase.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/Core/TapeEchoCore.h"

namespace vqxfrm
{

// "JET": COLOR sweeps a very short feedback delay (a comb filter) from
// 20 ms on the left to 0.17 ms on the right, with a bypass band 124..131 in
// the middle; PARAM scales the feedback. No DSP of its own: a tape echo core
// in tape mode does the work, the knobs walk through 14-sample step
// smoothers and each step is re-mapped (a jump of PARAM's feedback would
// step the comb's output).
//
// The parameter list reads COLOR, PARAM, COLOR, PARAM (indices 2 and 3 are
// the same knobs as 0 and 1).
//
// Threads: as EffectBase.
class ColorFxJetPVW : public ColorFx
{
public:
    static constexpr float kStepMs = 0.33333334f;

    struct Mapping
    {
        float dry = 1.0f, wet = 0.0f, delayMs = 2.6666667f, feedback = 0.6f, smoothingMs = 0.29166666f;
    };

    ColorFxJetPVW (int samplingRate, int bufferSize);
    ~ColorFxJetPVW() override;

    const char* getName() const override { return "JET"; }

    // The mapping of a knob step and a PARAM step (0..255 each).
    static Mapping mappingOf (int knobStep, int paramStep) noexcept;

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override
    {
        dryLevel = mapping.dry;
        wetLevel = mapping.wet;
    }
    int onActivate() override;
    int onDeactivate() override;
    int onTurnOn (float offsetMs) override;
    int onTurnOff() override;

private:
    void updateCoreParameters() noexcept;
    int knobPosition (const LinearParameter& p) const noexcept;

    Mapping mapping;
    SmoothShiftInteger knob;
    SmoothShiftInteger paramKnob;
    TapeEchoCore core;
};

} // namespace vqxfrm
