#pragma once

#include "Source/Audio/Sync/ISyncMaster.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueState.h"

namespace vqxfrm
{

// A deck as a tempo master candidate: once per block the sync manager asks
// it whether it may lead (getSubPriorityAsSyncMaster: 0 yes, -1 no) and
// for its play head (getPlayingPos), which every following deck then reads
// in the same block. A deck offers itself only while it plays forward
// normally on a beat grid of at least the configured minimum tempo, and not
// in the election right after its play head jumped.
//
// The record it publishes: the position (the slip background position while
// slip runs underneath), its beat position at the position's exact sample
// time, the tempo of the 4 beats from the current beat (of a loop of 1.5 to
// 8.5 beats: the loop's) times the deck's tempo and bend, the time
// signature, the loop, and the deck's own play position, tempo ratio and
// ramp state. Without a beat grid the play head is null.
//
// Threads: everything on the audio thread, inside the sync manager's
// pre-render hook and the cue behaviours' handlers; setOwnerSlave while the
// deck is built.
class DjSyncMasterBehavior : public DjPlayerCore::Behavior, public ISyncMaster, public ICueBehaveListener
{
public:
    explicit DjSyncMasterBehavior (DjPlayerCore& core);
    ~DjSyncMasterBehavior() override;

    // The deck's follower side, published as the record's owner.
    void setOwnerSlave (ISyncSlave* slave) noexcept { ownerSlave = slave; }
    ISyncSlave* getOwnerSlave() const noexcept { return ownerSlave; }

    // ISyncMaster
    const PlayHeadInfo* getPlayHead() const override { return playHead; }
    PlayHeadInfo* getOwnPlayHead() override { return &record; }
    const PlayHeadInfo* getPlayingPos (int numSamples) override;
    bool isSameAsSlave (const ISyncSlave* slave) const override { return slave == ownerSlave; }
    int getSubPriorityAsSyncMaster (int isLocalManager, bool isCurrentMaster, bool nominated, bool excluded) override;

    // The deck's play head jumped during this block (it sits out the next
    // election).
    void markJumped() noexcept { jumpedThisBlock = true; }

    // ICueBehaveListener
    void onJumpedByCue() override { jumpedThisBlock = true; }

private:
    int publishedPosition();
    bool isPlayingNormalyForSync();
    void publishGrid (const IFormattedBeatGrid& grid, int position);
    void publishWithoutGrid();

    ISyncSlave* ownerSlave = nullptr;
    PlayHeadInfo record;
    const PlayHeadInfo* playHead = nullptr;
    bool jumpedThisBlock = false;
};

} // namespace vqxfrm
