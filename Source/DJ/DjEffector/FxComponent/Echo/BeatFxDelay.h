#pragma once

#include "Core/AbstractEchoCore.h"

#include "Source/DJ/DjEffector/EffectBase.h"

#include <memory>

namespace vqxfrm
{

// The beat delays of the pad and multi layers: one echo core (forward or
// reverse) without feedback, driven from a settings record that the
// subclass refills before every block. Its own transition table keeps the
// line fed while standing by, so turning on brings the repeat in at once,
// and turning off cuts the repeat rather than letting it ring out.
//
// Threads: as EffectBase.
class BeatFxDelay : public EffectBase
{
public:
    static constexpr int kTransitionKind = 3;

    struct Settings
    {
        float dry = 1.0f;
        float wet = 0.0f;
        float delayLeftMs = 1.0f;
        float delayRightMs = 1.0f;
        float feedbackLeft = 0.0f;
        float feedbackRight = 0.0f;
        bool segmentSyncLeft = false;
        bool segmentSyncRight = false;
    };

    BeatFxDelay (int samplingRate, int bufferSize, std::unique_ptr<AbstractEchoCore> core);

    // Restarts the reverse core's backwards segments while on (the forward
    // core ignores it); standing by, it clears a pending restart.
    int resetBeatTime (float timeMs) override;

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override;
    int onActivate() override;
    int onTurnOn (float offsetMs) override;
    void updateTransitionTable() override;

    virtual void updateCoreSettings (Settings& settings) = 0;

    AbstractEchoCore& getCore() noexcept { return *core; }

private:
    void applySettings() noexcept;

    std::unique_ptr<AbstractEchoCore> core;
    Settings settings;
};

} // namespace vqxfrm
