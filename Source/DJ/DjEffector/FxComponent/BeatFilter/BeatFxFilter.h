#pragma once

#include "LFOConnector.h"
#include "LFOFilterCore.h"

#include "Source/DJ/DjEffector/FxComponent/RestartFade.h"

#include "Source/Audio/DSP/FloatModule/LFO/LFO.h"
#include "Source/Audio/DSP/FloatModule/LFO/WaveForm.h"
#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/DJ/DjEffector/EffectBase.h"

namespace vqxfrm
{

// The beat filter ("FILTER"): a six-pole filter band swept up and down once
// per beat by a triangle LFO. Disruptive changes (cycle, phase, inversion,
// filter order) are made at the bottom of a short fade of the wet signal,
// except a quantise point that would not move the sweep (same cycle, the
// sweep already where the restart would put it), which is applied at once.
//
// Threads: as EffectBase.
class BeatFxFilter : public EffectBase
{
public:
    struct Settings
    {
        float dryLevel = 1.0f, wetLevel = 0.0f, resonance = 0.0f;
        float sweepMax[2] { 1.0f, 1.0f };
        float sweepMin[2] { 0.0f, 0.0f };
        float phaseOffset[2] { 0.0f, 0.0f };
        float modulationCycleMs[2] { 100.0f, 100.0f };
        float modulationDepth[2] { 0.0f, 0.0f };
        bool invert = false;
        bool highPassFirst = false;
    };

    static constexpr float kMinCycleMs = 10.0f;
    static constexpr float kMaxCycleMs = 32000.0f;

    BeatFxFilter (int samplingRate, int bufferSize);

    int resetBeatTime (float timeMs) override;
    int setBeatTime (float timeMs, float offsetMs) override;
    int setRemainingBeatTime (float timeMs) override;
    const char* getName() const override { return "FILTER"; }

    float getCycleMs() const noexcept { return sweep[0].getCycleMs(); }
    const Settings& getSettings() const noexcept { return settings; }
    bool isFading() const noexcept { return fade.isFading(); }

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
    void applyPendingChanges() noexcept;
    void restartLfos() noexcept;
    bool sweepUnmovedByRestart() noexcept;

    TriangleWave waves[4];
    LFO sweep[2];
    LFO modulation[2];
    LFOConnector connectors[2];
    LFOFilterCore core;
    RestartFade fade;
    Settings settings;
    bool pendingPhaseReset = false;
    bool pendingCycle = false;
    bool pendingInversion = false;
    bool pendingOrder = false;
    float pendingCycleMs = 10.0f;
    bool pendingInvertValue = false;
    bool pendingOrderValue = false;
};

// The beat filter of the pad and multi layers, with its one knob
// "LEVEL / DEPTH": its first 15.6 % crossfade dry into the swept filter,
// above 0.3984 the resonance comes in.
class MultiBeatFxFilter : public BeatFxFilter
{
public:
    MultiBeatFxFilter (int samplingRate, int bufferSize);

    // Dry, wet and resonance for a LEVEL / DEPTH reading v.
    static void levelsOf (float v, float& dry, float& wet, float& resonance) noexcept;

protected:
    void updateCoreSettings (Settings& out) override;

private:
    CenterRecommendParameter levelDepth { "LEVEL / DEPTH", "MIN", "MAX", 0, Parameter::realKind };
};

} // namespace vqxfrm
