/*
 * Gives the slave behaviours their common base, mostly as direct fallbacks. Each with-sync handler
 * carries out its reserved command at once, without aligning it to the master, through the deck's
 * stretch, slip or cue unit, and then empties the reservation. For an aligned start,
 * RememberedOperation records which reservation is being served, and triggerWithAdjust later
 * issues that operation with a wait and a position shift. The units are fetched from the core and
 * confirmed on every call, and a missing one is reported instead of used. The sync rate is kept in
 * the status shared with the dispatcher, where setOutputBpm reads it back.
 */
#include "DjSyncSlaveBehavior.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/IFormattedBeatGrid.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/Unit/Core/IDjPlayerCoreListener.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/Slip/SlipBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vqxfrm
{

DjSyncSlaveBehavior::DjSyncSlaveBehavior (DjPlayerCore& coreIn, SlaveDjPlayerSharedStatus& sharedIn, ISyncSlave* ownerIn,
                                          SlavePlayerFunctions* functionsIn,
                                          SlaveDjPlayerStateReqirements* requirementsIn)
    : DjPlayerCore::Behavior (coreIn), shared (sharedIn), owner (ownerIn)
{
    // Both pointers may be null, as the dummy behaviour passes them; requirements() and
    // functions() then answer with the defaults.
    requirementsHeld = requirementsIn;
    functionsHeld = functionsIn;
}

DjSyncSlaveBehavior::~DjSyncSlaveBehavior() = default;

SlaveDjPlayerStateReqirements& DjSyncSlaveBehavior::requirements() const noexcept
{
    // Confirmed on each call rather than once at construction, so callers get a usable reference
    // even when nothing is held.
    auto* held = requirementsHeld.get();
    return ExistenceConfirmable::confirm (held) ? *held : SlaveDjPlayerStateReqirements::getDefault();
}

SlavePlayerFunctions& DjSyncSlaveBehavior::functions() const noexcept
{
    auto* held = functionsHeld.get();
    return ExistenceConfirmable::confirm (held) ? *held : SlavePlayerFunctions::getDefault();
}

// A grid without beats is handed out as null, so callers need only one test before they index a
// beat or rely on a tempo.
FormattedBeatGridPtr DjSyncSlaveBehavior::grid() const
{
    FormattedBeatGridPtr held = playerState.getFormattedBeatGrid();
    if (held.get() != nullptr && ! held->hasBeats())
        held.reset();
    return held;
}

void DjSyncSlaveBehavior::notifySyncStateChanged()
{
    core.notifyDeck<&IDjPlayerCoreListener::onSyncStateChanged> (nullptr);
}

// Marks the reservation being served for as long as this object lives. The kind and the pointer
// are set as a pair because triggerWithAdjust casts the pointer according to the kind, so a kind
// that does not match the trigger's type would break that cast. The reservation must outlive the
// scope.
DjSyncSlaveBehavior::RememberedOperation::RememberedOperation (DjSyncSlaveBehavior& b, Remembered kind,
                                                               SyncPlayStartTrigger& reservation) noexcept
    : behavior (b), previousKind (b.rememberedKind), previous (b.remembered)
{
    behavior.rememberedKind = kind;
    behavior.remembered = &reservation;
}

DjSyncSlaveBehavior::RememberedOperation::~RememberedOperation()
{
    // Puts back the earlier pair instead of clearing it, so scopes can nest.
    behavior.rememberedKind = previousKind;
    behavior.remembered = previous;
}

//==============================================================================
void DjSyncSlaveBehavior::playNow (IControlClient* client)
{
    auto* stretch = core.getStretchBehavior();
    if (! ExistenceConfirmable::confirm (stretch))
    {
        VQX_CHECK_FAILED ("onPlayWithSyncReq");
        return;
    }
    stretch->reqPlay (client, StretchBehavior::kKeepPosition, 0);
}

void DjSyncSlaveBehavior::onPlayWithSyncReq (SyncPlayStartTrigger& reservation, const PlayHeadInfo*, int)
{
    // A negative requestedAt starts nothing, but the reservation is still emptied below.
    if (reservation.requestedAt >= 0.0)
        playNow (reservation.client);
    reservation.reset();
}

void DjSyncSlaveBehavior::onHotCueLaunchWithSyncReq (SyncHotCueLaunchTrigger& reservation, const PlayHeadInfo*, int)
{
    auto* slip = core.getSlipBehavior();
    // The last argument is the position shift that triggerWithAdjust fills with its adjust; 0 here
    // means the launch is not moved to meet the master.
    if (ExistenceConfirmable::confirm (slip))
        slip->triggerLaunchHotCue (reservation.client, reservation.hotCueIndex, reservation.launchArgument, true, 0);
    else
        VQX_CHECK_FAILED ("onHotCueLaunchWithSyncReq");
    // Emptied even when the slip unit was missing, so a failed launch is not tried again from this
    // reservation. The loop and reloop handlers do the same.
    reservation.reset();
}

void DjSyncSlaveBehavior::onAutoBeatLoopWithSyncReq (SyncAutoBeatLoopTrigger& reservation, const PlayHeadInfo*, int)
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (ExistenceConfirmable::confirm (dispatcher))
        dispatcher->reqAutoBeatLoop (reservation.client, reservation.beats, reservation.flag, 0, false);
    else
        VQX_CHECK_FAILED ("onAutoBeatLoopWithSyncReq");
    reservation.reset();
}

void DjSyncSlaveBehavior::onSlipBeatLoopWithSyncReq (SyncSlipBeatLoopTrigger& reservation, const PlayHeadInfo*, int)
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (ExistenceConfirmable::confirm (dispatcher))
        dispatcher->reqSlipBeatLoop (reservation.client, reservation.beats, reservation.flag, 0);
    else
        VQX_CHECK_FAILED ("onSlipBeatLoopWithSyncReq");
    reservation.reset();
}

void DjSyncSlaveBehavior::onLoopCutWithSyncReq (SyncLoopCutTrigger& reservation, const PlayHeadInfo*, int)
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (ExistenceConfirmable::confirm (dispatcher))
        dispatcher->reqLoopCut (reservation.client, reservation.beats, reservation.flag, 0);
    else
        VQX_CHECK_FAILED ("onLoopCutWithSyncReq");
    reservation.reset();
}

void DjSyncSlaveBehavior::onReloopWithSyncReq (SyncPlayStartTrigger& reservation, const PlayHeadInfo*, int)
{
    // A reloop brings no beat length, so its reservation is a plain play trigger and only the
    // client is passed on.
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (ExistenceConfirmable::confirm (dispatcher))
        dispatcher->reqReloop (reservation.client, 0);
    else
        VQX_CHECK_FAILED ("onReloopWithSyncReq");
    reservation.reset();
}

//==============================================================================
void DjSyncSlaveBehavior::onInstantDoublesReq (const PlayHeadInfo* master, bool, bool b1, bool b2)
{
    auto* stretch = core.getStretchBehavior();
    if (! ExistenceConfirmable::confirm (master) || ! ExistenceConfirmable::confirm (stretch))
    {
        VQX_CHECK_FAILED ("onInstantDoublesReq");
        return;
    }
    // The master's tempo is taken over first, even in the cases below that neither move nor start
    // the deck.
    stretch->reqSetBaseTempoRatio (master->tempoRatio, false);

    const auto startPlay = [this] {
        auto* slip = core.getSlipBehavior();
        if (ExistenceConfirmable::confirm (slip))
            slip->triggerPlay (nullptr, DjPlayerCore::kNoPlayPosition);
        else
            VQX_CHECK_FAILED ("onInstantDoublesReq");
    };

    // The move is taken at the end of the coming block (a fade), while a
    // playing master plays that block on from the position it published at
    // the block's start: the copy lands where the master stands then. The
    // published position is the master's whole sample, which it stands half
    // a sample past on average, so the landing adds that half.
    int landing = master->deckPosition;
    // With a block of 512 samples and a tempo ratio of 0.05 the landing is 512 * 1.05 + 0.5 =
    // 538.1, so 538 samples past the published position. A stopped or ramping master gets no lead,
    // because the block's travel cannot be worked out from its ratio.
    if (master->isPlaying && ! master->speedRamping)
        landing += static_cast<int> (std::lround (core.getOutputBlockSize() * (1.0 + master->tempoRatio) + 0.5));

    // With b1 the deck plays whatever the master does; b2 chooses between starting where it stands
    // and jumping to the landing first. Without b1 the master's own state decides below.
    if (b1)
    {
        if (b2)
            startPlay();
        else
            movePlayingPos (nullptr, landing, true);
        return;
    }
    // A stopped master gives its exact position and the deck is not started; with b2 the position
    // is left alone as well.
    if (! master->isPlaying)
    {
        if (! b2)
            movePlayingPos (nullptr, master->deckPosition, false);
        return;
    }
    // While the master's speed is ramping the deck is placed but not started, and with b2 nothing
    // more happens.
    if (! b2)
        movePlayingPos (nullptr, landing, ! master->speedRamping);
    else if (! master->speedRamping)
        startPlay();
}

void DjSyncSlaveBehavior::onSequenceLoadPlayingPositionReq (const PlayHeadInfo* master, bool, bool playAfter)
{
    auto* stretch = core.getStretchBehavior();
    if (! ExistenceConfirmable::confirm (master) || ! ExistenceConfirmable::confirm (stretch) || ! (master->bpm > 0.0))
    {
        VQX_CHECK_FAILED ("onSequenceLoadPlayingPositionReq");
        return;
    }
    // The check above also guards the division below, since a master tempo of zero has no length
    // per beat.
    stretch->reqSetBaseTempoRatio (master->tempoRatio, false);
    // The master's beat count as time at the master's tempo.
    const double samples = UnitOfTime::getSamplesPerMs() * master->ppqPosition / (master->bpm / 60000.0);
    // At 120 BPM and beat 8 this is 8 / 0.002 = 4000 ms, or 176400 samples at 44.1 samples per ms.
    // The count starts from sample 0; the deck's own beat grid is not consulted.
    movePlayingPos (nullptr, static_cast<int> (std::floor (samples)), playAfter);
}

void DjSyncSlaveBehavior::onSyncPlayPositionAtReq (SyncPlayPositionTrigger& reservation)
{
    const PlayHeadInfo* master = reservation.playHead;
    auto* stretch = core.getStretchBehavior();
    if (! ExistenceConfirmable::confirm (master))
    {
        // The play head is gone: nothing can place the deck against it any
        // more, so the reservation is dropped rather than tried (and
        // reported) every block.
        VQX_CHECK_FAILED ("onSyncPlayPositionAtReq");
        reservation.reset();
        return;
    }
    // Unlike a lost play head, these cases leave the reservation waiting.
    if (! ExistenceConfirmable::confirm (stretch) || ! (master->bpm > 0.0) || grid().get() == nullptr)
    {
        VQX_CHECK_FAILED ("onSyncPlayPositionAtReq");
        return;
    }

    // Master samples still to go, as deck samples at both tempos.
    const int toGo = reservation.masterTargetSample - master->deckPosition;
    const double own = stretch->getBaseTempoRatioDiff();
    // With 9600 master samples to go, the deck at +0.5 and the master at +0.25, the distance is
    // 9600 * 1.5 / 1.25 = 11520. The deck is put that far before its start position, so both reach
    // their targets together. If the master is already past its target the distance is negative
    // and the deck lands beyond the start position.
    const int distance = toGo == 0 ? 0
                                   : static_cast<int> ((toGo + toGo * own) / (static_cast<double> (master->tempoRatio) + 1.0));
    movePlayingPos (reservation.client, reservation.startPosition - distance,
                    playerState.playing.load (std::memory_order_relaxed));
    // Must run before the reset, while the reservation still holds its values.
    onPlayPositionSynced (reservation);
    reservation.reset();
}

//==============================================================================
void DjSyncSlaveBehavior::onTransitioned (const PlayHeadInfo* master)
{
    // Drops any remembered reservation so that the new behaviour cannot trigger one left from
    // before the change.
    rememberedKind = Remembered::none;
    remembered = nullptr;
    shared.triggeredBySync = false;
    // Updated ahead of the notification, so a listener that asks for the rate gets the new one.
    updateSyncRate (master);
    notifySyncStateChanged();
}

void DjSyncSlaveBehavior::updateSyncRate (const PlayHeadInfo* master)
{
    if (! ExistenceConfirmable::confirm (&playerState))
    {
        VQX_CHECK_FAILED ("updateSyncRate");
        return;
    }
    shared.syncRate = requirements().getSyncRate (core, master);
}

void DjSyncSlaveBehavior::onSetBaseTempoRatioReq (float ratioDifference)
{
    // A request is dropped silently while the behaviour keeps the tempo to itself; this is not
    // treated as an error.
    if (! isTempoUserAdjustable())
        return;
    auto* stretch = core.getStretchBehavior();
    if (! ExistenceConfirmable::confirm (stretch))
    {
        VQX_CHECK_FAILED ("onSetBaseTempoRatioReq");
        return;
    }
    stretch->reqSetBaseTempoRatio (ratioDifference, false);
}

//==============================================================================
void DjSyncSlaveBehavior::triggerWithAdjust (IControlClient* client, int wait, int adjust)
{
    // Call this inside a RememberedOperation scope, since the kind and data of the operation come
    // from there. The wait is handed to the core before the operation is requested.
    core.waitAMoment (wait);

    auto* dispatcher = core.getCueBehaveDispatcher();
    const bool cueLive = ExistenceConfirmable::confirm (dispatcher);
    switch (rememberedKind)
    {
        case Remembered::play:
        {
            auto* stretch = core.getStretchBehavior();
            if (! cueLive || ! ExistenceConfirmable::confirm (stretch))
            {
                VQX_CHECK_FAILED ("triggerWithAdjust");
                return;
            }
            // The cue state is left before play is requested.
            dispatcher->reqExitBackCueState (client, true, true);
            const int position = playerState.playingPos.load (std::memory_order_relaxed);
            // The shift counts from the current position: at 100000 an adjust of -64 asks for play
            // from 99936.
            stretch->reqPlay (client, adjust == 0 ? StretchBehavior::kKeepPosition : position + adjust, 0);
            break;
        }
        case Remembered::hotCueLaunch:
        {
            auto* slip = core.getSlipBehavior();
            auto* launch = static_cast<SyncHotCueLaunchTrigger*> (remembered);
            if (! ExistenceConfirmable::confirm (slip))
            {
                VQX_CHECK_FAILED ("triggerWithAdjust");
                return;
            }
            slip->triggerLaunchHotCue (client, launch->hotCueIndex, launch->launchArgument, true, adjust);
            break;
        }
        case Remembered::autoBeatLoop:
        case Remembered::slipBeatLoop:
        case Remembered::loopCut:
        {
            if (! cueLive)
            {
                VQX_CHECK_FAILED ("triggerWithAdjust");
                return;
            }
            // These three kinds share one trigger base with a beat length and a flag, so the cast
            // holds only inside these cases.
            auto* loop = static_cast<SyncBeatLengthTrigger*> (remembered);
            if (rememberedKind == Remembered::autoBeatLoop)
                dispatcher->reqAutoBeatLoop (client, loop->beats, loop->flag, adjust, false);
            else if (rememberedKind == Remembered::slipBeatLoop)
                dispatcher->reqSlipBeatLoop (client, loop->beats, loop->flag, adjust);
            else
                dispatcher->reqLoopCut (client, loop->beats, loop->flag, adjust);
            break;
        }
        case Remembered::reloop:
            if (! cueLive)
            {
                VQX_CHECK_FAILED ("triggerWithAdjust");
                return;
            }
            dispatcher->reqReloop (client, adjust);
            break;
        case Remembered::none:
        // Reached when no operation is remembered; nothing is started and the flag below stays as
        // it was.
        default:
            VQX_CHECK_FAILED ("triggerWithAdjust");
            return;
    }
    // Set only once an operation has been requested, as each failure above returns first.
    // onTransitioned clears it.
    shared.triggeredBySync = true;
}

void DjSyncSlaveBehavior::movePlayingPos (IControlClient* client, int position, bool play)
{
    core.doMovePlayingPosAndExitCueStandby (client, position, play, false, false, false);
}

void DjSyncSlaveBehavior::setOutputBpm (bool sectionTempo, double bpm)
{
    auto* stretch = core.getStretchBehavior();
    if (! ExistenceConfirmable::confirm (stretch))
    {
        VQX_CHECK_FAILED ("setOutputBpm");
        return;
    }
    const FormattedBeatGridPtr held = grid();
    // Without a grid the deck has no tempo of its own to scale from, so its ratio is left
    // unchanged.
    if (held.get() == nullptr)
        return;

    // The clamp keeps the index valid when the lookup gives one outside the grid.
    const int beat = std::clamp (held->getBeatIndexAtSample (playerState.playingPos.load (std::memory_order_relaxed), 1.0),
                                 0, held->size() - 1);
    const double own = sectionTempo ? held->getSectionBpm (beat, 4) : static_cast<double> ((*held)[beat].bpm);
    if (! (own > 0.0))
        return;
    // The largest double asks for the top of the range.
    const double ratio = bpm >= DBL_MAX ? requirements().maxSyncRatio : shared.syncRate * bpm / own;
    // A sync rate of 1, a wanted 120 BPM and an own tempo of 128 give a ratio of 0.9375, sent on
    // as the difference -0.0625. The ratio is held between 0 and maxSyncRatio, and a NaN fails the
    // comparison and becomes 0.
    const double limited = ratio >= 0.0 ? std::min (requirements().maxSyncRatio, ratio) : 0.0;
    stretch->reqSetBaseTempoRatio (static_cast<float> (limited - 1.0), false);
}

double DjSyncSlaveBehavior::getOutputSampleRate()
{
    return core.getOutputSampleRate();
}

AudioPlayerState* DjSyncSlaveBehavior::getPlayerState()
{
    return &playerState;
}

int DjSyncSlaveBehavior::getCurrentPosition (bool fromState)
{
    return fromState ? playerState.playingPos.load (std::memory_order_relaxed) : core.getDestinationPos();
}

//==============================================================================
DummyDjSlaveBehavior::DummyDjSlaveBehavior (DjPlayerCore& coreIn)
    : DjSyncSlaveBehavior (coreIn, ownShared, nullptr, nullptr, nullptr)
{
}

} // namespace vqxfrm
