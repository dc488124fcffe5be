#pragma once

#include "ISyncSlavePlayer.h"
#include "SyncPlayStartTrigger.h"

#include "Source/Audio/Sync/PlayHeadInfo.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"
#include "Source/Common/Tools/RefCountedObjEx.h"

namespace vqxfrm
{

class AudioPlayerState;

// The arithmetic that makes a player follow the tempo master: the phase
// difference between the slave's beat grid and the master's play head,
// starts on the master's next quantise point or in phase with its beat,
// corrections of a drifting play position, and the output tempo that
// matches the master (a playing loop stretched to whole master beats).
//
// Beat phases are reduced to (-0.5, 0.5] beats. Sample counts use the
// process-wide time units; tempos are in BPM.
//
// Threads: the audio thread, inside the block in which the slave's sync
// behaviour runs; the play head is read without a lock (the sync manager
// rewrites it only before the slaves are processed). Keeps no state of its
// own: the only thing it writes is the slave's phaseOffset.
class SlavePlayerFunctions : public virtual ExistenceConfirmable, public RefCountedObjEx
{
public:
    explicit SlavePlayerFunctions (bool allowNegativePositionsIn = true) noexcept
        : allowNegativePositions (allowNegativePositionsIn)
    {
    }

    ~SlavePlayerFunctions() override = default;

    // The shared instance for behaviours given none (made on first use,
    // destroyed at exit).
    static SlavePlayerFunctions& getDefault();

    // The slave's phase relative to the master: the master's position minus
    // the slave's, reduced to (-0.5, 0.5] beats. 0 without a grid or beat.
    virtual double getDiffPpqWithMaster (ISyncSlavePlayer* slave, const PlayHeadInfo* master);

    // Starts the slave on the master's next multiple of `quantiseBeats` when
    // that lies within this block of `blockFrames` (a point passed less than
    // `toleranceMs` ago starts at once, skipping what it missed). True when
    // the start was made (or the trigger is unusable and must be cleared).
    virtual bool triggerAtQuantizedPos (ISyncSlavePlayer* slave, const PlayHeadInfo* master,
                                        SyncPlayStartTrigger* trigger, int blockFrames, int toleranceMs,
                                        double quantiseBeats);

    // Starts the slave in phase with the master's beat: after a wait within
    // the block or at an offset into the material. True when started.
    virtual bool triggerWithBeatSync (ISyncSlavePlayer* slave, const PlayHeadInfo* master,
                                      SyncPlayStartTrigger* trigger, int blockFrames);

    // Moves a slave more than 9 samples out of phase back into phase
    // (`beatRatio` slave beats per master beat), across a loop's end.
    virtual void syncPlayingPosWithMaster (ISyncSlavePlayer* slave, const PlayHeadInfo* master, double beatRatio);

    virtual void syncOutputBpmWithMaster (ISyncSlavePlayer* slave, const PlayHeadInfo* master);
    virtual void syncOutputBpmWithMasterBeat (ISyncSlavePlayer* slave, const PlayHeadInfo* master);

    // With a loop playing, the output tempo makes the loop last a whole
    // number of master beats.
    virtual void syncOutputBpmWithLoop (ISyncSlavePlayer* slave, const PlayHeadInfo* master);

    // Starts a delayed slave at the position that is in phase once the delay
    // has passed. True when started.
    virtual bool triggerWithPhaseAdjust (ISyncSlavePlayer* slave, const PlayHeadInfo* master,
                                         SyncPlayStartTrigger* trigger);

    // The master's beat phase, `aheadPlaying` (counted only while the slave
    // outputs audio, backwards in reverse) and `ahead` samples on, relative
    // to the grid of the slave's track.
    double getPhaseDiffInBeats (const PlayHeadInfo& master, AudioPlayerState& state, int aheadPlaying, int ahead);

    // Slave samples by which `position` must move (forward when positive)
    // to be in phase with the master, the slave's phase shifted by `offset`
    // beats, following at `ratio` slave beats per master beat.
    int getPhaseAdjustSamples (const PlayHeadInfo& master, AudioPlayerState& state, int position, double offset,
                               double ratio);

    // x reduced to (-0.5, 0.5]: x minus its nearest whole number, a half
    // going up.
    static double reducePhase (double beats) noexcept;

    // Every creator sets it: a corrected position before the start of the
    // track is accepted.
    bool allowNegativePositions;
};

} // namespace vqxfrm
