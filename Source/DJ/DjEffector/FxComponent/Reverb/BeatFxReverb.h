#pragma once

#include "ReverbCore.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/DJ/DjEffector/EffectBase.h"

namespace vqxfrm
{

// "REVERB" of the pad and multi layers: the effect frame around a
// ReverbCore. It feeds the core's size value from its settings and runs the
// core's stepped glide of that value in its block loop. Turned off, the
// input fades and the tail rings on.
//
// Threads: processing and hooks on the audio thread; the layers write the
// parameters from the message thread (one word each, no lock).
class BeatFxReverb : public EffectBase
{
public:
    struct CoreSettings
    {
        float dryLevel = 1.0f;
        float wetLevel = 0.0f;
        int size = 50;
        ReverbCore::SmoothingTimeCalculator* stepTimeCalculator = nullptr;
        ReverbCore::ParameterInformation* parameterInformation = nullptr;
    };

    // Steps of 40 ms near the target, down to 20 ms when it is 30 or more
    // units away, changing by at most 0.6666667 ms from step to step.
    class SmoothingTimeCalculator : public ReverbCore::SmoothingTimeCalculator
    {
    public:
        float getStepTime (int currentSize, int targetSize, float previousStepTimeMs) override;
        float getInitialStepTime (int currentSize, int targetSize) override;
    };

    BeatFxReverb (int samplingRate, int bufferSize);
    ~BeatFxReverb() override;

    const char* getName() const override { return "REVERB"; }

    const ReverbCore& getCore() const noexcept { return core; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override;
    int onActivate() override;
    int onTurnOn (float offsetMs) override;

    virtual void updateCoreSettings (CoreSettings& settings) = 0;

private:
    void applyCoreSettings() noexcept;

    ReverbCore core;
    CoreSettings settings;
    bool resetPending = false;
};

// The concrete beat reverb: "LEVEL / DEPTH" (index 0) and "Pitch" (the
// size value 1..100, index 1), the level law and the standard voicing with
// the decay table.
class MultiBeatFxReverb : public BeatFxReverb
{
public:
    // Feedback gains from a -60 dB decay time T(v) common to all ten lines.
    class CoreParameterCalculator : public ReverbCore::ParameterInformation
    {
    public:
        void getCombParameters (int samplingRate, int size, bool fromSizeStep, const ReverbCore::CombParameters& current,
                                ReverbCore::CombParameters& out) override;
        void getFixedParameters (int samplingRate, ReverbCore::FixedParameters& out) override;

        // -60 dB decay time in seconds at size v (1..100).
        static double decayTimeSeconds (int size) noexcept;
        // Feedback gain of comb line `line` (0..9, comb 1 left, comb 1 right,
        // ...) at size v.
        static float decayGain (int line, int size) noexcept;
    };

    MultiBeatFxReverb (int samplingRate, int bufferSize);
    ~MultiBeatFxReverb() override;

protected:
    void updateCoreSettings (CoreSettings& settings) override;

private:
    CenterRecommendParameter levelDepth { "LEVEL / DEPTH", "MIN", "MAX", 0, Parameter::realKind };
    LinearParameter pitch { "Pitch", "", "", 1, Parameter::realKind };
    BeatFxReverb::SmoothingTimeCalculator stepTimeCalculator;
    CoreParameterCalculator coreParameterCalculator;
};

} // namespace vqxfrm
