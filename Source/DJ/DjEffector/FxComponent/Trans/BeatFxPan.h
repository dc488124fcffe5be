#pragma once

#include "BeatFxTrans.h"

#include "Source/DJ/DjEffector/EffectBase.h"

namespace vqxfrm
{

// The engine of PAN: an inner trans effect whose two LFOs run in opposite
// phases over twice the beat cycle, so the sound travels from one side to
// the other in one beat cycle and back in the next. Every trigger restarts
// the LFOs where they already stand (the phases swap), which keeps the
// movement on the beat without a jump.
//
// Threads: as EffectBase.
class BeatFxPan : public EffectBase
{
public:
    struct Settings
    {
        float dryLevel = 1.0f;
        float wetLevel = 0.0f;
        float levelLeft = 1.0f;
        float levelRight = 1.0f;
        bool alternate = true;
        float phaseOffsetLeft = 0.0f;
        float phaseOffsetRight = 0.0f;
    };

    // The inner trans effect: its settings are written by the pan.
    class Trans : public BeatFxTrans
    {
    public:
        Trans (int samplingRate, int bufferSize);

        BeatFxTrans::Settings sourceSettings;

    protected:
        void updateCoreSettings (BeatFxTrans::Settings& settings) override { settings = sourceSettings; }
    };

    BeatFxPan (int samplingRate, int bufferSize);

    int resetBeatTime (float timeMs) override;
    int setBeatTime (float timeMs, float offsetMs) override;
    int setRemainingBeatTime (float timeMs) override;
    const char* getName() const override { return "PAN"; }

    Trans& getInner() noexcept { return trans; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override;
    int onActivate() override;
    int onTurnOn (float offsetMs) override;

    virtual void updateCoreSettings (Settings& settings) = 0;

private:
    Trans trans;
    bool triggerPending = false;
    bool swap = true;
    bool cyclePending = false;
    float cycleMs = 100.0f;
    const float centrePhase = 0.5f;
    Settings settings;
};

} // namespace vqxfrm
