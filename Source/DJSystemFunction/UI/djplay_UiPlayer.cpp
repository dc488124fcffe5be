/*
 * Runs one deck from the UI side. Posted messages are sorted by kind and code into deck commands,
 * and timers follow up on what takes time: synced tempo, the jog running out, the auto cue's move
 * and the delayed grid notice. The commands look the deck up through the engine each time, while
 * the pointer stored by initialise serves to pair listener registration with removal. The message
 * dispatch and the timers share the play status, tempo and jog fields without locks, so both
 * belong on the message thread.
 */
#include "djplay_UiPlayer.h"

#include "Source/controller/DeviceEventKeys.h"

#include "DJSystemFunctionCallBack.h"
#include "djplay_UiManager.h"
#include "djplay_WaveZoom.h"

#include "Source/engine/DjEngineIF.h"
#include "Source/engine/TessaloomDjMobileSystem.h"

#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/Core/ScanBehavior.h"
#include "Source/analysis/Pipeline/AnalyzerCallback.h"
#include "Source/settings/PreferenceManager.h"

#include <cmath>
#include <limits>

namespace djplay
{

int UiPlayer::nextTempoRange (int range)
{
    switch (range)
    {
        case 6: return 10;
        case 10: return 16;
        case 16: return 100;
        default: return 6;
    }
}

float UiPlayer::sevenBitSpeed (int p)
{
    if (p <= 0)
        return -4.0f;
    if (p >= 127)
        return 4.0f;
    if (p == 64)
        return 0.0f;
    // Two straight lines, one for each side of the centre. 0 and 127 reach -4 and +4, while 63 and
    // 65 give about -0.06 and +0.06, so the step to and from the centre is small on both sides.
    return (float) (p <= 63 ? p * 0.062539683 - 4.000000029 : p * 0.063548387 - 4.070645155);
}

void CueInfoArray::set (int index, const CueInfo& entry)
{
    if (index < 0)
        return;
    // Entries have to be filled from 0 upwards: an index past the end appends without padding, so
    // with two entries index 7 lands in slot 2.
    if (index >= (int) entries.size())
        entries.push_back (entry);
    else
        entries[(size_t) index] = entry;
}

UiPlayer::UiPlayer (UiManager* ownerIn, int deckIndexIn)
    : DeviceComponent (deckIndexIn >= 0 && deckIndexIn < 4 ? deckIndexIn + 1 : 0, "Player", false),
      owner (ownerIn), deckIndex (deckIndexIn)
{
    for (auto& pad : beatLoopPads)
        pad = Beats (0, 1);
    zoomSources.fill (WaveZoom::kNoMarker);
    // Uses the raw index through deckAt, not getDeck, whose fallback would switch vinyl on for
    // deck 0 when this player's index is out of range.
    if (auto* d = deckAt (deckIndex))
        d->enableVinyl (1);
}

UiPlayer::~UiPlayer()
{
    // Comes first so that no controller connection notice reaches a player that is partly taken
    // down.
    DeviceManager::getInstance().removeListener (this);
    detachFromEngine();
    // detachFromEngine leaves this timer and the auto-cue timer running, so they are stopped here.
    stopTimer (kInertiaTimer);
    stopTimer (kAutoCueTimer);
    components.clear();
}

djengine::DjEngineIF* UiPlayer::engine() const
{
    return owner != nullptr ? &owner->getEngine() : djengine::DjEngineIF::getInstance();
}

vqxfrm::IDjPlayerControl* UiPlayer::deckAt (int index) const
{
    auto* facade = engine();
    if (facade == nullptr || facade->getSystem() == nullptr)
        return nullptr;
    return facade->getSystem()->getDeckControl (index);
}

vqxfrm::IDjPlayerControl* UiPlayer::getDeck() const
{
    // An index outside 0..3 falls back to deck 0. initialise does not use this fallback, so such a
    // player can command deck 0 without listening to it through this lookup.
    return deckAt (deckIndex >= 0 && deckIndex <= 3 ? deckIndex : 0);
}

vqxfrm::IDjPlayerState* UiPlayer::getState() const
{
    auto* d = getDeck();
    return d != nullptr ? d->refDjPlayerState() : nullptr;
}

vqxfrm::IControlClient* UiPlayer::facadeClient() const
{
    auto* facade = engine();
    auto* client = facade != nullptr ? facade->getClient (deckIndex >= 1 && deckIndex <= 3 ? deckIndex : 0) : nullptr;
    return client;
}

bool UiPlayer::isLoaded() const
{
    // True also means that getDeck and getState are not null, since the state comes from the deck.
    // handleCommonMessage relies on this when it uses both without another check.
    auto* state = getState();
    return state != nullptr && (state->getPlayMode() & vqxfrm::IDjPlayerState::kTrackLoaded) != 0;
}

bool UiPlayer::isPlaying() const
{
    auto* state = getState();
    // Both bits of 0x110 must be set; one alone does not count as playing.
    return state != nullptr && (state->getPlayMode() & 0x110u) == 0x110u;
}

UiPlayer* UiPlayer::otherPlayer() const
{
    // Pairs decks 0 and 1: deck 0 gets player 1, and every other index gets player 0.
    return owner != nullptr ? owner->getPlayer (deckIndex == 0 ? 1 : 0) : nullptr;
}

void UiPlayer::setTempoRatio (float ratio)
{
    // A tempo range of 0 makes quotients that are not numbers; the deck
    // never gets one.
    if (! std::isfinite (ratio))
        return;
    if (auto* d = getDeck())
        d->setBaseTempoRatio (this, ratio);
}

void UiPlayer::showCaution (int code)
{
    if (owner != nullptr)
        owner->showCaution (code);
}

bool UiPlayer::post (int kind, int code, int value, int param)
{
    return common::MessageListener::postMessage (this, new common::CommonMessage (kind, code, value, param));
}

int UiPlayer::initialise()
{
    // Makes a repeated call possible: earlier registrations are dropped before new ones are made,
    // so no listener is added twice.
    detachFromEngine();
    deck = deckAt (deckIndex);
    if (deck != nullptr)
    {
        deck->addDjPlayerStatListener (this);
        slicer = deck->getSlicer();
        if (slicer != nullptr)
            slicer->addListener (this);
        std::vector<Beats> lengths;
        appendLoopBeatTable (lengths);
        deck->registValidAutoLoopBeats (this, lengths);
        deck->enableHotCueSampler (0);
        deck->enableAutoBeatLoopStartMode (1);
    }
    playHistory = std::make_unique<PlayHistoryManager> (deckIndex >= 0 && deckIndex <= 3 ? deckIndex + 1 : 0);
    // Kept apart from the deck pointer because the UI timer, sync manager and analyzer
    // registrations below are made even when there is no deck.
    listening = true;
    startTimer (kTransportTimer, 100);
    startTimer (kSyncFollowTimer, 100);
    // The controller components survive a detach, so a second initialise must not make them again.
    if (! componentsRegistered)
        registerControllerComponents();
    UiTimer::getInstance().addListener (this);
    hotCuePadColours = { { 43, 8, 23, 60, 19, 38, 1, 32 } };
    turntableSpeed.store (33, std::memory_order_relaxed);
    if (auto* jog = findComponent ("@JogScratch"))
    {
        jog->setProperty (DeviceEventKeys::Rpm.toString(), DeviceVariant::ofInt (33));
        jog->setProperty (DeviceEventKeys::jogSampler.toString(), DeviceVariant::ofBool (false));
    }
    if (auto* jog = findComponent ("@JogSearch"))
        jog->setProperty (DeviceEventKeys::Rpm.toString(), DeviceVariant::ofInt (33));
    waveZoom = std::make_unique<WaveZoom> (deckIndex);
    waveZoom->setCallBack (callback);
    applyQuantizeSetting();
    // Runs after the 33 rpm start values above, which would otherwise overwrite whatever this
    // sets.
    applyVinylSpeedSetting();
    auto& preferences = PreferenceManager::sharedManager();
    if (deck != nullptr)
    {
        deck->enableAutoCue (this, preferences.isAutoCue() ? 1 : 0);
    }
    if (auto* facade = engine(); facade != nullptr && facade->getSystem() != nullptr)
        if (auto* sync = facade->getSystem()->getSyncManager())
            sync->addListener (this);
    analyzer::AnalyzerCallback::getInstance().addListener (this);
    return 0;
}

void UiPlayer::detachFromEngine()
{
    // initialise and the destructor both come through here, so each part has to cope with nothing
    // being attached.
    if (deck != nullptr)
    {
        // The deck may be gone already when the engine was torn down first.
        if (deckAt (deckIndex) == deck)
        {
            // Reached only when the engine still hands out the same deck, as the stored pointer
            // must not be used otherwise. The slicer belongs to the deck and falls under the same
            // test.
            deck->removeDjPlayerStatListener (this);
            if (slicer != nullptr)
                slicer->removeListener (this);
        }
        slicer = nullptr;
        deck = nullptr;
    }
    if (listening)
    {
        if (auto* facade = engine(); facade != nullptr && facade->getSystem() != nullptr)
            if (auto* sync = facade->getSystem()->getSyncManager())
                sync->removeListener (this);
        UiTimer::getInstance().removeListener (this);
        analyzer::AnalyzerCallback::getInstance().removeListener (this);
        listening = false;
    }
    // Stopped whatever the flag says, since stopping a timer that is not running does no harm.
    stopTimer (kSyncFollowTimer);
    stopTimer (kTransportTimer);
    stopTimer (kGridTimer);
    beatInfo = nullptr;
    beatPositions[0].clear();
    beatPositions[1].clear();
}

void UiPlayer::handleCommonMessage (common::CommonMessage& message)
{
    const auto kind = (std::int32_t) message.kind;
    const auto code = (std::int32_t) message.code;
    const auto value = (std::int32_t) message.value;
    const auto param = (std::int32_t) message.param;
    auto* d = getDeck();
    auto* state = getState();

    // This kind ends a running auto beat loop and ignores the code.
    if (kind == 12)
    {
        if (isLoaded() && state->getAutoBeatLoopState().active)
        {
            d->autoBeatLoop (facadeClient(), 0, Beats (0, 1), true, false);
            syncAutoLoopLength (false);
        }
        return;
    }
    if (kind != 2 && kind != 3)
        return;

    // Runs for every code of kinds 2 and 3 before the switch, so a code without a case below may
    // still act as a loop command. Giving a loop code a case here would make both act on one
    // message.
    eventLoopCommand (code, value);
    const bool press = value == 1;
    switch (code)
    {
        case 1:
            if (press)
                eventPlay();
            break;
        case 2:
            if (press)
                eventCueOn();
            else
                eventCueOff();
            break;
        case 3:
        case 4:
            // A release stops the scan without asking for a loaded track, so a scan cannot outlast
            // its button if the track goes away meanwhile.
            if (! press)
            {
                if (d != nullptr)
                    d->stopScan (facadeClient());
                break;
            }
            if (! isLoaded())
                break;
            if (isPlaying())
                d->startScan (facadeClient(), code == 3, &vqxfrm::kScanParamX20);
            else
            {
                // Read before startScan, so that it describes the deck as it was when the button
                // went down.
                const bool backCue = state->isNeedToBackCue();
                d->startScan (facadeClient(), code == 3, &vqxfrm::kScanParamX20);
                if (backCue && playStatus != kPaused)
                    eventPlaySetStatus (kPaused);
            }
            break;
        case 15:
            if (press)
            {
                // The old range is needed further down for rescaling, after tempoRange has been
                // replaced.
                const int old = tempoRange;
                const bool nominated = requestSyncMaster() != 0;
                const int range = param == 0 ? nextTempoRange (tempoRange) : juce::jlimit (0, 100, param);
                // A non-zero answer from requestSyncMaster only parks the new range in
                // pendingTempoRange; range, slider and deck tempo stay as they are for now.
                if (nominated)
                {
                    pendingTempoRange = range;
                    break;
                }
                tempoRange = range;
                const float kept = (float) tempoSlider.value;
                // jlimit expects its lower limit not to exceed the upper one, so inverted slider
                // limits are caught first and give the minimum.
                tempoSlider.value = tempoSlider.maximum < tempoSlider.minimum
                                        ? tempoSlider.minimum
                                        : juce::jlimit (tempoSlider.minimum, tempoSlider.maximum, kept);
                if (callback != nullptr)
                    callback->updateSliderPos (sliderId(), tempoSlider.value);
                // The slider keeps its position, so the same position now means a larger or
                // smaller change. Going from range 10 to 16 multiplies the deck's tempo deviation
                // by 1.6.
                if (state != nullptr && isLoaded())
                    setTempoRatio ((float) (state->getTempoRatioDiffPercent() * (float) range / (float) old));
            }
            break;
        case 16:
            if (d != nullptr)
                d->enableMasterTempo (value == 1 ? 1 : 0);
            break;
        case 28:
            if (d == nullptr)
                break;
            if (param != 0)
                d->scratch (facadeClient(), true, std::numeric_limits<float>::max(), true);
            else
                d->stopScratch (facadeClient(), false);
            break;
        case 29:
            if (press && isLoaded())
                d->changePlayDirection (facadeClient(), state->isReversePlayMode(), false);
            break;
        case 52:
        case 53:
            if (press && d != nullptr && state != nullptr)
                d->beatSearch (this, code == 53, Beats ((unsigned short) beatJumpCount, 1), state->getPlayMode() == 0x110, false);
            break;
        case 54:
            // Halving 1 gives 0, and doubling 0 stays 0, so after that a count has to come from
            // code 56.
            if (press)
                beatJumpCount >>= 1;
            break;
        case 55:
            if (press)
                beatJumpCount = std::min (beatJumpCount * 2, 128);
            break;
        case 56:
            if (press)
                beatJumpCount = param >= 0 && param < 128 ? param : 128;
            break;
        case 88:
            if (d != nullptr)
                d->scratch (facadeClient(), true, sevenBitSpeed (param), true);
            break;
        case 89:
        {
            // 0 is treated as 1, which makes the scale symmetrical around 64: 1 gives -1 and 127
            // gives +1. At range 10, 127 therefore sends 0.10 and 64 sends 0.
            lastControllerTempo = param == 0 ? 1 : param;
            if (isLoaded())
                setTempoRatio ((float) (((lastControllerTempo - 64) / 63.0) * tempoRange) * 0.01f);
            break;
        }
        case 93:
            if (d != nullptr)
                d->setBendDiff (facadeClient(), sevenBitSpeed (param));
            break;
        case 115:
        {
            // Done before the value test, so the play history restarts on messages that do not
            // move the position too.
            if ((playStatus == kPlaying || playStatus == kCuePlay) && playHistory != nullptr)
                playHistory->restart();
            if (value != 0 || ! isLoaded())
                break;
            const int length = state->getAudioSourceLengthMs();
            if (length < 1)
                break;
            // param counts in steps of 1/400 of the track: 200 in a track of 240000 ms gives about
            // 120000 ms.
            const auto position = (unsigned int) ((float) param * 0.0025f * (float) length);
            // The loop is left before the move, so the jump is not made with the old loop still
            // running.
            if (state->isLooping())
                d->exitLoop (facadeClient(), true);
            d->movePlayPositionMs (facadeClient(), (int) position, isPlaying());
            // After the move the deck no longer stands at its cue, so standby becomes paused.
            if (playStatus == kCueStandby)
                eventPlaySetStatus (kPaused);
            break;
        }
        case 120:
            // With no sync master among the decks this passes on -1.
            if (owner != nullptr)
                owner->setTempoMasterDeck (currentMasterDeck());
            break;
        case 122:
            // The value is not looked at, so each message flips the switch, a release included.
            syncSlaveToggle = ! syncSlaveToggle;
            if (d != nullptr)
                d->setAsSyncSlave (syncSlaveToggle ? 1 : 0);
            break;
        case 124:
            if (press)
            {
                // A whole cue press and release comes before play, so that play does not start
                // with the cue still held.
                eventCueOn();
                eventCueOff();
                eventPlay();
            }
            break;
        case 341:
        case 342:
        case 343:
            eventJogTouch (code, param);
            break;
        default:
            break;
    }
}

void UiPlayer::timerCallback (int timerId)
{
    switch (timerId)
    {
        case kTransportTimer:
            if (componentsRegistered && getDeck() != nullptr)
                updateTransportIndicators (getState());
            break;
        case kSyncFollowTimer:
            // The deck's tempo can change without the slider while sync governs it, so the slider
            // follows here at each tick; an empty deck shows 0.
            if (isTempoSyncSlave())
            {
                if (isLoaded())
                    refreshSyncedTempo (1);
                else
                    setTempoSliderFromPercent (0.0f);
            }
            break;
        case kInertiaTimer:
            inertiaStep();
            break;
        case kGridTimer:
            // MultiTimer timers repeat until stopped, so this one stops itself to fire once per
            // start.
            stopTimer (kGridTimer);
            if (callback != nullptr)
                callback->notifyUpdateBeatGrid (deckIndex);
            break;
        case kAutoCueTimer:
        {
            // The auto cue's move has landed once the play position is off 0;
            // the wait gives up after 100 looks (10 s) as before, without
            // ever holding the message thread.
            auto* state = getState();
            const bool moved = state != nullptr && state->getElapsedTimeMs (false) != 0;
            // The counter rises only while the position is still 0, because the move is tested
            // first. Giving up passes -1 instead of the target.
            if (moved || ++autoCueWaits >= 100)
            {
                stopTimer (kAutoCueTimer);
                finishTrackReady (moved ? autoCueTarget : -1);
            }
            break;
        }
        default:
            break;
    }
}

void UiPlayer::inertiaStep()
{
    if (! inertiaActive)
    {
        stopTimer (kInertiaTimer);
        return;
    }
    double speed = lastJogSpeed;
    // Adds a fixed 100 for each call, so the hold time is right only if the timer runs at 100 ms.
    inertiaElapsedMs += 100;
    if (inertiaElapsedMs >= inertiaHoldMs)
    {
        // Once the hold time is over, the square root of the speed falls by 0.25 per step, so the
        // jog slows quickly at first and then gently. From 1.0 it goes 0.5625, 0.25, 0.0625, 0.
        // The sign is taken from the last speed, so the direction is kept.
        const double d = std::sqrt (std::abs (speed)) - 0.25;
        speed = d > 0.0 && std::abs (d) >= std::ldexp (1.0, -23) ? std::copysign (d * d, lastJogSpeed) : 0.0;
    }
    auto* d = getDeck();
    // A non-zero answer lets the run go on at the new speed; 0 ends the scratch and the timer.
    if (checkJogInertia (false, speed) != 0)
    {
        if (d != nullptr)
            d->scratch (this, true, (float) speed, true);
        // The next step starts from this slowed speed, which is what makes the decay add up.
        lastJogSpeed = speed;
    }
    else
    {
        stopTimer (kInertiaTimer);
        if (d != nullptr)
            d->stopScratch (this, false);
    }
}

void UiPlayer::onUiTimer (std::uint32_t tick)
{
    const auto interval = (std::uint32_t) jogIndicatorInterval.load (std::memory_order_relaxed);
    // The test for 0 keeps the modulo from dividing by zero; only tick 0 then updates. With an
    // interval of 8, ticks 0, 8 and 16 do.
    if (interval == 0 ? tick == 0 : tick % interval == 0)
        updateJogIndicator();
}

vqxfrm::ISyncMaster* UiPlayer::syncMasterOf (vqxfrm::IDjPlayerControl* d) const
{
    // The cast goes through the deck object's own conversion to a sync master pointer, so the deck
    // must exist before it is dereferenced.
    return d != nullptr ? static_cast<vqxfrm::ISyncMaster*> (*d) : nullptr;
}

int UiPlayer::currentMasterDeck() const
{
    auto* facade = engine();
    if (facade == nullptr || facade->getSystem() == nullptr)
        return -1;
    auto* sync = facade->getSystem()->getSyncManager();
    auto* master = sync != nullptr ? sync->getCurrentSyncMaster() : nullptr;
    // Needed before the search: syncMasterOf gives null for an absent deck, so a null master would
    // match the first such deck and be reported as its index.
    if (master == nullptr)
        return -1;
    // The master is found by comparing pointers; one that belongs to none of the decks gives -1.
    for (int i = 0; i < facade->getSystem()->getNumDecks(); ++i)
        if (syncMasterOf (deckAt (i)) == master)
            return i;
    return -1;
}

} // namespace djplay
