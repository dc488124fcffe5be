#pragma once

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Audio/DSP/FloatModule/PitchShifter/PitchShifter.h"
#include "Source/Common/Tools/Smoother/GainRamp.h"
#include "Source/Common/Tools/Smoother/SmoothFloat.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <vector>

namespace vqxfrm
{

// The robot voice: the signal through the pitch shifter, plus a short fast
// flanger fed from the shifted signal (a triangle sweep of the delay between
// 1 and 117.6 samples at 44.1 kHz, 0.17777778 samples a sample, so a cycle
// of about 29.7 ms, with resonance). The shifted and the flanged paths each
// have a gain that glides over 3.3 ms, and the resonance glides likewise.
//
// Parameters: 0 "PITCH" (-200 .. 200: -100 an octave down, 100 an octave
// up, 200 two octaves up), 1 "PITCH GAIN", 2 "FLANGER GAIN", 3 "FLANGER
// RESONANCE" (-0.9999 .. 0.9999); 4..6 are declared for the record (the
// sweep's maximum delay, cycle and shape) and not read: the sweep is fixed.
//
// Threads: as EffectBase.
class RobotCore : public EffectBase
{
public:
    enum Index : int
    {
        pitch = 0,
        pitchGain = 1,
        flangerGain = 2,
        flangerResonance = 3
    };

    static constexpr float kSweepStep = 0.17777778f;
    static constexpr float kSweepMinimum = 1.0f;

    RobotCore (int samplingRate, int bufferSize, bool muteNearStop);

    const char* getName() const override { return "Robot"; }

    // The pitch amount (playback speed - 1) of a PITCH value.
    static float amountOfPitch (int pitch) noexcept;

    float getSweepPosition() const noexcept { return position; }
    float getSweepMaximum() const noexcept { return maximum; }
    float getPitchAmount() const noexcept { return shifter.targetSpeed; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override;

    // Reads the core's parameters into the shifter and the two gains; the
    // exposed effects map their own parameters first.
    virtual void applyParameters() noexcept;

    // The core's own list: the exposed effects show other parameters and
    // set these directly.
    LinearParameter corePitch { "PITCH", "-200", "+200", 0, Parameter::integerKind };
    LinearParameter corePitchGain { "PITCH GAIN", "0.0f", "1.0f", 1, Parameter::realKind };
    LinearParameter coreFlangerGain { "FLANGER GAIN", "0.0f", "1.0f", 2, Parameter::realKind };
    LinearParameter coreResonance { "FLANGER RESONANCE", "-99%", "99%", 3, Parameter::realKind };
    LinearParameter coreMaxDelay { "FLANGER MAX DELAY TIME MS", "1.0 ms", "100.0 ms", 4, Parameter::realKind };
    LinearParameter coreCycle { "LFO CYCLE Ms", "5.0ms", "32000 ms", 5, Parameter::realKind };
    LinearParameter coreLfoType { "LFO TYPE", "TYPE0", "TYPE3", 6, Parameter::integerKind };

private:
    void resetFlanger() noexcept;
    void resizeRing();

    PitchShifter shifter;
    std::vector<float> workLeft, workRight;
    // The flanger's delay line: the last ringFrames input frames.
    std::vector<float> ringLeft, ringRight;
    int ringWrite = 0;
    int ringFill = 0;

    float position = kSweepMinimum;
    float step = kSweepStep;
    float maximum = 117.6f;
    float feedbackLeft = 0.0f, feedbackRight = 0.0f;
    float shortDelayLimit = 22.05f;
    float compensationSlope = 0.028634921f;
    GainRamp flangedGain;
    GainRamp shiftedGain;
    // The flanger's feedback factor: a jump would step the loop's output.
    SmoothFloat<float> resonance;
};

} // namespace vqxfrm
