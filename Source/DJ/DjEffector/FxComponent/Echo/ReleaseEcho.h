#pragma once

#include "Core/EchoCore.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Common/Tools/Smoother/SignalGate.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <vector>

namespace vqxfrm
{

// "RELEASEECHO", the echo-out of the release layer: once turned on the
// track plays dry for one echo time while it fills the echo line; then the
// input is cut and the dry falls silent, leaving the echoes of that last
// stretch, repeating every echo time and decaying with the feedback.
// Turning off ends the echoes at once and returns the dry track.
//
// Threads: as EffectBase.
class ReleaseEcho : public EffectBase
{
public:
    static constexpr int kTransitionKind = 3;
    static constexpr float kMinimumEchoMs = 10.0f;
    static constexpr float kRunGain = 0.7f;

    enum Index : int
    {
        echoTime = 0,
        feedbackGain = 1
    };

    enum ReleaseState : int
    {
        feeding = 0,
        tail = 1
    };

    ReleaseEcho (int samplingRate, int bufferSize);

    const char* getName() const override { return "RELEASEECHO"; }

    // Cuts the block at the end of the echo time, so that the cross-fade
    // from the track to its echoes starts exactly there, whatever the block.
    int process (float* left, float* right, int numFrames) override;

    int getReleaseState() const noexcept { return releaseState; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override;
    int onActivate() override;
    int onTurnOn (float offsetMs) override;
    void updateTransitionTable() override;

private:
    void readEchoTime() noexcept;
    void runCore (float* left, float* right, int n) noexcept;
    int counterCap() const noexcept { return (int) (samplingRate * 4.0); }
    void enterState (int state) noexcept;

    LinearParameter echoTimeParameter { "ECHO TIME", "Min", "Max", echoTime, Parameter::realKind };
    LinearParameter feedbackParameter { "Feedback", "Min", "Max", feedbackGain, Parameter::realKind };
    EchoCore core;
    SignalGate inputGate;
    std::vector<float> gateScratch;
    float echoTimeMs = kMinimumEchoMs;
    int echoTimeSamples;
    int counter = 0;
    int releaseState = feeding;
    float releaseDry = 1.0f;
    float releaseWet = 1.0f;
    // The switch to the tail fell on the end of the last piece: the gain
    // stage takes the new levels from the next piece on.
    bool levelsDeferred = false;
};

} // namespace vqxfrm
