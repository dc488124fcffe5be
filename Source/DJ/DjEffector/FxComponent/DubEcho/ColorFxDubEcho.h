#pragma once

#include "DubEchoCore.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Common/Tools/Smoother/SmoothShiftInteger.h"
#include "Source/DJ/DjEffector/EffectBase.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/TwoEchoCores.h"

#include <vector>

namespace vqxfrm
{

// "DUB ECHO": Color left of centre feeds a band-passed echo (core A) whose
// delay grows up to 189 ms; right of centre a high-passed, low-passed echo
// (core B) whose delay grows up to 150 ms; at the centre neither gets input
// and running echoes ring out. Parameter sets the feedback and tempers the
// echo level. The dry signal always passes unchanged.
//
// Threads: as EffectBase.
class ColorFxDubEcho : public EffectBase
{
public:
    static constexpr float kStepMs = 0.6666666f;

    ColorFxDubEcho (int samplingRate, int bufferSize);
    ~ColorFxDubEcho() override;

    const char* getName() const override { return "DUB ECHO"; }

    struct CoreSettings
    {
        float delayMs, feedBack, inputVolume;
    };
    // What updateCores gives core A and core B for a colour and a param step
    // (a core that a side leaves alone answers its centre settings).
    static void settingsOf (int colorStep, int paramStep, CoreSettings& a, CoreSettings& b) noexcept;

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override
    {
        dryLevel = 1.0f;
        wetLevel = 1.0f;
    }
    int onActivate() override;
    int onDeactivate() override;
    int onTurnOn (float offsetMs) override;
    int onTurnOff() override;

private:
    void updateCores() noexcept;
    int knob (const LinearParameter& p) const noexcept;

    LinearParameter color { "Color", "LOW", "HI", 0, Parameter::realKind };
    LinearParameter parameter { "Parameter", "Min", "Max", 1, Parameter::realKind };
    TwoEchoCores<DubEchoCore> cores;
    SmoothShiftInteger colorStep, paramStep;
};

} // namespace vqxfrm
