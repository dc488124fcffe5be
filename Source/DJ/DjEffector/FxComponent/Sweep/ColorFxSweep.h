#pragma once

#include "Source/Audio/DSP/FloatModule/Filter/BiquadSection.h"
#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Common/Tools/Smoother/SmoothShiftInteger.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <vector>

namespace vqxfrm
{

// "SWEEP": a second-order low-pass and high-pass around a centre frequency
// (Parameter: 60 Hz .. 20 kHz). Color left of centre runs them in parallel,
// a band-reject that widens from a notch to 60 Hz .. 20 kHz; right of centre
// in series, a band-pass that narrows around the centre. The dry signal
// crossfades to the filtered one over the first 31 or so steps off centre.
//
// Threads: as EffectBase.
class ColorFxSweep : public EffectBase
{
public:
    static constexpr float kStepMs = 0.66666597f;
    static constexpr float kLevelRampMs = 0.66666f;

    ColorFxSweep (int samplingRate, int bufferSize);

    const char* getName() const override { return "SWEEP"; }
    // Cut at the colour steps, so the levels follow each step in time.
    int process (float* left, float* right, int numFrames) override;

    // Dry and wet levels of a colour step.
    static void levelsOf (int colorStep, float& dry, float& wet) noexcept;

    struct Design
    {
        double omegaHigh, omegaLow, dampingHigh, dampingLow;
    };
    // The two sections' corners (rad/s) and dampings for a colour step and a
    // param step.
    static Design designOf (int colorStep, int paramStep) noexcept;

    bool isParallel() const noexcept { return parallel; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override;
    int onActivate() override;

private:
    void updateCoefficients() noexcept;
    void filter (float* left, float* right, int offset, int n) noexcept;
    void clearSections() noexcept;

    LinearParameter color { "Color", "LOW", "HI", 0, Parameter::realKind };
    LinearParameter parameter { "Parameter", "Min", "Max", 1, Parameter::realKind };
    SmoothShiftInteger colorStep;
    int appliedColorStep = 127;
    int paramStep = 0;
    bool parallel = false;
    BiquadSection highPass, lowPass;
    std::vector<float> copyALeft, copyARight, copyBLeft, copyBRight;
};

} // namespace vqxfrm
