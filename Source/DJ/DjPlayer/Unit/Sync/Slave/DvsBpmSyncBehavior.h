#pragma once

#include "DjSyncSlaveBehavior.h"

namespace vqxfrm
{

// Sync of a deck under timecode control: the record sets the tempo, so the
// deck only reports whether it agrees with the master's (within 0.5 %), and
// places itself one block early on instant doubles and sequence loads so
// that the record's next block lands on the master's position. Built only
// for a deck configured for timecode control.
//
// Threads: the audio thread.
class DvsBpmSyncBehavior : public DjSyncSlaveBehavior
{
public:
    // The largest tempo difference (fraction of the target) that still
    // counts as agreeing.
    static constexpr double kMismatchRatio = 0.005;

    using DjSyncSlaveBehavior::DjSyncSlaveBehavior;

    bool isTempoUserAdjustable() override { return true; }
    // The record starts the deck: a play reservation is dropped.
    void onPlayWithSyncReq (SyncPlayStartTrigger& reservation, const PlayHeadInfo*, int) override { reservation.reset(); }
    void onInstantDoublesReq (const PlayHeadInfo* master, bool isType1, bool b1, bool b2) override;
    void onSequenceLoadPlayingPositionReq (const PlayHeadInfo* master, bool isType1, bool playAfter) override;
    void doSync (const PlayHeadInfo* master, int blockSamples) override;
    void matchMasterTempo (const PlayHeadInfo*) override {}
    void onLeave (const PlayHeadInfo*) override {}
    void onTransitioned (const PlayHeadInfo* master) override;
    void setOutputBpm (bool, double) override {}
};

} // namespace vqxfrm
