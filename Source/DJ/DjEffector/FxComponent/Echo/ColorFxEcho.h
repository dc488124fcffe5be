#pragma once

#include "Core/TapeEchoCore.h"
#include "TwoEchoCores.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Common/Tools/Smoother/GainRamp.h"
#include "Source/Common/Tools/Smoother/SmoothShiftInteger.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <vector>

namespace vqxfrm
{

// "CFX Echo": two tape echo cores on the Color knob. Left of centre feeds
// core A, whose delay grows from 100 ms to 250 ms; right of centre feeds
// core B, whose delay shrinks from 125 ms to 12.5 ms. Each input fades in
// over the first 30 % of its half; at the centre neither core gets input and
// running echoes die away. The echoes are added to the input at 0.7 of their
// level. Parameter has no influence.
//
// Threads: as EffectBase.
class ColorFxEcho : public EffectBase
{
public:
    static constexpr float kStepMs = 0.6666666f;
    static constexpr float kInputRampMs = 9.52f;

    ColorFxEcho (int samplingRate, int bufferSize);
    ~ColorFxEcho() override;

    const char* getName() const override { return "CFX Echo"; }

    int getColorStep() const noexcept { return colorStep.getValue(); }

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
    int onDeactivate() override;
    int onTurnOn (float offsetMs) override;
    int onTurnOff() override;

private:
    void updateCores() noexcept;
    int knobStep() const noexcept;

    LinearParameter color { "Color", "LOW", "HI", 0, Parameter::realKind };
    LinearParameter parameter { "Parameter", "Min", "Max", 1, Parameter::realKind };
    TwoEchoCores<TapeEchoCore> cores;
    SmoothShiftInteger colorStep;
    GainRamp inputA { kInputRampMs }, inputB { kInputRampMs };
};

} // namespace vqxfrm
