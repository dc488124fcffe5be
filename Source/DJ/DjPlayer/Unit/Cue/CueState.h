#pragma once

#include "CuePoint.h"

#include <vector>

namespace vqxfrm
{

// Every piece of a deck's cue data, owned by the cue dispatcher so that a
// change of cue behaviour loses nothing. Positions are samples (-1: none);
// beat lengths are fractions (0/1: none).
//
// Threads: the audio thread (the cue behaviours), except the two switches
// the deck's commands write directly.
class CueState : public ExistenceConfirmable
{
public:
    using Beats = Fraction<unsigned short>;

    explicit CueState (int hotCueCount) : hotCues (hotCueCount < 0 ? 0 : hotCueCount) {}

    CuePoint currentCue;  // the memory cue (with an out point: a stored loop)
    CuePoint currentLoop; // the running loop
    CuePoint loopOrigin;  // the loop as started; loop cuts apply to it
    CuePointList hotCues;
    int hotCueSamplerNo = -1;
    int hotLoopingNo = -1;
    int lastHotLoopNo = -1;
    bool autoBeatLoop = false;
    Beats loopBeatsOfLoop { 0, 1 };
    Beats loopBeatsOfCue { 0, 1 };
    Beats pendingLoopBeats { 0, 1 };
    Beats loopCutRatio { 1, 1 };
    Beats hotLoopBeats { 0, 1 };
    bool backCueState = false;
    bool hotCueSamplerEnabled = true;
    bool autoBeatLoopStartMode = false;
    std::vector<Beats> validAutoLoopBeats;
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
