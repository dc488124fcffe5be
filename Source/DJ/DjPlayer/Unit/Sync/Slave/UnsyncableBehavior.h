#pragma once

#include "DjSyncSlaveBehavior.h"

namespace vqxfrm
{

// No master to follow (sync off, no master, this deck leads, no grid): the
// deck keeps its own tempo, which the user sets. Entering it forgets a lost
// phase lock and a tempo mismatch.
//
// Threads: the audio thread.
class UnsyncableBehavior : public DjSyncSlaveBehavior
{
public:
    using DjSyncSlaveBehavior::DjSyncSlaveBehavior;

    bool isSyncing() override { return false; }
    bool isTempoUserAdjustable() override { return true; }
    void doSync (const PlayHeadInfo*, int) override {}
    void matchMasterTempo (const PlayHeadInfo*) override {}
    void onLeave (const PlayHeadInfo*) override {}
    void onTransitioned (const PlayHeadInfo* master) override
    {
        shared.resyncRequired = false;
        shared.bpmMismatch = false;
        DjSyncSlaveBehavior::onTransitioned (master);
    }
    void updateSyncRate (const PlayHeadInfo*) override {}
};

} // namespace vqxfrm
