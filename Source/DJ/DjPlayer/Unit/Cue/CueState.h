#pragma once

#include "CuePoint.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/EngineObjectDeleter.h"

#include <atomic>
#include <utility>
#include <vector>

namespace vqxfrm
{

// The beat lengths an auto beat loop may report as its length, in the order
// registered (duplicates kept). Built whole on the commanding thread and
// never changed afterwards: the audio thread only swaps one registry for
// another, and the one it drops is destroyed away from it.
class AutoLoopBeatsRegistry : public virtual ExistenceConfirmable, public RefCountedObjEx
{
public:
    using Beats = Fraction<unsigned short>;

    explicit AutoLoopBeatsRegistry (std::vector<Beats> lengthsIn) : lengths (std::move (lengthsIn)) {}

    // Numerator and denominator both equal (2/4 is not 1/2).
    bool contains (Beats beats) const noexcept
    {
        for (const auto& entry : lengths)
            if (entry.numerator == beats.numerator && entry.denominator == beats.denominator)
                return true;
        return false;
    }

    const std::vector<Beats>& getLengths() const noexcept { return lengths; }

private:
    const std::vector<Beats> lengths;
};

using AutoLoopBeatsRegistryPtr = RefCountedObjExPtr<AutoLoopBeatsRegistry, EngineObjectDeleter>;

// Every piece of a deck's cue data, owned by the cue dispatcher so that a
// change of cue behaviour loses nothing. Positions are samples (-1: none);
// beat lengths are fractions (0/1: none).
//
// Threads: the audio thread (the cue behaviours), except the two switches
// the deck's commands write directly. The back cue state, the hot-cue
// sampler number and the two switches are atomic words: the deck's published
// state and its commands read them on other threads while the deck plays.
class CueState : public ExistenceConfirmable
{
public:
    using Beats = Fraction<unsigned short>;

    explicit CueState (int hotCueCount) : hotCues (hotCueCount < 0 ? 0 : hotCueCount) {}

    CuePoint currentCue;  // the memory cue (with an out point: a stored loop)
    CuePoint currentLoop; // the running loop
    CuePoint loopOrigin;  // the loop as started; loop cuts apply to it
    CuePointList hotCues;
    std::atomic<int> hotCueSamplerNo { -1 };
    int hotLoopingNo = -1;
    int lastHotLoopNo = -1;
    bool autoBeatLoop = false;
    Beats loopBeatsOfLoop { 0, 1 };
    Beats loopBeatsOfCue { 0, 1 };
    Beats pendingLoopBeats { 0, 1 };
    Beats loopCutRatio { 1, 1 };
    Beats hotLoopBeats { 0, 1 };
    std::atomic<bool> backCueState { false };
    std::atomic<bool> hotCueSamplerEnabled { true };
    std::atomic<bool> autoBeatLoopStartMode { false };
    // While set, hot-cue launches go unquantised even with quantise on: the
    // caller has timed the launch itself. Not touched by resets.
    bool hotCueLaunchBlocked = false;
    // Empty (null) until the first registration; kept over track loads.
    AutoLoopBeatsRegistryPtr validAutoLoopBeats;
};

// Told by the cue behaviours about cue jumps, the back cue state and loops
// (the slip behaviour and the sync behaviours listen).
//
// Threads: the audio thread.
class ICueBehaveListener : public virtual ExistenceConfirmable
{
public:
    virtual ~ICueBehaveListener() = default;

    virtual void onJumpedByCue() {}
    virtual void onEnteredBackCueState() {}
    virtual void onExitedFromBackCueState() {}
    virtual void onEnteredLoop() {}
    virtual void onExitedFromLoop() {}
    virtual void onBeatLoopChanged() {}
};

} // namespace vqxfrm
