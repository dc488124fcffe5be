#pragma once

#include "DjSyncSlaveBehavior.h"

namespace vqxfrm
{

// The deck follows the master's tempo (not its phase) and starts reserved
// operations in phase with it: a play, a hot-cue launch from a stopped deck,
// or a loop started from the cue standby waits in silence for the master's
// beat, or starts at an offset into the material, within the block where it
// lands in phase. The user's tempo is ignored.
//
// Threads: the audio thread.
class BpmSyncBehavior : public DjSyncSlaveBehavior
{
public:
    using DjSyncSlaveBehavior::DjSyncSlaveBehavior;

    bool isTempoUserAdjustable() override { return false; }
    void onPlayWithSyncReq (SyncPlayStartTrigger& reservation, const PlayHeadInfo* master, int blockSamples) override;
    void onHotCueLaunchWithSyncReq (SyncHotCueLaunchTrigger& reservation, const PlayHeadInfo* master,
                                    int blockSamples) override;
    void onAutoBeatLoopWithSyncReq (SyncAutoBeatLoopTrigger& reservation, const PlayHeadInfo* master,
                                    int blockSamples) override;
    void onSlipBeatLoopWithSyncReq (SyncSlipBeatLoopTrigger& reservation, const PlayHeadInfo* master,
                                    int blockSamples) override;
    void onLoopCutWithSyncReq (SyncLoopCutTrigger& reservation, const PlayHeadInfo* master, int blockSamples) override;
    void onReloopWithSyncReq (SyncPlayStartTrigger& reservation, const PlayHeadInfo* master, int blockSamples) override;
    void doSync (const PlayHeadInfo* master, int blockSamples) override;
    void matchMasterTempo (const PlayHeadInfo* master) override;
    void onLeave (const PlayHeadInfo* master) override;

private:
    // Starts `reservation` in phase when the slave functions find the
    // landing in this block (then it is reset); else it waits.
    void startInPhase (SyncPlayStartTrigger& reservation, const PlayHeadInfo* master, int blockSamples);
    bool playing() const noexcept;
    bool syncableStart (const PlayHeadInfo* master, const CuePoint* point);
};

} // namespace vqxfrm
