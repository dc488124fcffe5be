#pragma once

#include "FilterCore.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Common/Tools/Smoother/SmoothShiftInteger.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <memory>

namespace vqxfrm
{

// A filter effect driven by two 0..1 knobs, CUTOFF and RESONANCE: each knob
// becomes a step 0..255 that glides one unit per 0.6666666 ms, and the
// subclass translates the two steps into dry and wet levels, a cutoff and a
// resonance gain for its FilterCore, once per step. Name "FILTER(OLD)".
//
// The creator hands the core over right after construction (setCore), before
// the effect is retuned, activated or processed.
//
// Threads: as EffectBase.
class ColorFxFilterBase : public EffectBase
{
public:
    struct FilterSettings
    {
        float dryLevel = 1.0f;
        float wetLevel = 0.0f;
        float cutoffHz = 20.0f;
        float resonanceGain = 0.0f;
    };

    static constexpr float kStepMs = 0.6666666f;

    ColorFxFilterBase (int samplingRate, int bufferSize);

    // Takes the core and switches off its gain stage and its windows, so that
    // it filters this effect's buffers in place.
    void setCore (std::unique_ptr<FilterCore> newCore);
    FilterCore* getCore() const noexcept { return core.get(); }

    const char* getName() const override { return "FILTER(OLD)"; }
    // Cut at the knob steps, so the levels follow each step in time.
    int process (float* left, float* right, int numFrames) override;

    const FilterSettings& getSettings() const noexcept { return settings; }
    int getCutoffStep() const noexcept { return cutoffStep.getValue(); }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override;
    int onActivate() override;

    virtual void calculateFilterSettings (int cutoffStepValue, int resonanceStepValue, FilterSettings* out) = 0;

    // The single-knob pad filters' law: below step 4 the effect rests (dry,
    // `resting`); steps 4..37 cross-fade from dry to wet; the cutoff is read
    // from a table of 124 values, one per pair of steps; the resonance gain
    // is `resonanceTop` minus `resonanceDepth` times the cube of the
    // RESONANCE knob's distance from its top, faded out (by the 16th power of
    // the distance) towards the top of the cutoff sweep or its bottom.
    struct PadFilterLaw
    {
        const float* cutoffs; // 124 values
        FilterSettings resting;
        float resonanceTop;
        float resonanceDepth;
        bool resonanceFadesAtTop;
    };
    static void applyPadFilterLaw (const PadFilterLaw& law, int cutoffStepValue, int resonanceStepValue,
                                   FilterSettings* out) noexcept;

private:
    void applySteps() noexcept;
    void followKnobs() noexcept;

    EightBitsParameter cutoff { "CUTOFF", "MIN", "MAX", 0, Parameter::realKind };
    EightBitsParameter resonance { "RESONANCE", "MIN", "MAX", 1, Parameter::realKind };
    std::unique_ptr<FilterCore> core;
    SmoothShiftInteger cutoffStep;
    SmoothShiftInteger resonanceStep;
    FilterSettings settings;
};

// Knob value to step: clamped to 0..1, times 255, truncated.
int knobStep (float value) noexcept;

} // namespace vqxfrm
