#pragma once

#include "DjSyncSlaveBehavior.h"

namespace vqxfrm
{

// The deck follows the master's tempo (a loop's length in whole master
// beats) and holds its beat phase: a phase error above 0.01 beat is jumped
// away. A pitch bend, an unquantised hot-cue launch or a position sync that
// leaves beat sync loses the phase lock: the deck then goes to BPM sync
// until it passes through unsyncable. The user's tempo is ignored.
//
// Threads: the audio thread.
class BeatSyncBehavior : public DjSyncSlaveBehavior
{
public:
    using DjSyncSlaveBehavior::DjSyncSlaveBehavior;

    bool isTempoUserAdjustable() override { return false; }
    void onHotCueLaunchWithSyncReq (SyncHotCueLaunchTrigger& reservation, const PlayHeadInfo* master,
                                    int blockSamples) override;
    void doSync (const PlayHeadInfo* master, int blockSamples) override;
    void matchMasterTempo (const PlayHeadInfo* master) override;
    void onLeave (const PlayHeadInfo* master) override;
    void onPlayPositionSynced (SyncPlayPositionTrigger& reservation) override;
};

} // namespace vqxfrm
