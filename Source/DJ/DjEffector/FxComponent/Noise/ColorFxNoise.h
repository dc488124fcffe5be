#pragma once

#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"
#include "Source/Audio/DSP/FloatModule/OSC/Oscilator.h"
#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Common/Tools/Smoother/SmoothShiftInteger.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <vector>

namespace vqxfrm
{

// "NOISE": band-passed white noise added to the signal. Color has a silent
// centre; turned left the band moves down from 0.45 x rate to about 133 Hz
// and gets louder, turned right it moves up from about 139 Hz to
// 0.45 x rate. Parameter scales the level. The level follows the knobs
// through the noise source's 3.3 ms gain ramp; the band follows Color one
// unit per 0.33 ms.
//
// Threads: as EffectBase.
class ColorFxNoise : public EffectBase
{
public:
    static constexpr float kStepMs = 0.33333334f;

    ColorFxNoise (int samplingRate, int bufferSize);
    ~ColorFxNoise() override;

    const char* getName() const override { return "NOISE"; }

    float calculateNoiseLevel (int colorStep, int paramStep) const noexcept;
    virtual float colorLevel (int step) const noexcept;
    virtual float paramLevel (int step) const noexcept;

    // The band-pass as it stands (centre in Hz, Q, feedback).
    const IirBpf2ndOrder& getBandPass() const noexcept { return bandPass; }
    float getNoiseGain() const noexcept { return noise.getGain(); }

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
    void updateBandPass() noexcept;
    int knob (const LinearParameter& p) const noexcept;

    LinearParameter color { "Color", "LOW", "HI", 0, Parameter::realKind };
    LinearParameter parameter { "Parameter", "Min", "Max", 1, Parameter::realKind };
    SmoothShiftInteger colorStep;
    WhiteNoiseOSC noise;
    IirBpf2ndOrder bandPass;
    std::vector<float> noiseLeft, noiseRight;
    double maxCentreHz;
};

// The form the layers create: its own Parameter loudness curve, up to about
// 1.77 at the right end.
class ColorFxNoiseZqm730Qrb2 : public ColorFxNoise
{
public:
    using ColorFxNoise::ColorFxNoise;

    float paramLevel (int step) const noexcept override;
};

} // namespace vqxfrm
