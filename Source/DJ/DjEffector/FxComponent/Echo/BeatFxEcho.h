#pragma once

#include "Core/EchoCore.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Common/Tools/Smoother/SignalGate.h"
#include "Source/DJ/DjEffector/EffectBase.h"

namespace vqxfrm
{

// The beat echo of the pad and multi layers: an echo core driven from a
// settings record that the subclass refills before every block (its dry and
// wet levels, delay times, feedback gains and two mutes). Turning off closes
// the input and leaves the wet level, so the repeats ring out.
//
// Threads: as EffectBase.
class BeatFxEcho : public EffectBase
{
public:
    struct Settings
    {
        float dry = 1.0f;
        float wet = 0.0f;
        float delayLeftMs = 1.0f;
        float delayRightMs = 1.0f;
        float feedbackLeft = 0.0f;
        float feedbackRight = 0.0f;
        bool muteInput = false;
        bool muteWet = false;
    };

    static constexpr float kMinimumDelayMs = 1.0f;
    static constexpr double kFirstEchoCapSeconds = 4.0;

    BeatFxEcho (int samplingRate, int bufferSize);

    int resetBeatTime (float) override { return 0; }
    const char* getName() const override { return "ECHO"; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override;
    int onActivate() override;
    int onTurnOn (float offsetMs) override;
    // Rests while both of the core's lines hold silence: the gates and the
    // core then turn +0.0 into +0.0 whatever their gains do.
    // coreTakeSilence hands the settings over as processCore does and, when
    // nothing but the lines' heads would then move, moves only those;
    // otherwise it runs the core on zeros of its own.
    bool coreRestsOnSilence() const noexcept override { return core.holdsSilence(); }
    void coreTakeSilence (int numFrames) noexcept override;

    virtual void updateCoreSettings (Settings& settings) = 0;

    // Set once the first repeat has had time to arrive after turn-on.
    bool isFirstEchoArrived() const noexcept { return firstEcho; }

private:
    void applySettings() noexcept;
    void applyGate (SignalGate& gate, float* left, float* right, int n) noexcept;
    // processCore after its settings hand-over.
    void runCore (float* left, float* right, int n) noexcept;
    // Counts the frames towards the first repeat's arrival.
    void countFrames (int n) noexcept;

    EchoCore core;
    Settings settings;
    SignalGate inputGate, wetGate;
    std::vector<float> gateScratch;
    bool firstEcho = false;
    int sampleCounter = 0;
};

// "MULTI ECHO": repeats the input once per beat time with a feedback of 0.7;
// its one knob, LEVEL / DEPTH, goes from a light echo to one that replaces
// the track.
class MultiBeatFxEcho : public BeatFxEcho
{
public:
    MultiBeatFxEcho (int samplingRate, int bufferSize);

    int setBeatTime (float timeMs, float offsetMs) override;
    const char* getName() const override { return "MULTI ECHO"; }

    float getBeatTimeMs() const noexcept { return beatTimeMs; }

protected:
    void updateCoreSettings (Settings& settings) override;

private:
    static constexpr float kFeedback = 0.7f;

    CenterRecommendParameter levelDepth { "LEVEL / DEPTH", "MIN", "MAX", 0, Parameter::realKind };
    float beatTimeMs = 1.0f;
};

} // namespace vqxfrm
