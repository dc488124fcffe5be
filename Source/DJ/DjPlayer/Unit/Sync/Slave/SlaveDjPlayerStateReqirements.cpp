/*
 * Answers yes-or-no questions about a deck from its current state, the master's play head and the
 * shared status, changing none of them. The checks build on each other: beat sync requires a
 * syncable start, which in turn requires a syncable state and a tempo within range. These calls
 * are virtual, so overriding one check also alters those built on it. Nearly all of them need a
 * grid with beats and read the play position afresh, so an answer holds just for the moment of the
 * call.
 */
#include "SlaveDjPlayerStateReqirements.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/IFormattedBeatGrid.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Audio/Sync/ISyncMaster.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Core/ScanBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/DVS/DVSBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Slicer/SlicerBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Slip/SlipBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
// The deck's grid when it has beats.
FormattedBeatGridPtr requirementGrid (DjPlayerCore& core)
{
    // An empty grid is turned into a null pointer, so callers need one test for both "no grid" and
    // "no beats".
    FormattedBeatGridPtr grid = core.getDjState().getFormattedBeatGrid();
    if (grid.get() != nullptr && ! grid->hasBeats())
        grid.reset();
    return grid;
}

// d minus its nearest whole number, halves away from zero: (-0.5, 0.5].
double distanceToWholeBeat (double d) noexcept
{
    // For example, 2.97 gives -0.03 and 1.5 gives -0.5, which is returned as 0.5 so that a
    // half-beat offset has one representation.
    const double reduced = d - std::round (d);
    return reduced == -0.5 ? 0.5 : reduced;
}

int floorSamplesOfMs (int ms) noexcept
{
    return static_cast<int> (std::floor (UnitOfTime::getSamplesPerMs() * ms));
}
} // namespace

SlaveDjPlayerStateReqirements::SlaveDjPlayerStateReqirements (double minBpm, double maxRatio, double halfRatio,
                                                              double doubleRatio) noexcept
    : minSyncBpm (minBpm), maxSyncRatio (maxRatio), halfRateRatio (halfRatio), doubleRateRatio (doubleRatio)
{
}

// One instance serves all who fall back on it, so a policy or multi-BPM setting stored here
// reaches every one of them.
SlaveDjPlayerStateReqirements& SlaveDjPlayerStateReqirements::getDefault()
{
    // The holder's count keeps the instance until exit.
    static const SlaveDjPlayerStateReqirementsPtr instance (new SlaveDjPlayerStateReqirements());
    return *instance;
}

//==============================================================================
bool SlaveDjPlayerStateReqirements::isSyncableState (DjPlayerCore& core, const PlayHeadInfo* master,
                                                     const SlaveDjPlayerSharedStatus&, const ISyncSlave* own)
{
    // A record in absolute mode owns the deck's position and tempo.
    if (auto* dvs = core.getDVSBehavior(); dvs != nullptr && ExistenceConfirmable::confirm (dvs) && dvs->isAbsoluteMode())
        return false;
    // Only the addresses are compared: a deck whose own slave object is the master's source would
    // otherwise follow itself.
    return master != nullptr && master->source != static_cast<const void*> (own)
        && requirementGrid (core).get() != nullptr;
}

bool SlaveDjPlayerStateReqirements::isBpmWithinRange (DjPlayerCore& core, const PlayHeadInfo* master,
                                                      const SlaveDjPlayerSharedStatus& shared, bool useSharedRate)
{
    if (! ExistenceConfirmable::confirm (master))
    {
        VQX_CHECK_FAILED ("isBpmWithinRange");
        return false;
    }
    const FormattedBeatGridPtr grid = requirementGrid (core);
    if (grid.get() == nullptr)
        return false;

    const int beat = grid->getBeatIndexAtSample (core.getDjState().playingPos.load (std::memory_order_relaxed), 0.0);
    const double own = grid->getSectionBpm (beat, 1);
    if (! (own > 0.0))
        return false;
    // The shared rate judges the deck at the rate it already follows; otherwise the rate is worked
    // out anew from the current beat.
    const double rate = useSharedRate ? shared.syncRate : getSyncRate (core, master);
    // A master at 174 BPM over a deck at 85 gives 2.05 at rate 1 and fails the default limit of 2,
    // but 1.02 at rate 0.5 and passes. There is no lower limit.
    return master->bpm * rate / own <= maxSyncRatio;
}

double SlaveDjPlayerStateReqirements::getSyncRate (DjPlayerCore& core, const PlayHeadInfo* master)
{
    // Tested before the confirmations, so having no master is an ordinary case and reports no
    // failed check.
    if (! isMultiBpmSync() || master == nullptr)
        return 1.0;
    if (! ExistenceConfirmable::confirm (master) || ! ExistenceConfirmable::confirm (core.getStretchBehavior()))
    {
        VQX_CHECK_FAILED ("getSyncRate");
        return 1.0;
    }
    const FormattedBeatGridPtr grid = requirementGrid (core);
    if (grid.get() == nullptr)
        return 1.0;

    const int beat = std::clamp (grid->getBeatIndexAtSample (core.getDjState().playingPos.load (std::memory_order_relaxed), 1.0),
                                 0, grid->size() - 1);
    const double own = (*grid)[beat].bpm;
    // With the default ratios and a master at 120 BPM, a deck below 90 follows at 0.5, from 90 to
    // 180 at 1, and above 180 at 2. A 70 BPM deck thus aims for 60 rather than 120.
    if (halfRateRatio * master->bpm > own)
        return 0.5;
    if (own <= doubleRateRatio * master->bpm)
        return 1.0;
    return 2.0;
}

bool SlaveDjPlayerStateReqirements::isSyncableStart (DjPlayerCore& core, const PlayHeadInfo* master,
                                                     const SlaveDjPlayerSharedStatus& shared, const ISyncSlave* own,
                                                     const CuePoint* point, bool useSharedRate)
{
    // A null master must be ruled out here, before its fields are read; the resync flag and hold
    // mark block a start whatever the tempos are.
    if (getBeatSyncPolicy() == 1 || master == nullptr || ! master->masterRunning || shared.resyncRequired
        || shared.syncHoldMark >= 0)
        return false;
    if (! isSyncableState (core, master, shared, own) || ! isBpmWithinRange (core, master, shared, useSharedRate))
        return false;

    auto& state = core.getDjState();
    auto* stretch = core.getStretchBehavior();
    if (ExistenceConfirmable::confirm (stretch) && stretch->isScratching())
        return false;
    if (auto* scan = core.getScanBehavior(); ExistenceConfirmable::confirm (scan) && scan->isScanning())
        return false;

    const int position = state.playingPos.load (std::memory_order_relaxed);
    const int length = state.getTotalLengthInSample();
    const bool reverse = state.reverse.load (std::memory_order_relaxed);
    // There must be material left in the direction of travel: in a track of 1000 samples, forward
    // play is refused from position 999 and reverse play at 0.
    if (reverse ? position < 1 : position >= length - 1)
        return false;
    if (state.isPlayingReverse())
        return false;
    if (auto* slicer = core.getSlicerBehavior(); ExistenceConfirmable::confirm (slicer) && slicer->isUnitHeld())
        return false;
    // A record under timecode control starts the deck, not the master.
    if (auto* dvs = core.getDVSBehavior(); dvs != nullptr && ExistenceConfirmable::confirm (dvs) && dvs->isExternalMode())
        return false;

    const FormattedBeatGridPtr grid = requirementGrid (core);
    if (grid.get() == nullptr)
        return false;

    // While slip runs underneath, the background position is where the deck
    // will land: it must lie on the grid at a tempo the deck can start at.
    int reference = position;
    if (auto* slip = core.getSlipBehavior(); ExistenceConfirmable::confirm (slip) && slip->getBackGroundPlayer().isRunning())
    {
        reference = static_cast<int> (slip->getBackGroundPlayer().getPosition());
        const int beat = std::clamp (grid->getBeatIndexAtSample (reference, 1.0), 0, grid->size() - 1);
        if ((*grid)[beat].bpm < minSyncBpm)
            return false;
    }
    // Past the last beat there is no further beat to align with. Without slip this tests the play
    // position itself.
    if (grid->getLastBeatSample() < reference)
        return false;

    const CuePoint* loop = point;
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (loop == nullptr && ExistenceConfirmable::confirm (dispatcher))
        loop = &dispatcher->getCueState().currentLoop;
    // Having no valid loop is no obstacle, but a valid one must sit on the grid, or its repeats
    // would carry the deck off the beat.
    return loop == nullptr || ! loop->isValidLoop() || isCueOnBeatGrid (core, *loop);
}

bool SlaveDjPlayerStateReqirements::isBeatSyncable (DjPlayerCore& core, const PlayHeadInfo* master,
                                                    const SlaveDjPlayerSharedStatus& shared, const ISyncSlave* own,
                                                    bool synced)
{
    // With no loop passed, the deck's current loop is the one tested; `synced` selects the rate
    // already shared over a newly computed one.
    if (! isSyncableStart (core, master, shared, own, nullptr, synced))
        return false;
    if (! core.getDjState().playing.load (std::memory_order_relaxed))
        return false;
    if (auto* dispatcher = core.getCueBehaveDispatcher(); ExistenceConfirmable::confirm (dispatcher))
    {
        const auto& cues = dispatcher->getCueState();
        if (cues.backCueState || cues.hotCueSamplerNo >= 0)
            return false;
    }
    auto* stretch = core.getStretchBehavior();
    // A missing stretch behaviour counts as not adjusting, so it does not block beat sync.
    return ! ExistenceConfirmable::confirm (stretch) || ! stretch->isVinylSpeedAdjusting();
}

bool SlaveDjPlayerStateReqirements::isCueOnBeatGrid (DjPlayerCore& core, const CuePoint& point)
{
    const FormattedBeatGridPtr grid = requirementGrid (core);
    return grid.get() != nullptr && point.isOnBeatGrid (grid.get());
}

bool SlaveDjPlayerStateReqirements::isSyncablePlayPositionMsAt (DjPlayerCore& core, int slaveMs,
                                                                const PlayHeadInfo* master, int masterMs)
{
    if (! ExistenceConfirmable::confirm (master))
    {
        VQX_CHECK_FAILED ("isSyncablePlayPositionMsAt");
        return false;
    }
    auto& state = core.getDjState();
    if (state.isPlayingReverse() || ! (master->bpm > 0.0))
    {
        VQX_CHECK_FAILED ("isSyncablePlayPositionMsAt");
        return false;
    }
    if (requirementGrid (core).get() == nullptr)
    {
        VQX_CHECK_FAILED ("isSyncablePlayPositionMsAt");
        return false;
    }
    // Both targets are floored to whole samples before comparing, and a target exactly at the play
    // head still counts as ahead.
    return floorSamplesOfMs (slaveMs) >= state.playingPos.load (std::memory_order_relaxed)
        && floorSamplesOfMs (masterMs) >= master->deckPosition;
}

bool SlaveDjPlayerStateReqirements::needsPhaseCorrection (DjPlayerCore& core, const PlayHeadInfo* master,
                                                          const SlaveDjPlayerSharedStatus& shared)
{
    // Without regular master beats the fractional beat position gives no phase to correct against.
    if (master == nullptr || master->irregularBeats)
        return false;

    auto& state = core.getDjState();
    const int position = state.playingPos.load (std::memory_order_relaxed);

    // A delayed jump that the play head has not reached yet: the deck is
    // about to move anyway.
    StereoAudioSourcePtr<> source;
    source.takeFrom (state.source);
    if (source.get() != nullptr)
    {
        if (const WarpPoint* warp = source->getWarpPoint(); warp != nullptr && warp->oneShot && warp->hasEntrance())
        {
            const bool reverse = state.reverse.load (std::memory_order_relaxed);
            // Reverse play meets the warp's exit first, forward play its entrance. With an
            // entrance at sample 1000, a deck moving forward at 900 is left alone until it gets
            // there.
            if (reverse ? position > warp->exit.sample : position < warp->entrance.sample)
                return false;
        }
    }

    const FormattedBeatGridPtr grid = requirementGrid (core);
    if (grid.get() == nullptr || grid->getBeatIndexAtSample (position, 1.0) >= grid->size())
        return false;

    // The phase at the sample's exact time (a whole-millisecond lookup would
    // be up to 0.002 beat off at 120 BPM).
    const double own = grid->positionMsToPpq (UnitOfTime::samplesToMs (position), -1);
    const double rate = shared.syncRate;
    // The difference is counted in beats of whichever side has the longer ones, scaling the other.
    // At rate 2, deck beat 17 against master beat 8 gives 1, in phase. At rate 0.5, deck beat 4.5
    // against master beat 8 also gives 1: the deck may sit on its half beat, since the master has
    // a beat there. Multiplying by the rate in that case would give 0.5 and force a needless move.
    const double d = rate >= 1.0 ? own - rate * master->ppqPosition : own / rate - master->ppqPosition;
    return std::fabs (distanceToWholeBeat (d)) > kPhaseTolerance;
}

} // namespace vqxfrm
