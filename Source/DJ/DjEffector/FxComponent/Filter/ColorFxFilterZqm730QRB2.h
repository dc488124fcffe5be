#pragma once

#include "Source/Audio/DSP/FloatModule/Filter/BiquadSection.h"
#include "Source/Common/Tools/Smoother/SmoothShiftInteger.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <vector>

namespace vqxfrm
{

// The colour layer's "FILTER": COLOR is a low-pass on its left half, the dry
// signal around its centre (steps 126..130) and a high-pass on its right
// half; PARAM sets the resonance. A low-pass and a high-pass section run in
// parallel in double precision and three gains (low-pass, dry, high-pass)
// crossfade between the three signals, gliding 0 -> 1 in 10 ms. The effect
// mixes everything itself: its gain stage and windows are off.
//
// Engaging (turnOn) switches band mode on; turnOff and deactivate switch it
// off, and after deactivate the effect is heard as its old state until its
// gains are back at dry, so switching away never jumps from filtered to dry.
//
// Threads: as EffectBase.
class ColorFxFilterZqm730QRB2 : public ColorFx
{
public:
    static constexpr float kStepMs = 0.33333334f;

    ColorFxFilterZqm730QRB2 (int samplingRate, int bufferSize);

    const char* getName() const override { return "FILTER"; }
    int deactivate (float dryLevel) override;
    int getState() const override;

    struct Gains
    {
        float lowPass, dry, highPass;
    };
    static Gains gainTargets (int colorStep, bool bandMode) noexcept;

    struct Design
    {
        double omegaLow, omegaHigh, damping, level;
    };
    // Corners (rad/s), damping and level of the two sections.
    static Design designOf (int colorStep, int paramStep) noexcept;

    Gains getGains() const noexcept { return { lowPassGain, dryGain, highPassGain }; }
    bool isBandMode() const noexcept { return bandMode; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override {}
    int onActivate() override;
    int onTurnOn (float offsetMs) override;
    int onTurnOff() override;
    // Rests when the knobs stand where the steps stand and neither moves,
    // the three gains stand at their targets (never below +0.0) and both
    // sections rest: the sections then give +0.0, the gains keep it +0.0
    // and nothing but the sections' history moves.
    bool coreRestsOnSilence() const noexcept override;
    void coreTakeSilence (int numFrames) noexcept override;

private:
    void reserveBuffers (int frames);
    void updateCoefficients() noexcept;
    bool gainsAtDry() const noexcept;
    float colorValue() const noexcept;
    float paramValue() const noexcept;

    SmoothShiftInteger colorStep;
    SmoothShiftInteger paramStep;
    BiquadSection lowPass, highPass;
    std::vector<double> lowLeft, lowRight, highLeft, highRight;
    int capacity = 0;
    float lowPassGain = 0.0f;
    float highPassGain = 0.0f;
    float dryGain = 1.0f;
    float gainStep;
    bool bandMode = false;
    bool fadingOut = false;
    int heardWhileFading = 0;
};

} // namespace vqxfrm
