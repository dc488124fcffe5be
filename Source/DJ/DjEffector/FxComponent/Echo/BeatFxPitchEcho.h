#pragma once

#include "Core/PitchEchoCore.h"

#include "Source/Common/Tools/Smoother/SignalGate.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <vector>

namespace vqxfrm
{

// The pitch echoes of the pad and multi layers: a pitch echo core driven
// from a settings record that the subclass refills before every block.
// Turning off closes the input and leaves the wet level, so the climbing
// (or falling) repeats ring out.
//
// Threads: as EffectBase.
class BeatFxPitchEcho : public EffectBase
{
public:
    struct Settings
    {
        float dry = 1.0f;
        float wet = 0.0f;
        float delayMs = 1.0f;
        float feedback = 0.0f;
        float pitch = 0.0f;
        bool muteInput = false;
        bool muteWet = false;
    };

    BeatFxPitchEcho (int samplingRate, int bufferSize);

    int resetBeatTime (float) override { return 0; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override;
    int onActivate() override;

    virtual void updateCoreSettings (Settings& settings) = 0;

    // The law both pitch echoes share: x the LEVEL / DEPTH position, sign +1
    // for a rising and -1 for a falling echo.
    static void fillSettings (Settings& settings, float x, float beatTimeMs, float sign) noexcept;

private:
    void applySettings() noexcept;
    void applyGate (SignalGate& gate, float* left, float* right, int n) noexcept;

    PitchEchoCore core;
    Settings settings;
    SignalGate inputGate, wetGate;
    std::vector<float> gateScratch;
};

} // namespace vqxfrm
