#pragma once

#include "SpiralCore.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/DJ/DjEffector/EffectBase.h"

namespace vqxfrm
{

// "SPIRAL": a feedback delay whose repeats build into a sustained swirl at
// high settings; a delay change glides like tape. Maps its "DELAY TIME"
// and "LEVEL/DEPTH" onto the spiral core: while on, loop gains above 1
// grow the swirl to the core's clip level; standing by, at most 0.993 lets
// it decay slowly (the input is faded out, the wet stays).
//
// Threads: as EffectBase.
class BeatFxSpiral : public FxCore
{
public:
    enum Index : int
    {
        delayTime = 0,
        levelDepth = 1
    };

    BeatFxSpiral (int samplingRate, int bufferSize);

    const char* getName() const override { return "SPIRAL"; }

    const SpiralCore& getCore() const noexcept { return core; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    int onActivate() override;
    int onTurnOn (float offsetMs) override;
    int onTurnOff() override;

private:
    void settingsStep() noexcept;

    LinearParameter delayParameter { "DELAY TIME", "10ms", "4000ms", delayTime, Parameter::realKind };
    LinearParameter levelParameter { "LEVEL/DEPTH", "MIN", "MAX", levelDepth, Parameter::realKind };
    SpiralCore core;
    bool settingsPending = true;
};

} // namespace vqxfrm
