#include "BeatSyncBehavior.h"

#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

#include <cfloat>
#include <cmath>

namespace vqxfrm
{

namespace
{
// Quantise kinds of the cue behaviour.
constexpr int kBeatSyncHotCueKind = 1;
constexpr int kBeatSyncLoopKind = 2;
} // namespace

void BeatSyncBehavior::onHotCueLaunchWithSyncReq (SyncHotCueLaunchTrigger& reservation, const PlayHeadInfo* master,
                                                  int blockSamples)
{
    auto* stretch = core.getStretchBehavior();
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (playerState.playing.load (std::memory_order_relaxed) && ExistenceConfirmable::confirm (stretch)
        && ! stretch->isScratching() && ExistenceConfirmable::confirm (dispatcher))
    {
        const auto& hotCues = dispatcher->getCueState().hotCues;
        const int index = reservation.hotCueIndex;
        const bool isLoop = index >= 0 && index < hotCues.size() && hotCues.getCuePoint (index).isValidLoop();
        // A launch that does not land on the grid moves the deck off the
        // master's phase.
        if (! dispatcher->refBehavior().isQuantizeTarget (isLoop ? kBeatSyncLoopKind : kBeatSyncHotCueKind))
            shared.resyncRequired = true;
    }
    DjSyncSlaveBehavior::onHotCueLaunchWithSyncReq (reservation, master, blockSamples);
}

void BeatSyncBehavior::doSync (const PlayHeadInfo* master, int)
{
    if (master == nullptr)
        return;

    auto* stretch = core.getStretchBehavior();
    if (ExistenceConfirmable::confirm (stretch) && std::fabs (stretch->getBendRatioDiff()) >= FLT_EPSILON)
    {
        // A bend takes the deck off the phase on purpose: only the tempo
        // follows now, and the next block moves the deck to BPM sync.
        shared.resyncRequired = true;
        functions().syncOutputBpmWithMaster (this, master);
        return;
    }

    if (requirements().usesLoopTempo())
        functions().syncOutputBpmWithLoop (this, master);
    else
        functions().syncOutputBpmWithMaster (this, master);

    if (requirements().needsPhaseCorrection (core, master, shared))
        functions().syncPlayingPosWithMaster (this, master, shared.syncRate);
}

void BeatSyncBehavior::matchMasterTempo (const PlayHeadInfo* master)
{
    functions().syncOutputBpmWithMasterBeat (this, master);
}

void BeatSyncBehavior::onLeave (const PlayHeadInfo* master)
{
    functions().syncOutputBpmWithMasterBeat (this, master);
}

void BeatSyncBehavior::onPlayPositionSynced (SyncPlayPositionTrigger& reservation)
{
    if (reservation.leaveBeatSync)
        shared.resyncRequired = true;
}

} // namespace vqxfrm
