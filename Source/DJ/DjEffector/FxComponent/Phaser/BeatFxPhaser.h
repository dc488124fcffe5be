#pragma once

#include "PhaserCore.h"

#include "Source/DJ/DjEffector/FxComponent/RestartFade.h"

#include "Source/Audio/DSP/FloatModule/LFO/LFO.h"
#include "Source/Audio/DSP/FloatModule/LFO/WaveForm.h"
#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/DJ/DjEffector/EffectBase.h"

namespace vqxfrm
{

// The beat phaser ("PHASER"): a phaser core swept once per beat by a
// triangle LFO per channel. LFO restarts, cycle, stage-count and polarity
// changes happen at the bottom of a short fade of the phased signal, as in
// the flanger.
//
// Threads: as EffectBase.
class BeatFxPhaser : public EffectBase
{
public:
    struct Settings
    {
        float dryLevel = 1.0f, wetLevel = 0.0f;
        float feedback[2] { 0.0f, 0.0f };
        int stages[2] { 6, 6 };
        float phaseOffset[2] { 0.0f, 0.0f };
        bool invert = false;
        float peakHz = 8058.9214f, bottomHz = 299.96146f;
    };

    static constexpr float kMinCycleMs = 10.0f;
    static constexpr float kMaxCycleMs = 32000.0f;

    BeatFxPhaser (int samplingRate, int bufferSize);

    int resetBeatTime (float timeMs) override;
    int setBeatTime (float timeMs, float offsetMs) override;
    int setRemainingBeatTime (float timeMs) override;
    const char* getName() const override { return "PHASER"; }

    float getCycleMs() const noexcept { return lfos[0].getCycleMs(); }
    const PhaserCore& getCore() const noexcept { return core; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override;
    int onActivate() override;
    int onTurnOn (float offsetMs) override;

    virtual void updateCoreSettings (Settings& out) = 0;

private:
    void applySettings() noexcept;
    void applyAtFadeBottom() noexcept;

    PhaserCore core;
    TriangleWave waves[2];
    LFO lfos[2];
    RestartFade fade;
    bool resyncPending = false;
    bool cyclePending = false;
    bool polarityPending = false;
    bool stagesPending = false;
    float cycleMs = 10.0f;
    bool pendingPolarity = false;
    int pendingStages[2] { 2, 2 };
    Settings settings;
};

// The phaser of the pad and multi layers: six stages swept 300 Hz .. 8 kHz;
// LEVEL / DEPTH blends it in over its first quarter, then raises the
// feedback to 0.8.
class MultiBeatFxPhaser : public BeatFxPhaser
{
public:
    MultiBeatFxPhaser (int samplingRate, int bufferSize);

protected:
    void updateCoreSettings (Settings& out) override;

private:
    CenterRecommendParameter levelDepth { "LEVEL / DEPTH", "MIN", "MAX", 0, Parameter::realKind };
};

} // namespace vqxfrm
