#pragma once

#include "DjSyncSlaveBehavior.h"

namespace vqxfrm
{

// The master's tempo lies beyond what the deck may be asked to play (more
// than the requirements' largest ratio of the deck's own): the deck runs at
// the top of its allowed range while this lasts.
//
// Threads: the audio thread.
class OutOfRangeBehavior : public DjSyncSlaveBehavior
{
public:
    using DjSyncSlaveBehavior::DjSyncSlaveBehavior;

    bool isTempoUserAdjustable() override { return false; }
    void doSync (const PlayHeadInfo* master, int blockSamples) override;
    void matchMasterTempo (const PlayHeadInfo* master) override;
    void onLeave (const PlayHeadInfo*) override {}
    void updateSyncRate (const PlayHeadInfo*) override {}
};

} // namespace vqxfrm
