// The UI player's transport events: play, cue, hot-cue pads, jog touches,
// sync, the tempo-master request, position jumps and the track unload.

#include "djplay_UiPlayer.h"

#include "DJSystemFunctionCallBack.h"
#include "djplay_UiManager.h"
#include "djplay_WaveZoom.h"

#include "Source/engine/DjEngineIF.h"

#include "Source/Audio/Sync/ISyncMaster.h"
#include "Source/ComLib/DB/main/TrackInfo.h"
#include "Source/Common/CommonMessage/CallFunctionOnMessageThread.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/Slicer/IDjPlayerSlicer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace djplay
{

namespace
{
// Turns button, pad and jog events into deck commands and keeps the outcome in playStatus, with
// the play-history timer in step. The held hot-cue pads are listed newest first, so that a release
// can hand over to another pad. A jog touch, its moves and its release share scratchActive,
// inertiaActive and lastJogSpeed, which decide whether the deck coasts after the hand is lifted.
// Sync works on a pair of decks and sets both, and the unload takes the player back to its empty
// state.
constexpr std::uint32_t kSyncSwitchOn = 0x1000; // of the high word of getSyncState
constexpr double kSmallestJogSpeed = 1.1920929e-7;

std::int64_t nowMs()
{
    return juce::Time::currentTimeMillis();
}
} // namespace

void UiPlayer::eventPlaySetStatus (int status)
{
    // A repeated status is ignored, so a second kPlaying does not restart the timer.
    if (status == playStatus)
        return;
    CallFunctionOnMessageThread ([this, status] {
        // The minute of play restarts with every start and ends with any
        // pause, cue standby or unload.
        if (playHistory != nullptr)
        {
            if (status == kNone || status == kPaused || status == kCueStandby)
                playHistory->stopTimer();
            else if (status == kPlaying || status == kCuePlay)
                playHistory->restart();
        }
        playStatus = status;
    });
}

void UiPlayer::eventPlay()
{
    deviceDisableLoopAdjust();
    auto* d = getDeck();
    auto* state = getState();
    if (! isLoaded())
        return;
    if (! isPlaying())
    {
        // For play and pause a nonzero result counts as success, while for recCuePoint and
        // launchCuePoint success is 0.
        if (d->play (this) != 0)
            eventPlaySetStatus (kPlaying);
        return;
    }
    // If the deck is due back at a cue, Play turns this into ordinary play instead of pausing.
    const bool heldCue = state->getPlayMode() == 0x10110 && state->doesHotCueSamplerEnabled();
    if (heldCue || state->isNeedToBackCue())
    {
        if (d->play (this) != 0)
            eventPlaySetStatus (kPlaying);
    }
    else if (d->pause (this) != 0)
        eventPlaySetStatus (kPaused);
}

void UiPlayer::eventCueOn()
{
    deviceDisableLoopAdjust();
    auto* d = getDeck();
    auto* state = getState();
    auto* facade = engine();
    if (d == nullptr || state == nullptr || facade == nullptr)
        return;
    // Cue during a touched scratch records the cue at the touched position. Unless that lies
    // before the track start, the code then runs on into the normal cue handling, which uses the
    // cue just recorded.
    if (state->doesVinylEnabled() && state->isScratchingWithTouching())
    {
        if (state->isLooping())
        {
            d->exitLoop (this, true);
            syncAutoLoopLength (false);
        }
        if (state->getElapsedTimeMs (false) < 0)
        {
            d->pause (this);
            d->stopScratch (this, false);
            // With quantize on, the first beat replaces the track start: a first beat at 120 ms
            // gives 120. Without quantize or a grid the point is 0.
            const int point = state->doesQuantizeEnabled() && ! beatPositions[0].empty() ? (int) beatPositions[0][0].timeMs : 0;
            if (d->setPointsAsCurrentLoop (this, point, -1, true, Beats (0, 1)) != 0)
                eventPlaySetStatus (kCueStandby);
            return;
        }
        if (facade->recCuePoint (deckIndex, 0) == 0)
            eventPlaySetStatus (isPlaying() ? kPlaying : kPaused);
    }
    if (! isLoaded())
        return;
    if (isPlaying())
    {
        if ((std::int32_t) (facade->getCuePointState (deckIndex, 0) & 0xffffffff) == -1)
            return;
        d->backToCurrentCue (this);
        eventPlaySetStatus (kCueStandby);
        return;
    }
    const bool looping = state->isLooping();
    if (state->isNeedToBackCue())
    {
        d->backToCurrentCueAndKeepPlaying (this);
        eventPlaySetStatus (kCuePlay);
    }
    else if (state->getElapsedTimeMs (false) < 0)
    {
        const int point = state->doesQuantizeEnabled() && ! beatPositions[0].empty() ? (int) beatPositions[0][0].timeMs : 0;
        if (d->setPointsAsCurrentLoop (this, point, -1, true, Beats (0, 1)) != 0)
            eventPlaySetStatus (kCueStandby);
    }
    else if (state->isOnTrackEnd (false))
        return;
    else
    {
        // Recorded first and launched after, so that the launch uses the new point and not an
        // earlier cue. A failed recording stops here with the status unchanged.
        if (facade->recCuePoint (deckIndex, 0) != 0)
            return;
        facade->launchCuePoint (deckIndex, 0, looping);
        eventPlaySetStatus (kCueStandby);
        syncAutoLoopLength (false);
    }
}

void UiPlayer::eventCueOff()
{
    deviceDisableLoopAdjust();
    auto* state = getState();
    // A release counts only while isNeedToBackCue holds; otherwise it ends a loop adjustment and
    // nothing more.
    if (isLoaded() && state->isNeedToBackCue())
    {
        getDeck()->backToCurrentCue (this);
        eventPlaySetStatus (kCueStandby);
    }
}

void UiPlayer::releaseCueIfSet()
{
    auto* state = getState();
    vqxfrm::BasicCueInfo cue;
    if (state != nullptr && state->getCurrentCueInfo (cue))
        eventCueOff();
}

int UiPlayer::hotCueOn (int pad)
{
    if (pad > 7)
        return -1;
    // Removed first, so that a pad pressed twice is listed once, at the front.
    heldPads.erase (std::remove (heldPads.begin(), heldPads.end(), pad), heldPads.end());
    if (pad < 0)
        return -1;
    auto* state = getState();
    auto* facade = engine();
    const std::int64_t cue = facade != nullptr ? facade->getCuePointState (deckIndex, pad + 2) : -1;
    // Here -1 means that both halves of the cue state are empty. In this mode such a pad is
    // neither recorded nor listed as held.
    if (state != nullptr && state->doesHotCueSamplerEnabled() && state->getPlayMode() == 0x10110 && cue == -1)
        return 0;
    heldPads.insert (heldPads.begin(), pad);
    eventHotCueCode (18 + pad);
    return 0;
}

int UiPlayer::hotCueOff (int pad)
{
    if (pad > 7)
        return -1;
    if (heldPads.empty())
        return 0;
    const auto at = std::find (heldPads.begin(), heldPads.end(), pad);
    if (at == heldPads.end())
        return 0;
    if (at == heldPads.begin())
    {
        // The newest pad was released, so the next newest takes over: with 5 and 2 held, releasing
        // 5 sends code 20 for pad 2. With no pad left, the hot cue is stopped if its slot is
        // filled.
        heldPads.erase (at);
        if (! heldPads.empty())
            eventHotCueCode (18 + heldPads.front());
        else if (isLoaded())
        {
            auto* facade = engine();
            if ((std::int32_t) (facade->getCuePointState (deckIndex, pad + 2) & 0xffffffff) != -1)
                getDeck()->stopHotCue (this, pad);
        }
        return 0;
    }
    if (at + 1 == heldPads.end())
    {
        // Newer pads are still held, so releasing the oldest only shortens the list.
        heldPads.erase (at);
        return 0;
    }
    eventHotCueCode (18 + *(at + 1));
    heldPads.erase (at);
    return 0;
}

void UiPlayer::resetJogState()
{
    inertiaActive = false;
    scratchActive = false;
    lastJogSpeed = 0.0;
    inertiaElapsedMs = 0;
}

// Code 341 is the touch, 343 a move with its speed and 342 the release. The release chooses
// between coasting and stopping from what the last move left in scratchActive and lastJogSpeed.
void UiPlayer::eventJogTouch (int code, int value)
{
    if (! isLoaded())
        return;
    auto* d = getDeck();
    switch (code)
    {
        case 341:
            if (inertiaActive)
                d->stopScratch (this, false);
            resetJogState();
            d->scratch (this, true, std::numeric_limits<float>::max(), true);
            if (callback != nullptr)
                callback->updateJogZoomWaveView (deckIndex, true);
            break;
        case 342:
            if (checkJogInertia (true, lastJogSpeed) == 1 && scratchActive)
            {
                inertiaActive = true;
                inertiaElapsedMs = 0;
                lastJogSpeed = juce::jlimit (-8.0, 8.0, lastJogSpeed);
                startTimer (kInertiaTimer, 100);
            }
            else
                d->stopScratch (this, false);
            scratchActive = false;
            if (callback != nullptr)
                callback->updateJogZoomWaveView (deckIndex, false);
            break;
        case 343:
        {
            resetJogState();
            // The value is in thousandths: 1500 becomes a speed of 1.5. A value of 0 clears
            // scratchActive, so a release straight after it stops the scratch.
            const double speed = value * 0.001;
            scratchActive = value != 0;
            lastJogSpeed = speed;
            d->scratch (this, true, (float) speed, true);
            break;
        }
        default:
            break;
    }
}

// Returns 1 to coast on and 0 to stop, with the jog state already reset in that case. Standstill
// or a change of direction stops it.
int UiPlayer::checkJogInertia (bool, double speed)
{
    const double magnitude = std::abs (speed);
    if (magnitude < kSmallestJogSpeed || (lastJogSpeed < 0.0 && speed > 0.0) || (lastJogSpeed > 0.0 && speed < 0.0))
    {
        resetJogState();
        return 0;
    }
    auto* state = getState();
    if (state == nullptr || ! isPlaying())
        return 1;
    // The difference is used as a fraction: 0.08 gives a ratio of 1.08.
    const double tempo = state->getTempoRatioDiffPercent() + 1.0;
    // Movement against the play direction may coast on, however slow, down to standstill.
    if (! state->isReversePlayMode() ? speed <= 0.0 : speed >= 0.0)
        return 1;
    // In the play direction coasting ends once it is slower than normal play: at a ratio of 1.08,
    // a speed of 1.5 goes on and 0.9 stops.
    if (magnitude >= std::abs (tempo))
        return 1;
    resetJogState();
    return 0;
}

void UiPlayer::nominate (vqxfrm::IDjPlayerControl* d)
{
    if (auto* master = syncMasterOf (d))
        master->requestNomination (true, 2);
}

void UiPlayer::eventSync()
{
    auto* d = getDeck();
    if (! isLoaded())
        return;
    auto* other = deckAt (deckIndex == 0 ? 1 : 0);
    auto* state = getState();
    // The switch bit lies in the high half, hence the shift. A press while sync is on releases
    // both decks.
    if (((state->getSyncState() >> 32) & kSyncSwitchOn) != 0)
    {
        d->setAsSyncSlave (0);
        if (other != nullptr)
            other->setAsSyncSlave (0);
        return;
    }
    auto* otherState = other != nullptr ? other->refDjPlayerState() : nullptr;
    if (otherState == nullptr || (otherState->getPlayMode() & vqxfrm::IDjPlayerState::kTrackLoaded) == 0)
        return;
    const auto otherGrid = otherState->getFormattedBeatGrid();
    if (beatInfo.get() == nullptr || otherGrid.get() == nullptr)
    {
        showCaution (kCautionNoGrid);
        return;
    }
    // Refuses when the other deck's output tempo is more than twice this track's plain tempo: 150
    // against 70 is refused (15000 > 14000), 150 against 80 passes.
    if (100.0f * otherState->getOutputBpm (false) > 200.0f * state->getPlainBpm (false))
    {
        showCaution (kCautionBpmRange);
        return;
    }
    d->setBeatSyncPolicy (0);
    d->setAsSyncSlave (1);
    other->setBeatSyncPolicy (0);
    // Both decks get setAsSyncSlave (1); what sets them apart is this nomination of the other
    // deck.
    nominate (other);
    other->setAsSyncSlave (1);
}

int UiPlayer::requestSyncMaster()
{
    if (! isLoaded())
        return 0;
    auto* other = otherPlayer();
    if (isTempoSyncSlave())
    {
        const auto high = (std::uint32_t) (getState()->getSyncState() >> 32);
        if ((high & 0x1100u) != 0x1100u)
            return 0;
        if (syncLockOutMs >= nowMs())
            return 0;
        nominate (getDeck());
        // Locks the other deck out for 100 ms, so that it cannot take the role straight back.
        if (other != nullptr)
            other->syncLockOutMs = nowMs() + 100;
        return 1;
    }
    // A deck that is already master renews the other's lock-out but still returns 0. An index
    // outside 0 to 3 counts as deck 0.
    if (currentMasterDeck() == (deckIndex >= 0 && deckIndex <= 3 ? deckIndex : 0) && other != nullptr)
        other->syncLockOutMs = nowMs() + 100;
    return 0;
}

int UiPlayer::jumpToPositionMs (int positionMs, int, bool keepSync)
{
    auto* d = getDeck();
    if (d == nullptr)
        return -1;
    if (isLoaded() && getState()->isLooping())
        d->exitLoop (this, true);
    if (inertiaActive)
    {
        d->stopScratch (this, false);
        resetJogState();
    }
    // The play command and the move are queued in this order and carried out
    // in the same block: the deck plays from the new position, with no wait
    // here and no guess of how far it ran meanwhile.
    bool play = isPlaying();
    if (playStatus == kPaused || playStatus == kCueStandby || playStatus == kCuePlay)
    {
        eventPlay();
        play = true;
    }
    // Unless keepSync is set, both decks get policy 1 in place of the 0 that eventSync gives them.
    if (((getState()->getSyncState() >> 32) & kSyncSwitchOn) != 0 && ! keepSync)
    {
        d->setBeatSyncPolicy (1);
        d->setAsSyncSlave (1);
        if (auto* other = deckAt (deckIndex == 0 ? 1 : 0))
        {
            other->setBeatSyncPolicy (1);
            other->setAsSyncSlave (1);
        }
    }
    // A result of 1 becomes 0 and 0 becomes -1, the value also returned for a missing deck.
    return d->movePlayPositionMs (this, positionMs, play) - 1;
}

void UiPlayer::unloadTrack()
{
    auto* d = getDeck();
    if (d != nullptr)
    {
        auto* state = getState();
        playModeAtUnload = state->getPlayMode();
        if (isPlaying())
            d->pause (this);
        d->load (this);
        d->changePlayDirection (this, true, false);
        syncAutoLoopLength (false);
        onLoopStateChanged (this, state);
    }
    beatInfo = nullptr;
    beatPositions[0].clear();
    beatPositions[1].clear();
    std::fill (std::begin (gridValues), std::end (gridValues), 0);
    // setBeatGrid may have left this timer running after an edit; it must not fire for a track
    // that is gone.
    stopTimer (kGridTimer);
    if (waveZoom != nullptr)
    {
        waveZoom->setTrack ({});
        waveZoom->setBeatGrid (0, nullptr);
    }
    trackRecord.reset();
    // Comes after the record is reset, so the entries are reloaded with no track present.
    reloadHotCueEntries();
    trackHeld = false;
    eventPlaySetStatus (kNone);
}

// Looks for the next point after the play position: kind 1 a hot cue, kind 0 a phrase start. 0
// means that none was found within the track. onGrid is only ever cleared here, so the caller must
// set it to true beforehand.
int UiPlayer::getPointSyncTime (int kind, bool& onGrid, float reference)
{
    auto* d = getDeck();
    auto* state = getState();
    if (d == nullptr || state == nullptr)
        return 0;
    std::int32_t base = state->getElapsedTimeMs (false);
    if (reference == 0.0f)
    {
        if (state->isSlipMode())
            base = state->getBackGroundPosMs();
        if (auto* slicer = d->getSlicer())
            base = slicer->isActive() ? state->getBackGroundPosMs() : state->getElapsedTimeMs (false);
    }
    const auto& beats = beatPositions[0];
    std::int64_t point = 0;
    if (kind == 1)
    {
        std::int64_t nearest = -1;
        for (int pad = 0; pad < 8; ++pad)
        {
            if (pad >= cueEntries.size())
            {
                vqxfrm::CheckMessage::report ("Source/DJSystemFunction/UI/djplay_UiPlayerEventPlay", "getPointSyncTime");
                break;
            }
            const auto& entry = cueEntries[pad];
            if (entry.kind == 0 || entry.inMs <= base)
                continue;
            if (nearest < 0 || entry.inMs - base < nearest - base)
                nearest = entry.inMs;
        }
        if (nearest >= 0)
        {
            point = nearest;
            // Relies on the beats being in time order: with beats at 500 and 1000, a cue at 700
            // meets 1000 first and is off the grid. A cue after the last beat leaves onGrid alone.
            for (const auto& beat : beats)
            {
                if ((std::int64_t) beat.timeMs == point)
                    break;
                if ((std::int64_t) beat.timeMs > point)
                {
                    onGrid = false;
                    break;
                }
            }
        }
    }
    else if (kind == 0)
    {
        const auto info = trackRecord != nullptr ? db::getTrackInfo (trackRecord->id) : nullptr;
        if (info != nullptr && info->songStructure != nullptr)
        {
            const auto& structure = *info->songStructure;
            const auto inMiddle = [] (int k) { return k >= 2 && k <= 7; };
            int previous = 0;
            for (const auto& phrase : structure.phrases)
            {
                if (phrase.kind == previous)
                    continue;
                // Outside mood 1 the middle kinds 2..7 make one section.
                if (structure.genre != 1 && inMiddle (phrase.kind) && inMiddle (previous))
                    continue;
                previous = phrase.kind;
                // Phrase positions count beats from 1, so a start at beat 17 reads beats[16]. A
                // start outside the grid is skipped, but its kind still counts as the previous
                // one.
                const int index = (int) phrase.startPosition - 1;
                if (index < 0 || index >= (int) beats.size())
                    continue;
                if ((std::int64_t) beats[(size_t) index].timeMs > base)
                {
                    point = beats[(size_t) index].timeMs;
                    break;
                }
            }
        }
    }
    const std::int64_t length = std::max<std::int64_t> (0, state->getAudioSourceLengthMs());
    return point < 0 || point > length ? 0 : (int) point;
}

// Coasting is not ended here, as the release has already cleared scratchActive by then.
void UiPlayer::endJogScratch()
{
    if (! scratchActive)
        return;
    if (auto* d = getDeck())
        d->stopScratch (this, false);
    resetJogState();
}

} // namespace djplay
