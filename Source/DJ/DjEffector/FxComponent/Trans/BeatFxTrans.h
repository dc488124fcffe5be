#pragma once

#include "Core/TransCore.h"

#include "Source/Audio/DSP/FloatModule/LFO/LFO.h"
#include "Source/Audio/DSP/FloatModule/LFO/WaveForm.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <memory>

namespace vqxfrm
{

// The engine of TRANS and PAN: one LFO per channel multiplies the channel,
// locked to the beat cycle the quantise manager hands over (each point
// restarts the LFOs under a 3.33 ms glide). The subclass attaches the wave
// forms and fills a settings record every block.
//
// Threads: as EffectBase.
class BeatFxTrans : public EffectBase
{
public:
    struct Settings
    {
        float dryLevel = 1.0f;
        float wetLevel = 0.0f;
        float widthLeft = 0.5f;
        float widthRight = 0.5f;
        bool minimumWidth = false;
        float levelLeft = 1.0f;
        float levelRight = 1.0f;
        float phaseLeft = 0.0f;
        float phaseRight = 0.0f;
    };

    static constexpr float kMinimumCycleMs = 10.0f;
    static constexpr float kMaximumCycleMs = 32000.0f;
    static constexpr float kRampMs = 10.0f / 3.0f;
    static constexpr float kMinimumOpenMs = 5.0f;

    BeatFxTrans (int samplingRate, int bufferSize);
    ~BeatFxTrans() override;

    int resetBeatTime (float timeMs) override;
    int setBeatTime (float timeMs, float offsetMs) override;
    int setRemainingBeatTime (float timeMs) override;
    const char* getName() const override { return "TRANS"; }

    // Attaches the wave forms (owned from here on) at the present cycle and
    // settles the LFOs.
    void setWaves (std::unique_ptr<WaveForm> left, std::unique_ptr<WaveForm> right);
    LFO& getLfo (int channel) noexcept { return channel == 0 ? lfoLeft : lfoRight; }
    float getCurrentCycleMs() const noexcept { return currentCycleMs; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override;
    int onActivate() override;
    int onTurnOn (float offsetMs) override;

    virtual void updateCoreSettings (Settings& settings) = 0;

private:
    void settingsStep() noexcept;
    void applyWidth (LFO& lfo, float& width) noexcept;
    void applyLevelAndPhase (LFO& lfo, float level, float phase) noexcept;

    TransCore core;
    LFO lfoLeft, lfoRight;
    std::unique_ptr<WaveForm> waveLeft, waveRight;
    bool cyclePendingLeft = false, cyclePendingRight = false;
    float cycleLeftMs = kMinimumCycleMs, cycleRightMs = kMinimumCycleMs;
    bool restartLeft = false, restartRight = false;
    Settings settings;
    float currentCycleMs = kMinimumCycleMs;
};

} // namespace vqxfrm
