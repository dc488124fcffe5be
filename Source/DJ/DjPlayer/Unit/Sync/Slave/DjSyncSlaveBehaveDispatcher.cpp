/*
 * Chooses, block by block, how a deck follows a sync master, and holds operations that should
 * start in phase until the chosen behaviour takes them. The req methods pass a call through the
 * core's request queue to the matching handler, which fills a trigger or, when it may not reserve,
 * acts at once. doSyncStep then picks the behaviour, offers it one waiting trigger, lets it sync,
 * and publishes state, phase and tempo through atomics. The behaviours share one state object,
 * whose resyncRequired and bpmMismatch flags steer the next choice. A trigger is waiting exactly
 * while its requestedAt is not negative.
 */
#include "DjSyncSlaveBehaveDispatcher.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/IFormattedBeatGrid.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/Unit/Core/IDjPlayerCoreListener.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/DVS/DVSBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Slicer/SlicerBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Slip/SlipBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

#include <cfloat>
#include <cmath>

namespace vqxfrm
{

namespace
{
// The start ramp estimate sums the engine's own per-block advance for this
// many blocks (about 3 s at 512 frames, longer than any usable start rate);
// a slower ramp's rest is added as a straight ramp, so the estimate's cost on
// the audio thread stays bounded whatever the rate.
constexpr int kLongestAccelBlocks = 256;
} // namespace

DjSyncSlaveBehaveDispatcher::DjSyncSlaveBehaveDispatcher (DjPlayerCore& coreIn,
                                                          SlaveDjPlayerStateReqirements* requirementsIn,
                                                          SlavePlayerFunctions* functionsIn, bool withDvs)
    : BehaveDispatcher (coreIn)
{
    // Null is a valid argument and asks for the default object. A pointer that fails the
    // confirmation is reported and then treated like null, so the constructor always goes on with
    // a new default instead.
    if (requirementsIn != nullptr && ! ExistenceConfirmable::confirm (requirementsIn))
    {
        VQX_CHECK_FAILED ("DjSyncSlaveBehaveDispatcher");
        requirementsIn = nullptr;
    }
    requirements = requirementsIn != nullptr ? requirementsIn : new SlaveDjPlayerStateReqirements();

    if (functionsIn != nullptr && ! ExistenceConfirmable::confirm (functionsIn))
    {
        VQX_CHECK_FAILED ("DjSyncSlaveBehaveDispatcher");
        functionsIn = nullptr;
    }
    functionsHeld = functionsIn != nullptr ? functionsIn : new SlavePlayerFunctions (true);

    // The create methods hand the raw pointers of requirements and functionsHeld to each
    // behaviour, so both must be set before this point. Called from a constructor, they run as
    // this class defines them; an override in a derived class is not reached.
    unsyncable.reset (createUnsyncableBehavior());
    outOfRange.reset (createOutOfRangeBehavior());
    bpmSync.reset (createBpmSyncBehavior());
    beatSync.reset (createBeatSyncBehavior());
    // Without DVS this pointer stays null, which is why changeBehaviorIfNeeded and publishState
    // test for it before they compare or select it.
    if (withDvs)
        dvsBpmSync.reset (createDvsBpmSyncBehavior());

    // Nothing renders yet: the unsyncable behaviour goes in at once.
    current = unsyncable.get();
}

DjSyncSlaveBehaveDispatcher::~DjSyncSlaveBehaveDispatcher()
{
    // Out of every manager before the behaviours go.
    unregisterFromSyncManagers();
    // This pointer only borrows one of the behaviours, so it is cleared before the members that
    // hold them are destroyed.
    current = nullptr;
}

DjSyncSlaveBehavior* DjSyncSlaveBehaveDispatcher::createBeatSyncBehavior()
{
    return new BeatSyncBehavior (core, shared, this, functionsHeld.get(), requirements.get());
}

DjSyncSlaveBehavior* DjSyncSlaveBehaveDispatcher::createBpmSyncBehavior()
{
    return new BpmSyncBehavior (core, shared, this, functionsHeld.get(), requirements.get());
}

DjSyncSlaveBehavior* DjSyncSlaveBehaveDispatcher::createOutOfRangeBehavior()
{
    return new OutOfRangeBehavior (core, shared, this, functionsHeld.get(), requirements.get());
}

DjSyncSlaveBehavior* DjSyncSlaveBehaveDispatcher::createUnsyncableBehavior()
{
    return new UnsyncableBehavior (core, shared, this, functionsHeld.get(), requirements.get());
}

DjSyncSlaveBehavior* DjSyncSlaveBehaveDispatcher::createDvsBpmSyncBehavior()
{
    return new DvsBpmSyncBehavior (core, shared, this, functionsHeld.get(), requirements.get());
}

//==============================================================================
void DjSyncSlaveBehaveDispatcher::onBehaviorChanged (DjSyncSlaveBehavior* behavior)
{
    if (! ExistenceConfirmable::confirm (behavior))
    {
        VQX_CHECK_FAILED ("onBehaviorChanged");
        return;
    }
    // The new behaviour gets the master's play head as it is at the time of the change, or null
    // when there is none.
    behavior->onTransitioned (masterHead());
}

// Answers false when no behaviour is set, where isSyncing goes straight through refBehavior.
bool DjSyncSlaveBehaveDispatcher::isSyncActive() const
{
    return ExistenceConfirmable::confirm (current) && current->isSyncing();
}

bool DjSyncSlaveBehaveDispatcher::isSyncing()
{
    return refBehavior().isSyncing();
}

// Only the switch is stored here. The behaviour follows at the next changeBehaviorIfNeeded, in the
// block's sync step or ahead of a tempo request, whichever comes first.
void DjSyncSlaveBehaveDispatcher::setSyncSW (bool on)
{
    syncSwitch.store (on, std::memory_order_relaxed);
    core.notifyDeck<&IDjPlayerCoreListener::onSyncStateChanged> (nullptr);
}

void DjSyncSlaveBehaveDispatcher::setMultiBpmSync (bool on)
{
    if (! ExistenceConfirmable::confirm (requirements.get()))
    {
        VQX_CHECK_FAILED ("setMultiBpmSync");
        return;
    }
    requirements->setMultiBpmSync (on);
}

bool DjSyncSlaveBehaveDispatcher::isMultiBpmSync() const
{
    if (! ExistenceConfirmable::confirm (requirements.get()))
    {
        VQX_CHECK_FAILED ("isMultiBpmSync");
        return false;
    }
    return requirements->isMultiBpmSync();
}

void DjSyncSlaveBehaveDispatcher::setSyncPolicy (int policy)
{
    if (! ExistenceConfirmable::confirm (requirements.get()))
    {
        VQX_CHECK_FAILED ("setSyncPolicy");
        return;
    }
    // Setting the policy already in force must not send listeners a change they would have to
    // handle for nothing.
    if (requirements->getBeatSyncPolicy() == policy)
        return;
    requirements->setBeatSyncPolicy (policy);
    notifyPolicyChanged();
}

void DjSyncSlaveBehaveDispatcher::notifyPolicyChanged()
{
    core.notifyDeck<&IDjPlayerCoreListener::onBeatSyncPolicyChanged> (nullptr);
}

// Policy 0 is the one under which changeBehaviorIfNeeded may choose beat sync; it is also the
// answer when the requirements object cannot be confirmed.
int DjSyncSlaveBehaveDispatcher::getSyncPolicy() const
{
    if (! ExistenceConfirmable::confirm (requirements.get()))
    {
        VQX_CHECK_FAILED ("getSyncPolicy");
        return 0;
    }
    return requirements->getBeatSyncPolicy();
}

// What matching means is left to the current behaviour; the call neither touches the sync switch
// nor changes the behaviour.
void DjSyncSlaveBehaveDispatcher::matchMasterTempo()
{
    refBehavior().matchMasterTempo (masterHead());
}

//==============================================================================
void DjSyncSlaveBehaveDispatcher::doSyncStep (int blockSamples)
{
    // The order matters. The behaviour is settled first so that a reservation meets the one that
    // fits the current switch and master. A reservation may start or move the deck, so tempo and
    // phase are synced after it, and the phase is measured and published last, from the result.
    // From here on publishState may report something other than 0.
    stepStarted = true;
    changeBehaviorIfNeeded();
    handleReservations (blockSamples);
    refBehavior().doSync (masterHead(), blockSamples);
    measurePhase();
    publishState();
}

void DjSyncSlaveBehaveDispatcher::changeBehaviorIfNeeded()
{
    auto* required = requirements.get();
    if (! ExistenceConfirmable::confirm (required))
    {
        VQX_CHECK_FAILED ("changeBehaviorIfNeeded");
        return;
    }

    // One play head serves the whole decision and the onLeave call below, so every test looks at
    // the same master.
    const PlayHeadInfo* master = masterHead();
    DjSyncSlaveBehavior* target = nullptr;
    // Under timecode control the record sets the tempo: with sync on the
    // deck only reports whether it agrees with the master.
    auto* dvs = core.getDVSBehavior();
    if (dvsBpmSync != nullptr && dvs != nullptr && ExistenceConfirmable::confirm (dvs) && dvs->isExternalMode())
    {
        // Timecode control is tested before the switch, the mismatch flag and the beat sync
        // policy, so none of the branches below can put such a deck into beat or BPM sync.
        target = isSyncSwitchOn() && required->isSyncableState (core, master, shared, this) ? dvsBpmSync.get()
                                                                                            : unsyncable.get();
    }
    else if (! isSyncSwitchOn())
    {
        target = unsyncable.get();
    }
    else if (shared.bpmMismatch)
    {
        // The mismatch turns the switch itself off, not just this block's behaviour. Later blocks
        // therefore take the switch-off branch, and sync stays off until the switch is set again.
        syncSwitch.store (false, std::memory_order_relaxed);
        target = unsyncable.get();
    }
    else if (! required->isSyncableState (core, master, shared, this))
    {
        target = unsyncable.get();
    }
    else
    {
        // Tells both checks below whether the deck is already in beat or BPM sync. A deck that is
        // out of range counts as not synced.
        const bool synced = current == beatSync.get() || current == bpmSync.get();
        // Beat sync needs three things: no lost phase lock, policy 0 and a master that can be
        // followed by beats. If one fails, BPM sync is tried, and out of range is what remains.
        // With resyncRequired set, for instance, a deck within range lands in BPM sync even though
        // its beats would fit.
        if (! shared.resyncRequired && required->getBeatSyncPolicy() == 0
            && required->isBeatSyncable (core, master, shared, this, synced))
            target = beatSync.get();
        else if (required->isBpmWithinRange (core, master, shared, synced))
            target = bpmSync.get();
        else
            target = outOfRange.get();
    }

    if (! ExistenceConfirmable::confirm (target))
    {
        VQX_CHECK_FAILED ("changeBehaviorIfNeeded");
        return;
    }
    // Staying with the same behaviour must not run onLeave, since that would touch the output
    // tempo in every block.
    if (target == current)
        return;
    // The old behaviour has to do its leaving work while it is still the current one, before the
    // request below replaces it.
    if (ExistenceConfirmable::confirm (current))
        current->onLeave (master);
    reqSetBehavior (target);
}

void DjSyncSlaveBehaveDispatcher::handleReservations (int blockSamples)
{
    const PlayHeadInfo* master = masterHead();
    auto& behavior = refBehavior();
    // At most one reservation is handled in a block, in the fixed order of this chain. While a
    // play waits for its beat, a hot cue or loop reserved beside it is not looked at; its trigger
    // keeps its values until its turn comes.
    if (playTrigger.requestedAt >= 0.0)
        behavior.onPlayWithSyncReq (playTrigger, master, blockSamples);
    else if (hotCueTrigger.requestedAt >= 0.0)
        behavior.onHotCueLaunchWithSyncReq (hotCueTrigger, master, blockSamples);
    else if (autoBeatLoopTrigger.requestedAt >= 0.0)
        behavior.onAutoBeatLoopWithSyncReq (autoBeatLoopTrigger, master, blockSamples);
    else if (slipBeatLoopTrigger.requestedAt >= 0.0)
        behavior.onSlipBeatLoopWithSyncReq (slipBeatLoopTrigger, master, blockSamples);
    else if (loopCutTrigger.requestedAt >= 0.0)
        behavior.onLoopCutWithSyncReq (loopCutTrigger, master, blockSamples);
    else if (reloopTrigger.requestedAt >= 0.0)
        behavior.onReloopWithSyncReq (reloopTrigger, master, blockSamples);
    else if (playPositionTrigger.requestedAt >= 0.0)
        behavior.onSyncPlayPositionAtReq (playPositionTrigger);
}

void DjSyncSlaveBehaveDispatcher::measurePhase()
{
    const PlayHeadInfo* master = masterHead();
    // Stays 0.0 when there is no usable master, when this deck is itself the master, or when the
    // deck has no beat at its position.
    double measured = 0.0;
    // The source is an untyped address. This object is cast to ISyncSlave before it becomes a void
    // pointer because a base part can lie at another address than the whole object; comparing
    // plain this could then miss that the deck is its own master.
    if (master != nullptr && master->source != static_cast<const void*> (static_cast<const ISyncSlave*> (this))
        && ExistenceConfirmable::confirm (master))
    {
        FormattedBeatGridPtr grid = playerState.getFormattedBeatGrid();
        const int position = playerState.playingPos.load (std::memory_order_relaxed);
        if (grid.get() != nullptr && grid->hasBeats() && grid->getBeatAtSample (position, 0.5) != nullptr)
        {
            // The deck's phase at the sample's exact time.
            const double own = grid->positionMsToPpq (UnitOfTime::samplesToMs (position), -1);
            // Taking off the nearest whole number leaves the distance to the closest beat. With
            // the master at 12.75 and the deck at 8.0, d is 4.75, the nearest whole is 5 and the
            // phase is -0.25: the deck is a quarter beat ahead. A positive value means the deck is
            // behind.
            const double d = master->ppqPosition - own;
            measured = d - std::round (d);
            // std::round takes halves away from zero, so a difference of 0.5 gives -0.5 while -0.5
            // gives 0.5. Folding the two together keeps the phase above -0.5 and at most 0.5, with
            // one value for exactly half a beat.
            if (measured == -0.5)
                measured = 0.5;
        }
    }
    phase.store (measured, std::memory_order_relaxed);
}

void DjSyncSlaveBehaveDispatcher::publishState()
{
    // The word is built in a local and stored once at the end, so a reader on another thread never
    // sees it half assembled.
    std::uint32_t word = isSyncSwitchOn() ? kStateSwitchOn : 0;
    if (current == beatSync.get())
        word += kStateBeatSync;
    else if (current == bpmSync.get() || (current != nullptr && current == dvsBpmSync.get()))
        word += kStateBpmSync;
    else if (current == outOfRange.get())
        word += kStateOutOfRange;
    else if (current != unsyncable.get())
        VQX_CHECK_FAILED ("getCurrentState");

    // A lost phase lock hides the hold: with both conditions true, only the resync bit is
    // reported.
    if (shared.resyncRequired)
        word |= kStateResyncRequired;
    else if (shared.syncHoldMark >= 0)
        word |= kStateHeld;
    if (shared.bpmMismatch)
        word |= kStateBpmMismatch;
    // Until the first sync step has run, 0 is published whatever the switch says.
    stateWord.store (stepStarted ? word : 0, std::memory_order_relaxed);

    // Beat sync, BPM sync and out of range follow the master's tempo; only
    // the first two carry the state bits that say so.
    const bool follows = current == beatSync.get() || current == bpmSync.get() || current == outOfRange.get();
    const PlayHeadInfo* master = masterHead();
    float followed = 0.0f;
    // The tempo followed is the master's times the sync rate: a master at 128 with a rate of 0.5
    // gives 64. In all other cases 0 is published.
    if (stepStarted && (word & 0x110u) == 0x100u && follows && master != nullptr
        && ExistenceConfirmable::confirm (master))
        followed = static_cast<float> (master->bpmFloat * shared.syncRate);
    followedBpm.store (followed, std::memory_order_relaxed);
}

//==============================================================================
bool DjSyncSlaveBehaveDispatcher::isMasterReady() const
{
    const PlayHeadInfo* master = masterHead();
    // A deck can't wait for itself, for a master that stands still, or for one before beat 0. The
    // last test also matters to the triggers: requestedAt is taken from ppqPosition, and a
    // negative value there would read as no reservation.
    return master != nullptr && ExistenceConfirmable::confirm (master)
        && master->source != static_cast<const void*> (static_cast<const ISyncSlave*> (this)) && master->running
        && master->ppqPosition >= 0.0;
}

bool DjSyncSlaveBehaveDispatcher::mayReserve() const
{
    return isSyncSwitchOn() && isMasterReady();
}

// Reserves the play when the deck can wait for the master and is not being scratched, back-cued or
// sounding a sampler hot cue; otherwise the play goes out at once and a waiting one is dropped, so
// that the deck is not started twice.
void DjSyncSlaveBehaveDispatcher::onPlayWithSyncReq (IControlClient* client)
{
    auto* stretch = core.getStretchBehavior();
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (stretch) || ! ExistenceConfirmable::confirm (dispatcher))
    {
        VQX_CHECK_FAILED ("onPlayWithSyncReq");
        return;
    }
    const auto& cues = dispatcher->getCueState();
    if (mayReserve() && ! stretch->isScratching() && ! cues.backCueState && cues.hotCueSamplerNo < 0)
    {
        // A repeated request while one is waiting changes nothing: the first request's time and
        // client stay.
        if (playTrigger.requestedAt < 0.0)
        {
            // No null test is needed here, since mayReserve has just confirmed the master and its
            // position.
            playTrigger.requestedAt = masterHead()->ppqPosition;
            playTrigger.client = client;
            // A position of -1 says that the request names none. Hot-cue launches and reloops
            // store their in point instead.
            playTrigger.startPosition = -1;
            // Estimated at the time of the request, the ramp's length and the material it uses
            // travel with the reservation.
            guessAccelCompletion (playTrigger.delay, playTrigger.delay2);
        }
        return;
    }
    stretch->reqPlay (client, StretchBehavior::kKeepPosition, 0);
    playTrigger.reset();
}

void DjSyncSlaveBehaveDispatcher::onHotCueLaunchWithSyncReq (IControlClient* client, int hotCue, int argument)
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    auto* slip = core.getSlipBehavior();
    if (! ExistenceConfirmable::confirm (dispatcher) || ! ExistenceConfirmable::confirm (slip))
    {
        VQX_CHECK_FAILED ("onHotCueLaunchWithSyncReq");
        return;
    }
    const auto& cues = dispatcher->getCueState();
    // An in point below 0 marks an empty slot. A launch of an empty or unknown slot is not
    // reserved but handed on at once.
    const bool exists = hotCue >= 0 && hotCue < cues.hotCues.size() && cues.hotCues.getCuePoint (hotCue).getInPoint() >= 0;
    const bool playing = playerState.playing.load (std::memory_order_relaxed);
    auto* slicer = core.getSlicerBehavior();
    const bool slicing = ExistenceConfirmable::confirm (slicer) && slicer->isActive();
    const bool slipping = slip->isManualSlip() || slip->isLoopSlip() || slip->isReverseSlip();
    // With the hot-cue sampler off, a ready master is enough. With it on, the launch waits only if
    // the deck plays and no sampler cue is active, or if slip or the slicer is at work; a launch
    // from a stopped deck with none of these goes through at once.
    if (exists && mayReserve()
        && (! cues.hotCueSamplerEnabled || (playing && cues.hotCueSamplerNo < 0) || slipping || slicing))
    {
        if (hotCueTrigger.requestedAt < 0.0)
        {
            hotCueTrigger.requestedAt = masterHead()->ppqPosition;
            hotCueTrigger.client = client;
            // The in point is taken now, together with the index; the behaviour looks the cue up
            // again by that index when it handles the launch.
            hotCueTrigger.startPosition = cues.hotCues.getCuePoint (hotCue).getInPoint();
            hotCueTrigger.hotCueIndex = hotCue;
            hotCueTrigger.launchArgument = argument;
        }
        return;
    }
    slip->triggerLaunchHotCue (client, hotCue, argument, true, 0);
    hotCueTrigger.reset();
}

void DjSyncSlaveBehaveDispatcher::onAutoBeatLoopWithSyncReq (IControlClient* client, Beats beats, bool flag)
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        VQX_CHECK_FAILED ("onAutoBeatLoopWithSyncReq");
        return;
    }
    // Only the sync switch and the master decide here. Whether the loop really waits for the beat,
    // by its length and the deck's standby state, is settled by the behaviour when it takes the
    // trigger.
    if (mayReserve())
    {
        if (autoBeatLoopTrigger.requestedAt < 0.0)
        {
            autoBeatLoopTrigger.requestedAt = masterHead()->ppqPosition;
            autoBeatLoopTrigger.client = client;
            autoBeatLoopTrigger.startPosition = -1;
            autoBeatLoopTrigger.beats = beats;
            autoBeatLoopTrigger.flag = flag;
        }
        return;
    }
    // The direct path also clears a waiting loop, so a request made after sync went off replaces
    // the one reserved before.
    dispatcher->reqAutoBeatLoop (client, beats, flag, 0, false);
    autoBeatLoopTrigger.reset();
}

void DjSyncSlaveBehaveDispatcher::onSlipBeatLoopWithSyncReq (IControlClient* client, Beats beats, bool flag)
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        VQX_CHECK_FAILED ("onSlipBeatLoopWithSyncReq");
        return;
    }
    // Separate from the auto beat loop's trigger, so both may be waiting at once;
    // handleReservations then takes the auto beat loop first.
    if (mayReserve())
    {
        if (slipBeatLoopTrigger.requestedAt < 0.0)
        {
            slipBeatLoopTrigger.requestedAt = masterHead()->ppqPosition;
            slipBeatLoopTrigger.client = client;
            slipBeatLoopTrigger.startPosition = -1;
            slipBeatLoopTrigger.beats = beats;
            slipBeatLoopTrigger.flag = flag;
        }
        return;
    }
    dispatcher->reqSlipBeatLoop (client, beats, flag, 0);
    slipBeatLoopTrigger.reset();
}

void DjSyncSlaveBehaveDispatcher::onLoopCutWithSyncReq (IControlClient* client, Beats beats, bool flag)
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        VQX_CHECK_FAILED ("onLoopCutWithSyncReq");
        return;
    }
    // A cut acts on the current loop. Without a valid one the request goes straight to the cue
    // dispatcher and nothing is reserved.
    if (dispatcher->getCueState().currentLoop.isValidLoop() && mayReserve())
    {
        if (loopCutTrigger.requestedAt < 0.0)
        {
            loopCutTrigger.requestedAt = masterHead()->ppqPosition;
            loopCutTrigger.client = client;
            loopCutTrigger.startPosition = -1;
            loopCutTrigger.beats = beats;
            loopCutTrigger.flag = flag;
        }
        return;
    }
    dispatcher->reqLoopCut (client, beats, flag, 0);
    loopCutTrigger.reset();
}

void DjSyncSlaveBehaveDispatcher::onReloopWithSyncReq (IControlClient* client)
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        VQX_CHECK_FAILED ("onReloopWithSyncReq");
        return;
    }
    // A reloop looks at the stored cue, not at the current loop as the cut does, and can be
    // reserved only if that cue is a valid loop.
    const auto& stored = dispatcher->getCueState().currentCue;
    if (stored.isValidLoop() && mayReserve())
    {
        if (reloopTrigger.requestedAt < 0.0)
        {
            reloopTrigger.requestedAt = masterHead()->ppqPosition;
            reloopTrigger.client = client;
            reloopTrigger.startPosition = stored.getInPoint();
        }
        return;
    }
    dispatcher->reqReloop (client, 0);
    reloopTrigger.reset();
}

void DjSyncSlaveBehaveDispatcher::onStopHotCueReq (IControlClient* client, int hotCue)
{
    auto* slip = core.getSlipBehavior();
    if (! ExistenceConfirmable::confirm (slip))
    {
        VQX_CHECK_FAILED ("onStopHotCueReq");
        return;
    }
    // A stop goes on to the slip behaviour unless it names the very hot cue that is still waiting
    // to be launched.
    if (hotCueTrigger.requestedAt < 0.0 || hotCueTrigger.hotCueIndex != hotCue)
    {
        slip->triggerStopHotCue (client, hotCue);
        return;
    }
    // The waiting launch is called off only while slip's background player runs; otherwise the
    // reservation stays and can still be carried out.
    if (slip->getBackGroundPlayer().isRunning())
        hotCueTrigger.reset();
}

void DjSyncSlaveBehaveDispatcher::onSyncPlayPositionMsAtReq (IControlClient* client, int slaveMs,
                                                             const PlayHeadInfo* master, int masterMs,
                                                             bool leaveBeatSync)
{
    // A request that can't be met also cancels a position sync reserved earlier, whereas a valid
    // second request below leaves the earlier one in place.
    if (! ExistenceConfirmable::confirm (requirements.get())
        || ! requirements->isSyncablePlayPositionMsAt (core, slaveMs, master, masterMs))
    {
        playPositionTrigger.reset();
        return;
    }
    if (playPositionTrigger.requestedAt >= 0.0)
        return;
    if (! ExistenceConfirmable::confirm (master))
    {
        VQX_CHECK_FAILED ("onSyncPlayPositionMsAtReq");
        return;
    }
    const double perMs = UnitOfTime::getSamplesPerMs();
    // The master may still be before beat 0 here, as mayReserve is not asked. Without the clamp a
    // position of -2.0 would mark the trigger as empty.
    playPositionTrigger.requestedAt = std::max (master->ppqPosition, 0.0);
    playPositionTrigger.client = client;
    playPositionTrigger.playHead = master;
    // Rounding down keeps both targets on whole samples in the same direction, even for negative
    // times. At 44.1 samples per millisecond, 1001 ms is 44144.1 and becomes 44144.
    playPositionTrigger.masterTargetSample = static_cast<int> (std::floor (perMs * masterMs));
    playPositionTrigger.startPosition = static_cast<int> (std::floor (perMs * slaveMs));
    playPositionTrigger.leaveBeatSync = leaveBeatSync;
}

void DjSyncSlaveBehaveDispatcher::onSetBaseTempoRatioReq (float ratioDifference)
{
    // The block's sync step changes the behaviour only after the commands: a
    // tempo sent together with a sync switch change must meet the behaviour
    // the switch now asks for, not the one it leaves.
    changeBehaviorIfNeeded();
    refBehavior().onSetBaseTempoRatioReq (ratioDifference);
}

void DjSyncSlaveBehaveDispatcher::onInstantDoublesReq (const PlayHeadInfo* master, bool isType1, bool b1, bool b2)
{
    // A missing or unconfirmed play head is replaced by the deck's own master, which may itself be
    // null.
    if (! ExistenceConfirmable::confirm (master))
        master = masterHead();
    refBehavior().onInstantDoublesReq (master, isType1, b1, b2);
}

void DjSyncSlaveBehaveDispatcher::onSequenceLoadPlayingPositionReq (const PlayHeadInfo* master, bool isType1,
                                                                    bool playAfter)
{
    // Null is accepted and passed on as it is. Only a pointer that is set but can't be confirmed
    // is reported, and it then counts as null; the deck's own master is not put in its place.
    if (master != nullptr && ! ExistenceConfirmable::confirm (master))
    {
        VQX_CHECK_FAILED ("onSequenceLoadPlayingPositionReq");
        master = nullptr;
    }
    refBehavior().onSequenceLoadPlayingPositionReq (master, isType1, playAfter);
}

void DjSyncSlaveBehaveDispatcher::onJumpedByCue()
{
    const PlayHeadInfo* master = masterHead();
    // A cue jump takes a following deck off the master's phase, so the next choice of behaviour
    // falls back from beat sync. With sync off, or when this deck is the master, there is no phase
    // to lose and the flag is left alone.
    if (isSyncSwitchOn() && master != nullptr
        && master->source != static_cast<const void*> (static_cast<const ISyncSlave*> (this)))
        shared.resyncRequired = true;
}

//==============================================================================
void DjSyncSlaveBehaveDispatcher::guessAccelCompletion (int& accelSamples, int& accelDistance)
{
    // Both results are cleared first, so every early return below reports a start without a ramp.
    accelSamples = 0;
    accelDistance = 0;
    auto* stretch = core.getStretchBehavior();
    if (! ExistenceConfirmable::confirm (stretch))
    {
        CheckMessage::report ("Source/DJ/DjPlayer/Unit/Stretch/VinylSpeedAdjustor", "guessAccelCompletion");
        return;
    }
    auto& adjustor = stretch->getVinylSpeedAdjustor();
    const double rate = core.getOutputSampleRate() > 0 ? core.getOutputSampleRate() : 44100.0;
    const int block = core.getOutputBlockSize();
    double factor = 1.0;
    if (adjustor.isVinylMode())
    {
        factor = adjustor.getStartRate();
        // Written as a negated comparison so that NaN is caught as well as zero and negative
        // rates; the step computed from the rate is a divisor further down.
        if (! (factor > 0.0))
        {
            CheckMessage::report ("Source/DJ/DjPlayer/Unit/Stretch/VinylSpeedAdjustor", "guessAccelCompletion");
            return;
        }
    }
    if (block < 1)
        return;

    // The speed gained in one block. With 512 frames at 44100 Hz and a factor of 0.001 this is 512
    // * 0.001 * 1000 / 44100, about 0.0116.
    const double step = block * factor * 1000.0 / rate;
    const float current = stretch->getCurrentXSpeed();
    const float target = stretch->getTargetXSpeed();
    const double change = std::fabs (static_cast<double> (target) - current);
    // Rounds up to whole blocks and counts one more. For a change of 1.0 at a step of 0.0116,
    // 86.13 + 1 rounds up to 88 blocks, or 45056 samples at 512 frames.
    accelSamples = block * static_cast<int> (std::ceil (change / step + 1.0));
    const bool reverse = stretch->isReverse();
    // Lives outside the loop because calculateBlockInputSamples gets its address, so one block's
    // call can pass its end speed to the next.
    float startSpeed = FLT_MAX;
    double distance = 0.0;
    double speed = current;
    bool reached = false;
    for (int i = 0; i < kLongestAccelBlocks && ! reached; ++i)
    {
        // Reverse play ramps downwards and forward play upwards, and each is clamped at the
        // target. A speed already past the target is therefore set to it in the first pass, so at
        // least one block is always added.
        speed = reverse ? std::max (speed - step, static_cast<double> (target)) : std::min (speed + step, static_cast<double> (target));
        distance += stretch->calculateBlockInputSamples (&startSpeed, block, static_cast<float> (speed));
        // The clamp puts the exact target into speed, so this comparison in float does become true
        // and ends the loop.
        reached = static_cast<float> (speed) == target;
    }
    if (! reached)
    {
        // The blocks still to come, each at its mid speed.
        const double rest = std::ceil (std::fabs (static_cast<double> (target) - speed) / step);
        // With a factor of 0.0001 in the example above, the speed is about 0.297 after 256 blocks
        // and 606 blocks remain; at a mid speed of about 0.649 they add some 201000 samples.
        distance += block * rest * (speed + static_cast<double> (target)) / 2.0;
    }
    // Rounded once at the end, so fractions of a sample from the single blocks add up instead of
    // being lost.
    accelDistance = static_cast<int> (std::lround (distance));
}

//==============================================================================
// Requests.
bool DjSyncSlaveBehaveDispatcher::reqSetBaseTempoRatio (IControlClient*, float ratioDifference)
{
    class onSetBaseTempoRatioReqTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        onSetBaseTempoRatioReqTask (DjSyncSlaveBehaveDispatcher& d, float r) noexcept : dispatcher (d), ratio (r) {}
        // The audio buffers passed to a task are left alone; tasks of this kind only carry a call
        // over to the audio thread.
        void execute (const Float2*, Float2*, int) override { dispatcher.onSetBaseTempoRatioReq (ratio); }

    private:
        // Held by reference, so the dispatcher must outlive every task still in the queue.
        DjSyncSlaveBehaveDispatcher& dispatcher;
        float ratio;
    };
    // The same call is handed over in two forms: a lambda, and the arguments for a task that keeps
    // its own copies. The lambda captures by reference and is valid only until this method
    // returns, so it must not be kept for later.
    return core.queueRequest<onSetBaseTempoRatioReqTask> ([&] { onSetBaseTempoRatioReq (ratioDifference); }, *this,
                                                           ratioDifference);
}

namespace
{
// A with-sync request of a beat length.
template <void (DjSyncSlaveBehaveDispatcher::*Handler) (IControlClient*, Fraction<unsigned short>, bool)>
class BeatLengthRequestTask : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    BeatLengthRequestTask (DjSyncSlaveBehaveDispatcher& d, IControlClient* c, Fraction<unsigned short> b, bool f) noexcept
        : dispatcher (d), client (c), beats (b), flag (f)
    {
    }
    // The handler is a template argument, fixed when the class is compiled, so three requests with
    // the same arguments share this code and still have task types of their own.
    void execute (const Float2*, Float2*, int) override { (dispatcher.*Handler) (client, beats, flag); }

private:
    DjSyncSlaveBehaveDispatcher& dispatcher;
    IControlClient* client;
    Fraction<unsigned short> beats;
    bool flag;
};

using onLoopCutWithSyncReqTask = BeatLengthRequestTask<&DjSyncSlaveBehaveDispatcher::onLoopCutWithSyncReq>;
using onAutoBeatLoopWithSyncReqTask = BeatLengthRequestTask<&DjSyncSlaveBehaveDispatcher::onAutoBeatLoopWithSyncReq>;
using onSlipBeatLoopWithSyncReqTask = BeatLengthRequestTask<&DjSyncSlaveBehaveDispatcher::onSlipBeatLoopWithSyncReq>;
} // namespace

bool DjSyncSlaveBehaveDispatcher::reqLoopCutWithSync (IControlClient* client, Beats beats, bool flag)
{
    return core.queueRequest<onLoopCutWithSyncReqTask> ([&] { onLoopCutWithSyncReq (client, beats, flag); }, *this,
                                                         client, beats, flag);
}

bool DjSyncSlaveBehaveDispatcher::reqAutoBeatLoopWithSync (IControlClient* client, Beats beats, bool flag)
{
    return core.queueRequest<onAutoBeatLoopWithSyncReqTask> ([&] { onAutoBeatLoopWithSyncReq (client, beats, flag); },
                                                              *this, client, beats, flag);
}

bool DjSyncSlaveBehaveDispatcher::reqSlipBeatLoopWithSync (IControlClient* client, Beats beats, bool flag)
{
    return core.queueRequest<onSlipBeatLoopWithSyncReqTask> ([&] { onSlipBeatLoopWithSyncReq (client, beats, flag); },
                                                              *this, client, beats, flag);
}

bool DjSyncSlaveBehaveDispatcher::reqHotCueLaunchWithSync (IControlClient* client, int hotCue, int argument)
{
    class onHotCueLaunchWithSyncReqTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        onHotCueLaunchWithSyncReqTask (DjSyncSlaveBehaveDispatcher& d, IControlClient* c, int h, int a) noexcept
            : dispatcher (d), client (c), hotCue (h), argument (a)
        {
        }
        // The slot number is not checked on the way in; the handler does that against the hot cues
        // present when the task runs.
        void execute (const Float2*, Float2*, int) override { dispatcher.onHotCueLaunchWithSyncReq (client, hotCue, argument); }

    private:
        DjSyncSlaveBehaveDispatcher& dispatcher;
        IControlClient* client;
        int hotCue;
        int argument;
    };
    return core.queueRequest<onHotCueLaunchWithSyncReqTask> (
        [&] { onHotCueLaunchWithSyncReq (client, hotCue, argument); }, *this, client, hotCue, argument);
}

// Goes through the same queue as the launch, since the handler reads and may reset the hot-cue
// trigger, which belongs to the audio thread's side.
bool DjSyncSlaveBehaveDispatcher::reqStopHotCue (IControlClient* client, int hotCue)
{
    class onStopHotCueReqTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        onStopHotCueReqTask (DjSyncSlaveBehaveDispatcher& d, IControlClient* c, int h) noexcept
            : dispatcher (d), client (c), hotCue (h)
        {
        }
        void execute (const Float2*, Float2*, int) override { dispatcher.onStopHotCueReq (client, hotCue); }

    private:
        DjSyncSlaveBehaveDispatcher& dispatcher;
        IControlClient* client;
        int hotCue;
    };
    return core.queueRequest<onStopHotCueReqTask> ([&] { onStopHotCueReq (client, hotCue); }, *this, client, hotCue);
}

bool DjSyncSlaveBehaveDispatcher::reqReloopWithSync (IControlClient* client)
{
    class onReloopWithSyncReqTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        onReloopWithSyncReqTask (DjSyncSlaveBehaveDispatcher& d, IControlClient* c) noexcept : dispatcher (d), client (c) {}
        void execute (const Float2*, Float2*, int) override { dispatcher.onReloopWithSyncReq (client); }

    private:
        DjSyncSlaveBehaveDispatcher& dispatcher;
        IControlClient* client;
    };
    return core.queueRequest<onReloopWithSyncReqTask> ([&] { onReloopWithSyncReq (client); }, *this, client);
}

bool DjSyncSlaveBehaveDispatcher::reqInstantDoubles (const PlayHeadInfo* master, int syncType, bool b1, bool b2)
{
    class onInstantDoublesReqTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        onInstantDoublesReqTask (DjSyncSlaveBehaveDispatcher& d, const PlayHeadInfo* m, bool t, bool x, bool y) noexcept
            : dispatcher (d), master (m), type1 (t), b1 (x), b2 (y)
        {
        }
        void execute (const Float2*, Float2*, int) override { dispatcher.onInstantDoublesReq (master, type1, b1, b2); }

    private:
        DjSyncSlaveBehaveDispatcher& dispatcher;
        // Only the pointer is kept. onInstantDoublesReq confirms it when the task runs, as the
        // play head may have gone by then.
        const PlayHeadInfo* master;
        bool type1, b1, b2;
    };
    // Just the value 1 is told apart; all other sync types reach the handler as the same false.
    const bool type1 = syncType == 1;
    return core.queueRequest<onInstantDoublesReqTask> ([&] { onInstantDoublesReq (master, type1, b1, b2); }, *this,
                                                       master, type1, b1, b2);
}

bool DjSyncSlaveBehaveDispatcher::reqSequenceLoadPlayingPosition (const PlayHeadInfo* master, int syncType, bool playAfter)
{
    class onSequenceLoadPlayingPositionReqTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        onSequenceLoadPlayingPositionReqTask (DjSyncSlaveBehaveDispatcher& d, const PlayHeadInfo* m, bool t, bool p) noexcept
            : dispatcher (d), master (m), type1 (t), playAfter (p)
        {
        }
        // The handler, not this task, sorts out a play head that is null or no longer there.
        void execute (const Float2*, Float2*, int) override
        {
            dispatcher.onSequenceLoadPlayingPositionReq (master, type1, playAfter);
        }

    private:
        DjSyncSlaveBehaveDispatcher& dispatcher;
        const PlayHeadInfo* master;
        bool type1, playAfter;
    };
    // Reduced to a bool before queueing, as for instant doubles, so both forms of the call carry
    // the same value.
    const bool type1 = syncType == 1;
    return core.queueRequest<onSequenceLoadPlayingPositionReqTask> (
        [&] { onSequenceLoadPlayingPositionReq (master, type1, playAfter); }, *this, master, type1, playAfter);
}

// Both times stay in milliseconds until the handler runs; it checks them against the master as it
// is then and only afterwards turns them into samples.
bool DjSyncSlaveBehaveDispatcher::reqSyncPlayPositionMsAt (IControlClient* client, int slaveMs,
                                                           const PlayHeadInfo* master, int masterMs, bool leaveBeatSync)
{
    class onSyncPlayPositionMsAtReqTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        onSyncPlayPositionMsAtReqTask (DjSyncSlaveBehaveDispatcher& d, IControlClient* c, int s, const PlayHeadInfo* m,
                                       int ms, bool l) noexcept
            : dispatcher (d), client (c), slaveMs (s), master (m), masterMs (ms), leave (l)
        {
        }
        void execute (const Float2*, Float2*, int) override
        {
            dispatcher.onSyncPlayPositionMsAtReq (client, slaveMs, master, masterMs, leave);
        }

    private:
        DjSyncSlaveBehaveDispatcher& dispatcher;
        IControlClient* client;
        int slaveMs;
        const PlayHeadInfo* master;
        int masterMs;
        bool leave;
    };
    return core.queueRequest<onSyncPlayPositionMsAtReqTask> (
        [&] { onSyncPlayPositionMsAtReq (client, slaveMs, master, masterMs, leaveBeatSync); }, *this, client, slaveMs,
        master, masterMs, leaveBeatSync);
}

} // namespace vqxfrm
