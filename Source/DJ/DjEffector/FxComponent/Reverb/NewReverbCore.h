#pragma once

#include "ReverbCore.h"

#include "Source/Common/Tools/Smoother/GainRamp.h"

namespace vqxfrm
{

// The colour reverb's reverberator: the ReverbCore topology (input filters,
// five cross-coupled damped combs, two all-passes) voiced differently. It
// owns three parameters (pitch, reverb time, room size), glides towards
// their values in steps, and asks its listener to recompute the voicing at
// each step; every comb delay and gain ramps over one step.
//
// Threads: the owning effect's audio thread for everything.
class NewReverbCore : public SamplingRateAndBufferSizeVariable<float, float>, public ParameterUser
{
public:
    enum Index : int
    {
        pitchIndex = 0,
        reverbTimeIndex = 1,
        roomSizeIndex = 2
    };

    class Listener
    {
    public:
        // The voicing the core reads directly.
        ReverbCore::FixedParameters fixed {};
        ReverbCore::CombParameters comb {};
        float stepTimeMs = 3.3333333f;

        virtual ~Listener() = default;
        virtual void onPitchChanged (int current, int target, float stepTimeMs) = 0;
        virtual void onReverbTimeChanged (float current, float target, float stepTimeMs) = 0;
        virtual void onRoomSizeChanged (float current, float target, float stepTimeMs) = 0;
        virtual void fillFixedParameters() = 0;
    };

    NewReverbCore (int samplingRate, int blockSize, Listener& listener);
    ~NewReverbCore() override;

    // Takes the listener's whole voicing and restarts the reverb (clearing
    // phase, filter states cleared, glide settled).
    void updateFixedParameters() noexcept;
    void updateCombParameters() noexcept;
    void startStep() noexcept;

    // A sub-block, in place: looks for one parameter change when settled,
    // filters, runs the glide's steps and scales by the output gain.
    void process (float* left, float* right, int numFrames) noexcept;

    bool onSampleRateChanged (int oldRate) override;
    bool onBufferSizeChanged() override;

    LinearParameter& parameter (int index) noexcept { return index == 0 ? pitch : index == 1 ? reverbTime : roomSize; }
    float getCurrentRoom() const noexcept { return currentRoom; }
    float getTargetRoom() const noexcept { return targetRoom; }
    float getCurrentTime() const noexcept { return currentTime; }
    bool isSettled() const noexcept { return settled; }
    int getStepSamples() const noexcept { return stepSamples; }
    const ReverbCombFilter& getComb (int i) const noexcept { return network.getComb (i); }

private:
    void processRun (float* left, float* right, int n) noexcept;

    Listener& listener;
    ReverbCore::FixedParameters fixed {};
    ReverbCore::CombParameters comb {};
    float stepTimeMs = 3.3333333f;
    GainRamp inputGainRamp { 0.6666667f };
    LinearParameter pitch { "PITCH(%)", "Min", "Max", pitchIndex, Parameter::integerKind };
    LinearParameter reverbTime { "REVERB TIME(Ms)", "Min", "Max", reverbTimeIndex, Parameter::realKind };
    LinearParameter roomSize { "ROOM SIZE(%)", "Small", "Large", roomSizeIndex, Parameter::realKind };
    int currentPitch = 50, targetPitch = 50;
    float currentTime = 500.0f, targetTime = 500.0f;
    float currentRoom = 10.0f, targetRoom = 10.0f;
    ReverbNetwork network;
    int stepSamples = 0;
    int stepRemaining = 0;
    bool settled = true;
};

} // namespace vqxfrm
