#pragma once

#include "CrushCore.h"

#include "Source/Common/Tools/Smoother/SmoothShiftInteger.h"
#include "Source/DJ/DjEffector/EffectBase.h"
#include "Source/DJ/DjEffector/FxComponent/Filter/ColorFxFilterBase.h"

#include <cstdint>
#include <memory>

namespace vqxfrm
{

// "CRUSH": COLOR has a dead centre; either side lowers the effective sample
// rate (sample and hold, at most 0.5 ms), the right side also brings in a
// high-pass that climbs with the knob. PARAM sets how far the rate can drop
// and, above step 144, masks away the low mantissa bits of every sample.
//
// Threads: as EffectBase.
class ColorFxCrush : public ColorFx
{
public:
    // The crush's high-pass: 20 Hz .. 4129 Hz over the high-pass knob, wet
    // path faded in over its first 126 steps.
    class IfxHPF : public ColorFxFilterBase
    {
    public:
        using ColorFxFilterBase::ColorFxFilterBase;

    protected:
        void calculateFilterSettings (int cutoffStepValue, int resonanceStepValue, FilterSettings* out) override;
    };

    struct KnobSettings
    {
        float holdMs;
        float hpfKnob;
    };

    static constexpr float kStepMs = 0.33333334f;

    ColorFxCrush (int samplingRate, int bufferSize);

    const char* getName() const override { return "CRUSH"; }
    // Cut at the knob steps, so the levels follow each step in time.
    int process (float* left, float* right, int numFrames) override;

    // The knob translation of a colour step and a param step (0..255).
    static KnobSettings translate (int colorStep, int paramStep) noexcept;

    // The mask ANDed into every sample's bits for the previous block's hold
    // time and the PARAM step: from step 145, with a hold above its
    // shortest, it keeps sign, exponent and fewer and fewer mantissa bits.
    static std::uint32_t bitMask (float holdMs, int paramStep) noexcept;

    const CrushCore& getCore() const noexcept { return core; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override;
    int onActivate() override;
    int onDeactivate() override;
    int onTurnOn (float offsetMs) override;
    int onTurnOff() override;

private:
    float colorValue() const noexcept;
    float paramValue() const noexcept;

    CrushCore core;
    IfxHPF hpf;
    SmoothShiftInteger colorStep;
    SmoothShiftInteger paramStep;
};

} // namespace vqxfrm
