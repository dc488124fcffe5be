#pragma once

#include "FlangerCore.h"

#include "Source/DJ/DjEffector/FxComponent/RestartFade.h"

#include "Source/Audio/DSP/FloatModule/LFO/LFO.h"
#include "Source/Audio/DSP/FloatModule/LFO/WaveForm.h"
#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/DJ/DjEffector/EffectBase.h"

namespace vqxfrm
{

// The beat flanger ("FLANGER"): a flanger core whose delay sweeps once per
// beat under a triangle LFO per channel. Every restart of the sweep (a new
// beat length, a quantise point, turn-on) happens at the bottom of a short
// fade of the flanged signal, so a restart on the beat never clicks; the dry
// signal passes untouched.
//
// Threads: as EffectBase.
class BeatFxFlanger : public EffectBase
{
public:
    struct Settings
    {
        float dryLevel = 1.0f, wetLevel = 0.0f, feedback = 0.0f;
        float maxDelayMs[2] { 2.6666667f, 2.6666667f };
        float minDelayMs[2] { 0.0f, 0.0f };
        float phaseOffset[2] { 0.0f, 0.0f };
        bool invert = false;
    };

    static constexpr float kMinCycleMs = 10.0f;
    static constexpr float kMaxCycleMs = 32000.0f;

    BeatFxFlanger (int samplingRate, int bufferSize);

    int resetBeatTime (float timeMs) override;
    int setBeatTime (float timeMs, float offsetMs) override;
    int setRemainingBeatTime (float timeMs) override;
    const char* getName() const override { return "FLANGER"; }

    float getCycleMs() const noexcept { return lfos[0].getCycleMs(); }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override;
    int onActivate() override;
    int onTurnOn (float offsetMs) override;

    virtual void updateCoreSettings (Settings& out) = 0;

    float getMsPerSample() const noexcept { return core.getMsPerSample(); }

private:
    void applySettings() noexcept;
    void restartAtFadeBottom() noexcept;

    FlangerCore core;
    TriangleWave waves[2];
    LFO lfos[2];
    RestartFade fade;
    bool cycleChangePending = false;
    float cycleMs = 10.0f;
    Settings settings;
};

// The flanger of the pad and multi layers: LEVEL / DEPTH blends the flanged
// signal in over its first quarter, then raises the feedback to 0.8.
class MultiBeatFxFlanger : public BeatFxFlanger
{
public:
    MultiBeatFxFlanger (int samplingRate, int bufferSize);

protected:
    void updateCoreSettings (Settings& out) override;

private:
    CenterRecommendParameter levelDepth { "LEVEL / DEPTH", "MIN", "MAX", 0, Parameter::realKind };
};

} // namespace vqxfrm
