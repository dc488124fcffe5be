#pragma once

#include "Core/AbstractRollCore.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <memory>

namespace vqxfrm
{

// The frame of the three roll effects: repeats a piece of the layer's
// recent input (read from the layer's input ring, never freed here) in a
// loop one beat cycle long, restarted at every quantise point. LEVEL /
// DEPTH cross-fades from dry to the roll over its lower half.
//
// Threads: as EffectBase; the quantise manager's beat-time calls come on
// the audio thread.
class MultiBeatFxRollBase : public EffectBase
{
public:
    MultiBeatFxRollBase (int samplingRate, int bufferSize, std::unique_ptr<AbstractRollCore> core);

    int resetBeatTime (float timeMs) override;
    int setBeatTime (float timeMs, float offsetMs) override;

    // The dry (or wet) level of a knob step 0..128: falls from 1 to 0 along
    // 1 - (2i / 255)^2.
    static float crossFadeLevel (int step) noexcept;

    const AbstractRollCore& getCore() const noexcept { return *core; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override;
    int onActivate() override;
    int onTurnOn (float offsetMs) override;

private:
    std::unique_ptr<AbstractRollCore> core;
    CenterRecommendParameter levelDepth { "LEVEL / DEPTH", "MIN", "MAX", 0, Parameter::realKind };
    bool startPending = false;
    float startOffsetMs = 0.0f;
};

} // namespace vqxfrm
