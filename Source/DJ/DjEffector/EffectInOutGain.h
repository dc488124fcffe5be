#pragma once

#include "Source/Common/Tools/Smoother/SmoothFloat.h"

#include <vector>

namespace vqxfrm
{

// The gain stage of one effect: input, dry and wet gains and the state
// machine Inactive / On / Standby whose transitions move them. The owning
// EffectBase requests transitions and runs the stage once per block.
//
// Threads: the owning effect's audio thread (and its prepare step).
class EffectInOutGain
{
public:
    enum State : int
    {
        inactive = 0,
        on = 1,
        standby = 2
    };

    // Gain order in the transition records.
    enum Gain : int
    {
        inputGain = 0,
        dryGain = 1,
        wetGain = 2
    };

    // A gain entry of a transition: jump (mode 0) or ramp (mode 1) to value.
    struct Entry
    {
        int mode = 0;
        float value = 0.0f;
    };

    static constexpr float kTransitionRampMs = 10.0f / 3.0f;
    static constexpr float kDefaultLevelRampMs = 10.0f / 3.0f;

    EffectInOutGain (int samplingRate, int bufferSize);

    void setSamplingRate (int rate);
    // Allocates: prepare step only.
    void setBufferSize (int frames);

    // Records a transition to start at the next block (replacing one that is
    // still waiting). With the stage disabled the state changes at once.
    void request (int newState, const Entry (&entries)[3]) noexcept;

    // Block start: takes over a waiting transition (step 2 of the effect's
    // processing).
    void startPendingTransition() noexcept;

    // Level following outside transitions (step 8).
    void followLevels (float newDry, float newWet) noexcept;

    // Ends a transition whose ramps have all stopped (step 10).
    void finishTransitionIfSettled() noexcept;

    // Multiplies a pair of planes by a gain, ramping frame by frame.
    void apply (SmoothFloat<float>& gain, float* left, float* right, int n) noexcept;

    // Sets the ramp length of all three gains from a time in ms.
    void setRampMs (float ms) noexcept;

    bool isAnyRamping() const noexcept { return input.isRamping() || dry.isRamping() || wet.isRamping(); }

    int state = inactive;
    bool transitionRunning = false;
    int targetState = inactive;
    bool pending = false;
    int pendingState = inactive;
    Entry pendingEntries[3];

    SmoothFloat<float> input, dry, wet;
    float dryLevel = 1.0f;
    float wetLevel = 0.0f;
    bool keepTail = false;
    float levelRampMs = kDefaultLevelRampMs;
    bool enabled = true;

private:
    int samplingRate;
    std::vector<float> gainBuffer;
};

} // namespace vqxfrm
