/*
 * Lets a deck run at the sync master's tempo and tries to start reserved operations so that they
 * land in phase with it. The reservation handlers share one pattern: when the deck's state allows
 * it and syncableStart agrees, startInPhase makes an attempt for this block; otherwise a plain
 * play starts at once and the other operations go to the base class. A reservation that is not
 * reset comes back with the next block, so waiting is simply a repeated attempt. Meanwhile doSync
 * keeps the output tempo on the master's.
 */
#include "BpmSyncBehavior.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"

namespace vqxfrm
{

bool BpmSyncBehavior::playing() const noexcept
{
    return playerState.playing.load (std::memory_order_relaxed);
}

// The point is the hot cue or stored loop the deck would start from; null stands for a start
// without such a point.
bool BpmSyncBehavior::syncableStart (const PlayHeadInfo* master, const CuePoint* point)
{
    return requirements().isSyncableStart (core, master, shared, owner, point, true);
}

void BpmSyncBehavior::startInPhase (SyncPlayStartTrigger& reservation, const PlayHeadInfo* master, int blockSamples)
{
    // On false the reservation must stay untouched, because handleReservations finds it by its
    // requestedAt in the next block and tries again.
    if (functions().triggerWithBeatSync (this, master, &reservation, blockSamples))
        reservation.reset();
}

void BpmSyncBehavior::onPlayWithSyncReq (SyncPlayStartTrigger& reservation, const PlayHeadInfo* master, int blockSamples)
{
    // Built before any branch, this local outlives every reset of the reservation below and is
    // destroyed only when the handler returns.
    const RememberedOperation remember (*this, Remembered::play, reservation);
    if (! playing() && syncableStart (master, nullptr))
    {
        startInPhase (reservation, master, blockSamples);
        return;
    }
    // Reached when the deck already plays or no synced start is possible. A negative requestedAt
    // means nothing is reserved, so nothing may be started.
    if (reservation.requestedAt >= 0.0)
        playNow (reservation.client);
    reservation.reset();
}

void BpmSyncBehavior::onHotCueLaunchWithSyncReq (SyncHotCueLaunchTrigger& reservation, const PlayHeadInfo* master,
                                                 int blockSamples)
{
    const RememberedOperation remember (*this, Remembered::hotCueLaunch, reservation);
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        CheckMessage::report ("Source/DJ/DjPlayer/Unit/Sync/Slave/BpmSyncBehavior", "onHotCueLaunchWithSyncReq");
        reservation.reset();
        return;
    }
    // A launch can wait over several blocks, so the index and the in point are checked against the
    // hot cues as they are now.
    const auto& hotCues = dispatcher->getCueState().hotCues;
    const int index = reservation.hotCueIndex;
    if (index < 0 || index >= hotCues.size() || hotCues.getCuePoint (index).getInPoint() < 0)
    {
        reservation.reset();
        return;
    }
    if (! playing() && syncableStart (master, &hotCues.getCuePoint (index)))
    {
        startInPhase (reservation, master, blockSamples);
        return;
    }
    DjSyncSlaveBehavior::onHotCueLaunchWithSyncReq (reservation, master, blockSamples);
}

void BpmSyncBehavior::onAutoBeatLoopWithSyncReq (SyncAutoBeatLoopTrigger& reservation, const PlayHeadInfo* master,
                                                 int blockSamples)
{
    const RememberedOperation remember (*this, Remembered::autoBeatLoop, reservation);
    // Loops shorter than a beat start at once.
    if (playerState.isOnCueStandby() && reservation.beats.numerator >= reservation.beats.denominator
        && syncableStart (master, nullptr))
    {
        startInPhase (reservation, master, blockSamples);
        return;
    }
    DjSyncSlaveBehavior::onAutoBeatLoopWithSyncReq (reservation, master, blockSamples);
}

void BpmSyncBehavior::onSlipBeatLoopWithSyncReq (SyncSlipBeatLoopTrigger& reservation, const PlayHeadInfo* master,
                                                 int blockSamples)
{
    const RememberedOperation remember (*this, Remembered::slipBeatLoop, reservation);
    // Comparing the fraction's two parts avoids a division: 1/2 gives 1 >= 2, which fails, while
    // 4/1 passes and may wait for the master.
    if (playerState.isOnCueStandby() && reservation.beats.numerator >= reservation.beats.denominator
        && syncableStart (master, nullptr))
    {
        startInPhase (reservation, master, blockSamples);
        return;
    }
    DjSyncSlaveBehavior::onSlipBeatLoopWithSyncReq (reservation, master, blockSamples);
}

void BpmSyncBehavior::onLoopCutWithSyncReq (SyncLoopCutTrigger& reservation, const PlayHeadInfo* master,
                                            int blockSamples)
{
    const RememberedOperation remember (*this, Remembered::loopCut, reservation);
    auto* dispatcher = core.getCueBehaveDispatcher();
    // Without a valid current loop there is nothing to cut in phase, so the base handler takes the
    // request.
    const bool loopSet = ExistenceConfirmable::confirm (dispatcher) && dispatcher->getCueState().currentLoop.isValidLoop();
    if (playerState.isOnCueStandby() && loopSet && syncableStart (master, nullptr))
    {
        startInPhase (reservation, master, blockSamples);
        return;
    }
    DjSyncSlaveBehavior::onLoopCutWithSyncReq (reservation, master, blockSamples);
}

void BpmSyncBehavior::onReloopWithSyncReq (SyncPlayStartTrigger& reservation, const PlayHeadInfo* master,
                                           int blockSamples)
{
    const RememberedOperation remember (*this, Remembered::reloop, reservation);
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (playerState.isOnCueStandby() && ExistenceConfirmable::confirm (dispatcher))
    {
        const auto& cues = dispatcher->getCueState();
        // Waiting makes sense only when no loop is active and the stored cue is itself a loop; the
        // start is then judged at that loop's point.
        if (! cues.currentLoop.isValidLoop() && cues.currentCue.isValidLoop()
            && syncableStart (master, &cues.currentCue))
        {
            startInPhase (reservation, master, blockSamples);
            return;
        }
    }
    DjSyncSlaveBehavior::onReloopWithSyncReq (reservation, master, blockSamples);
}

void BpmSyncBehavior::doSync (const PlayHeadInfo* master, int)
{
    // Without a master the output tempo stays as it was last set.
    if (master != nullptr)
        setOutputBpm (true, master->bpm);
}

void BpmSyncBehavior::matchMasterTempo (const PlayHeadInfo* master)
{
    functions().syncOutputBpmWithMasterBeat (this, master);
}

void BpmSyncBehavior::onLeave (const PlayHeadInfo* master)
{
    functions().syncOutputBpmWithMasterBeat (this, master);
}

} // namespace vqxfrm
