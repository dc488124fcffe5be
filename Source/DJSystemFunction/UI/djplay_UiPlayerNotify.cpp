// The UI player's deck notifications, track data, analysis results and the
// settings it applies to its deck.

#include "djplay_UiPlayer.h"

#include "DJSystemFunctionCallBack.h"
#include "HotCueStore.h"
#include "djplay_UiManager.h"
#include "djplay_WaveZoom.h"

#include "Source/engine/DjEngineIF.h"
#include "Source/engine/TessaloomDjMobileSystem.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/BeatGridHolder.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/FormattedBeatGrid.h"
#include "Source/Audio/Sync/ISyncMaster.h"
#include "Source/ComLib/DB/main/TrackInfo.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/IGridEditListener.h"
#include "Source/settings/PreferenceManager.h"

#include <cmath>

namespace djplay
{

namespace
{
constexpr int kVinylSpeedIndex[] = { 0, 143, 174, 206, 226, 237, 249 };

// Settings 0 to 6 pick a table entry, so 3 gives 206. Anything outside that range falls back to 0,
// the same result as setting 0, so a bad stored preference cannot index past the table.
int vinylIndexOf (int setting)
{
    return setting >= 0 && setting < 7 ? kVinylSpeedIndex[setting] : 0;
}
} // namespace

void UiPlayer::onActivated (vqxfrm::IDjPlayerSlicer* from)
{
    // The extra null test matters because a null sender would otherwise equal a missing slicer and
    // pass the comparison.
    if (from == slicer && slicer != nullptr && callback != nullptr)
        callback->updateDeckButtonState (deckIndex, 6, slicer->isActive() ? 1 : 0);
}

void UiPlayer::setCallBack (DJSystemFunctionCallBack* newCallback)
{
    callback = newCallback;
    if (waveZoom != nullptr)
    {
        // The zoom's callback is swapped under the zoom's own lock, so code holding that lock
        // never sees the pointer change midway.
        const std::lock_guard<std::recursive_mutex> held (waveZoom->getLock());
        waveZoom->setCallBack (newCallback);
    }
}

// Moves the slider and tells the screens, but leaves the deck's tempo alone; callers pair it with
// setTempoRatio where the deck must follow. The slider runs opposite to the tempo: +3 percent in a
// range of 6 gives -0.5.
void UiPlayer::setTempoSliderFromPercent (float percent)
{
    double position = -(double) percent / (double) (float) tempoRange;
    // Inverted limits give the minimum. The negated comparison in the next branch also catches
    // NaN, for example from zero percent over a zero range, and sends it to the maximum, so no NaN
    // reaches the slider.
    if (tempoSlider.maximum < tempoSlider.minimum)
        position = tempoSlider.minimum;
    else if (! (position > tempoSlider.minimum))
        position = std::isnan (position) ? tempoSlider.maximum : tempoSlider.minimum;
    else if (position > tempoSlider.maximum)
        position = tempoSlider.maximum;
    tempoSlider.value = (float) position;
    if (callback != nullptr)
        callback->updateSliderPos (sliderId(), tempoSlider.value);
}

// Blanks the eight pads on the screens without touching cueEntries, so reportHotCuePads can bring
// them back.
void UiPlayer::resetHotCueDisplay()
{
    if (callback == nullptr)
        return;
    for (int i = 0; i < 8; ++i)
        callback->updateHotCue (deckIndex, i, -1, -1, 0);
}

void UiPlayer::reportHotCuePads()
{
    if (callback == nullptr)
        return;
    // Bounded by the list as well as by eight, since cueEntries may hold fewer entries than there
    // are pads.
    for (int pad = 0; pad < 8 && pad < cueEntries.size(); ++pad)
    {
        const auto& entry = cueEntries[pad];
        // Kind 0 is an empty pad, shown with -1 for both points. Kind 2 is a loop and is sent as
        // 36, the display code cueEntriesOf also reads as a loop; other kinds go out as 21.
        if (entry.kind == 0)
            callback->updateHotCue (deckIndex, pad, -1, -1, 0);
        else
            callback->updateHotCue (deckIndex, pad, entry.inMs, entry.outMs, entry.kind == 2 ? 36 : 21);
    }
}

// Sends the loop points with the looping state and, for a running auto beat loop, its length as a
// fraction of beats, which otherwise stays 0/0. The return value is the raw track length, -1
// without a deck state, while the screens get at least 0.
int UiPlayer::reportLoopPoint (int in, int out)
{
    auto* state = getState();
    const bool active = getDeck() != nullptr && state != nullptr && state->isLooping();
    int numerator = 0, denominator = 0;
    if (active)
    {
        const auto loop = state->getAutoBeatLoopState();
        if (loop.active)
        {
            numerator = loop.beats.numerator;
            denominator = loop.beats.denominator;
        }
    }
    const int total = state != nullptr ? state->getAudioSourceLengthMs() : -1;
    if (callback != nullptr)
        callback->updateLoopPoint (deckIndex, in, out, std::max (0, total), active, numerator, denominator);
    return total;
}

// Counterpart of reportLoopPoint for the current cue. It too clamps the length for the screens and
// returns it unclamped.
int UiPlayer::reportCurrentCuePoint (int in, int out)
{
    auto* state = getState();
    const int total = state != nullptr ? state->getAudioSourceLengthMs() : -1;
    if (callback != nullptr)
        callback->updateCurrentCuePoint (deckIndex, in, out, std::max (0, total));
    return total;
}

// Records what the UI knows about a track: its record, grid, cues and whether to start it. Nothing
// here touches the deck; trackReady later compares the deck's source with this record, and
// finishTrackReady consumes the start flag.
void UiPlayer::setLoadedTrack (const TrackRecord& record, const BeatInfoPtr& info, const CueInfoArray& cues, bool start)
{
    trackRecord = std::make_unique<TrackRecord> (record);
    beatInfo = info;
    // With no grid, the positions and grid values of the previous track are cleared so they cannot
    // be read as belonging to this one.
    if (info.get() != nullptr)
        rebuildBeatPositions (info);
    else
    {
        beatPositions[0].clear();
        std::fill (std::begin (gridValues), std::end (gridValues), 0);
    }
    cueEntries = cues;
    // Flags left from the previous track would make storeAdjustedHotLoops write this track's pads.
    adjustedHotLoops = {};
    startWhenLoaded = start;
    trackHeld = true;
}

// The three load notifications differ in how the track arrived, but all take the same path through
// trackReady.
void UiPlayer::onAudioSourceChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState* state)
{
    trackReady (state);
}

void UiPlayer::onInstantDoubleLoaded (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState* state)
{
    trackReady (state);
}

void UiPlayer::onSequenceLoaded (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState* state)
{
    trackReady (state);
}

// Brings the player in line with a freshly loaded source: indicators, paused status, tempo, slip
// and auto cue. It ends in finishTrackReady, either directly or after the auto cue's move has
// landed.
void UiPlayer::trackReady (vqxfrm::IDjPlayerState* state)
{
    if (state == nullptr)
        return;
    if (auto* loaded = findComponent ("LoadedIndicator"))
        loaded->outputOnOffIfChanged (true);
    updateTransportIndicators (state);
    updateHotCuePadIndicators();
    if (auto* active = findComponent ("ActiveLoop"))
        active->outputOnOffIfChanged (false);
    updateSyncIndicator (state);

    const auto request = state->refAudioSourceInfo();
    // A source at another location than the recorded track is not the load being waited for, so
    // only the indicators have changed by then. A record with an empty location skips the
    // comparison.
    if (trackRecord != nullptr && trackRecord->location.isNotEmpty())
        if (request.get() == nullptr || request->location != trackRecord->location)
            return;
    // The remaining set-up applies in these three play modes; in any other the load ends here.
    const auto mode = state->getPlayMode();
    if (mode != 0x10 && mode != 0x110 && mode != 0x1010)
        return;
    if (playStatus != kPaused)
        eventPlaySetStatus (kPaused);

    auto* d = getDeck();
    juce::StringArray names;
    // With a device connected, the physical slider decides the starting tempo, so the deck and the
    // hardware agree from the start. Without one, the tempo returns to zero percent.
    if (DeviceManager::getInstance().getConnectedDeviceNames (names) > 0)
    {
        resetTempoPickup (0, false);
        const float percent = hardwareSliderPercent (hardwareSlider, tempoRange);
        // The slider reading is in percent and the deck takes a ratio, so 3 percent becomes 0.03.
        if (isLoaded())
            setTempoRatio (percent * 0.01f);
        setTempoSliderFromPercent (percent);
        pickupRecheck = false;
        // State 2 is the one refreshSyncedTempo uses when hardware and tempo agree; here they
        // match by construction, so no pickup is pending.
        pickupState = 2;
        tempoSlider.pickupPending = false;
        // The markers mirror each other around the centre: 3 percent in a range of 6 gives -0.5
        // and 0.5.
        tempoSlider.markers[0] = -percent / (float) tempoRange;
        tempoSlider.markers[1] = percent / (float) tempoRange;
    }
    else
    {
        if (isLoaded())
            setTempoRatio (0.0f);
        setTempoSliderFromPercent (0.0f);
    }
    // Changes that were waiting for onMasterChanged belong to the previous track and must not be
    // applied to this one.
    pendingTempoRange = 0;
    pendingSliderReapply = false;
    if (state->isSlipMode())
        d->enableSlip (0);

    if (PreferenceManager::sharedManager().isAutoCue())
    {
        const int at = state->getAutoCueInfo().getInPointMs();
        // A negative in point means there is no auto cue position, and the load finishes as if
        // auto cue were off.
        if (at >= 0)
        {
            // Bit 0 of the result tells whether the move was accepted. In mode 0x110 the move is
            // made with its last argument set and no cue point is stored afterwards.
            const bool moved = (d->movePlayPositionMs (this, at, mode == 0x110) & 1) != 0;
            if (mode != 0x110)
                d->setPointsAsCurrentLoop (this, at, -1, true, Beats (0, 1));
            // A move to 0 needs no waiting and finishes at once. For any other target the return
            // leaves the finishing to the timer, so finishTrackReady does not run twice.
            if (moved && at != 0)
            {
                // Looks every 100 ms (at most 100 times) whether the move
                // has landed, then reports; the message thread never waits.
                autoCueTarget = at;
                autoCueWaits = 0;
                startTimer (kAutoCueTimer, 100);
                return;
            }
            // A refused move is reported as -1, the same as having no cue, so the screens do not
            // show a point the deck never reached.
            finishTrackReady (moved ? at : -1);
            return;
        }
    }
    finishTrackReady (-1);
}

namespace
{
// Every phrase of a song structure, in order, the first message clearing the
// screen's phrases; nothing without a callback or phrases.
void sendSongStructure (DJSystemFunctionCallBack* callback, int deckIndex, const db::SongStructInfo& structure)
{
    if (callback == nullptr || structure.phrases.empty())
        return;
    const int count = (int) structure.phrases.size();
    for (int k = 0; k < count; ++k)
    {
        const auto& phrase = structure.phrases[(std::size_t) k];
        callback->updatePhrase (deckIndex, k == 0, count, structure.genre, phrase.kind, phrase.startPosition, structure.songEndPosition);
    }
}
} // namespace

// Completes a load and tells the screens about it. The in point is the auto cue position in ms, or
// -1 for none. The order matters: pads, phrases and zoom are set before loadedTrackChanged, so
// whoever reacts to that finds them in place.
void UiPlayer::finishTrackReady (int inPoint)
{
    auto* state = getState();
    if (state == nullptr)
        return;
    syncAutoLoopLength (false);
    reportLoopPoint (inPoint, -1);
    reportCurrentCuePoint (inPoint, -1);
    if (playStatus != kPaused)
        eventPlaySetStatus (kPaused);
    if (startWhenLoaded)
    {
        // Cleared before playing, so the request is used once and a later load does not start by
        // itself.
        startWhenLoaded = false;
        // Both bits 0x100 and 0x10 must be set to skip eventPlay and merely set the status. Mode
        // 0x110 qualifies; 0x10 and 0x1010 lack bit 0x100 and go through eventPlay.
        if ((state->getPlayMode() & 0x110u) != 0x110u)
            eventPlay();
        else if (playStatus != kPlaying)
            eventPlaySetStatus (kPlaying);
    }
    // Every pad is told as it stands: empty, or the hot cue the loaded track
    // brought (which the deck's hot-cue notification may have told before),
    // so the screens end with the deck's pads, not with eight empty ones.
    reportHotCuePads();
    // Sent even when the track has no phrases, because sendSongStructure then sends nothing and
    // the previous track's phrases would stay on the screens.
    if (callback != nullptr)
        callback->updatePhrase (deckIndex, true, -1, -1, -1, -1, -1);
    // The track's phrases follow, before its load is reported: the screens
    // place the automix mix point from them.
    if (trackRecord != nullptr)
        if (const auto info = db::getTrackInfo (trackRecord->id); info != nullptr && info->songStructure != nullptr)
            sendSongStructure (callback, deckIndex, *info->songStructure);

    const auto request = state->refAudioSourceInfo();
    const juce::String path = request.get() != nullptr ? request->location : juce::String();
    zoomSources.fill (WaveZoom::kNoMarker);
    if (waveZoom != nullptr)
    {
        waveZoom->setTrack (path);
        auto grid = beatInfo;
        int percent = 0;
        const int count = grid.get() != nullptr ? grid->getNumBeats (&percent) : 0;
        bool given = false;
        if (count > 0)
            if (grid->getDataLock().try_lock())
            {
                // The entries are read in place, so the lock is held until the zoom has been given
                // them.
                waveZoom->setBeatGrid (count, grid->getEntries());
                grid->getDataLock().unlock();
                given = true;
            }
        // Without beats, or with the grid busy, the zoom gets an empty grid instead of keeping the
        // one of the previous track.
        if (! given)
            waveZoom->setBeatGrid (0, nullptr);
    }
    AudioID id;
    // The record's id is used when it describes the source actually on the deck. Otherwise an id
    // is built from the source's library key, with 0 standing in when there is no source.
    if (trackRecord != nullptr && request.get() != nullptr && trackRecord->location == path)
        id = trackRecord->id;
    else
    {
        id.audioType = 1;
        id.kind = 1;
        id.uniqueId = request.get() != nullptr ? request->libraryKey : 0;
    }
    if (callback != nullptr)
        callback->loadedTrackChanged (deckIndex, id, path);
}

void UiPlayer::onAudioSourceEjected (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState* state)
{
    if (auto* loaded = findComponent ("LoadedIndicator"))
        loaded->outputOnOffIfChanged (false);
    updateTransportIndicators (state);
    updateHotCuePadIndicators();
    if (auto* active = findComponent ("ActiveLoop"))
        active->outputOnOffIfChanged (false);
    updateSyncIndicator (state);
    // An ejected deck is reported with an id that has no track set and an empty path. The stored
    // track record and cue entries are left as they are.
    AudioID empty;
    empty.audioType = 1;
    empty.kind = 1;
    if (callback != nullptr)
        callback->loadedTrackChanged (deckIndex, empty, {});
}

void UiPlayer::onPlayStateChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState* state)
{
    updateTransportIndicators (state);
}

void UiPlayer::onMasterTempoEnabled (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState* state)
{
    updateTransportIndicators (state);
}

void UiPlayer::onVinylModeChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*)
{
    sendVinylIndication();
}

void UiPlayer::onPlayPositionEdgeReached (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*)
{
    if (callback != nullptr)
        callback->notifyPlayPositionEdgeReached (deckIndex);
}

// Follows the deck's sync state, whose flags are tested in the upper 32 bits. Entering a state is
// detected by comparing with lastSyncWord, so that word must be updated last.
void UiPlayer::onSyncStateChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState* state)
{
    if (state == nullptr)
        return;
    updateSyncIndicator (state);
    const auto word = state->getSyncState();
    const auto high = (std::uint32_t) (word >> 32);
    // Decks work in pairs here: the partner of deck 0 is 1, and of every other deck 0.
    const int other = deckIndex == 0 ? 1 : 0;
    // Fires when bits 0x1000 and 0x100 become set together, not while they stay set, and only if
    // bit 0 of the state is clear and the other deck is the master.
    if ((high & 0x1100u) == 0x1100u && (lastSyncWord & 0x1100u) != 0x1100u && (state->getSyncState() & 1u) == 0)
        if (currentMasterDeck() == other && callback != nullptr)
            callback->notifySyncWaveRange (other);
    // With bit 0x10 set as well, sync is given up on both decks and the user sees the BPM range
    // caution.
    if ((high & 0x1110u) == 0x1110u)
    {
        if (auto* d = getDeck())
            d->setAsSyncSlave (0);
        if (auto* d = deckAt (other))
            d->setAsSyncSlave (0);
        showCaution (kCautionBpmRange);
    }
    const int master = currentMasterDeck();
    // The master sets the tempo, so its own slider is left alone. Any other deck, or a deck when
    // there is no master, takes its slider from the tempo it really plays at, widening the range
    // if needed.
    if (master < 0 || master != (deckIndex >= 0 && deckIndex <= 3 ? deckIndex : 0))
        refreshSyncedTempo (1);
    if (callback != nullptr)
        callback->updateDeckButtonState (deckIndex, 2, (high & 0x1000u) != 0 ? 1 : 0);
    lastSyncWord = high;
}

// The deck's tempo change in percent of its plain BPM: 120 played at 126 gives 5. A plain BPM of
// zero gives 0 to avoid dividing by it.
float UiPlayer::deckTempoPercent()
{
    auto* state = getState();
    if (state == nullptr)
        return 0.0f;
    const float plain = state->getPlainBpm (false);
    return plain == 0.0f ? 0.0f : (state->getOutputBpm (false) - plain) * 100.0f / plain;
}

// Shows the tempo that sync imposed on the deck, then works out how far the physical slider is
// from it. It does not change the deck's tempo.
void UiPlayer::refreshSyncedTempo (int widen)
{
    const float difference = deckTempoPercent();
    bool widened = false;
    if (widen != 0 && std::abs (difference) > (float) tempoRange)
    {
        const float magnitude = std::abs (difference);
        // Picks the smallest of 10, 16 and 100 that holds the difference: 7 percent gives 10, 12
        // gives 16 and 17 gives 100. This must precede the slider update, which divides by the
        // range.
        tempoRange = magnitude > 16.0f ? 100 : magnitude > 10.0f ? 16 : 10;
        widened = true;
    }
    const float before = tempoSlider.value;
    setTempoSliderFromPercent (difference);
    juce::StringArray names;
    // The pickup state needs renewing when a device is connected and either the slider moved or
    // the range changed.
    if (DeviceManager::getInstance().getConnectedDeviceNames (names) == 0 || (before == tempoSlider.value && ! widened))
        return;
    const float slider = hardwareSliderPercent (hardwareSlider, tempoRange);
    // 1 means the hardware slider stands at least 0.1 percent above the deck's tempo, 0 at least
    // 0.1 below, 2 close enough. A slider at 3 with the deck at 2.5 gives 1, and the pickup stays
    // pending.
    pickupState = slider > difference && slider >= difference + 0.1f ? 1
                : slider < difference && slider <= difference - 0.1f ? 0
                                                                      : 2;
    pickupRecheck = false;
    tempoSlider.pickupPending = pickupState != 2;
    tempoSlider.markers[0] = -slider / (float) tempoRange;
    tempoSlider.markers[1] = slider / (float) tempoRange;
}

// Acts when this player's deck has become the sync master. That is the moment when a range change
// or slider position held back earlier can be applied.
void UiPlayer::onMasterChanged (vqxfrm::SyncManager* manager)
{
    if (manager == nullptr)
        return;
    auto* master = manager->getCurrentSyncMaster();
    auto* d = getDeck();
    if (master == nullptr || master != syncMasterOf (d))
        return;
    auto* state = getState();
    auto* other = deckAt (deckIndex == 0 ? 1 : 0);
    auto* otherState = other != nullptr ? other->refDjPlayerState() : nullptr;
    // If the other deck carries sync flag 0x1000 and this one does not, sync is switched on here
    // too, so both decks carry it.
    if (((state->getSyncState() >> 32) & 0x1000u) == 0 && otherState != nullptr
        && ((otherState->getSyncState() >> 32) & 0x1000u) != 0)
        d->setAsSyncSlave (1);
    if (pendingTempoRange == 6 || pendingTempoRange == 10 || pendingTempoRange == 16 || pendingTempoRange == 100)
    {
        // The old range is kept for rescaling, since the tempo is changed so that the slider stays
        // where it is.
        const int old = tempoRange;
        tempoRange = pendingTempoRange;
        pendingTempoRange = 0;
        if (isLoaded())
        {
            // Despite its name the value is a ratio. At 0.03, going from range 6 to 10, t becomes
            // 0.05; the slider then gets -5/10, the same -0.5 as -3/6 before.
            const float t = state->getTempoRatioDiffPercent() * (float) tempoRange / (float) old;
            setTempoRatio (t);
            if (std::isfinite (t))
                setTempoSliderFromPercent (t * 100.0f);
        }
    }
    if (pendingSliderReapply)
    {
        pendingSliderReapply = false;
        // Reverses setTempoSliderFromPercent: a slider at -0.5 in a range of 10 gives a ratio of
        // 0.05.
        if (isLoaded())
            setTempoRatio (-tempoSlider.value * (float) tempoRange * 0.01f);
    }
}

// Reports the current cue or loop to the screens whoever changed it. The indicators follow changes
// made by this player or by no client at all, and the blink request needs a change of this
// player's own.
void UiPlayer::onCurrentCueChanged (vqxfrm::IControlClient* client, vqxfrm::IDjPlayerState* state)
{
    if (state == nullptr)
        return;
    vqxfrm::BasicCueInfo cue;
    const bool hasCue = state->getCurrentCueInfo (cue);
    if (client == this)
    {
        // A cue without an out point is an open loop-in, which asks for the loop-in light to
        // blink.
        if (hasCue && cue.getOutPointMs() < 0)
            loopInBlinkRequest = true;
        updateHotCuePadIndicators();
        updateLoopIndicators (state);
    }
    else if (client == nullptr)
    {
        updateHotCuePadIndicators();
        updateLoopIndicators (state);
    }
    int in = -1, out = -1;
    if (hasCue)
    {
        const auto running = state->getRunningLoop (false);
        // When the deck is looping from the cue's own in point, the running loop's points are
        // reported, because its out point may differ from the stored cue's.
        if (running.getInPointMs() >= 0 && running.getInPointMs() == cue.getInPointMs() && state->isLooping())
        {
            in = running.getInPointMs();
            out = running.getOutPointMs();
        }
        else
        {
            in = cue.getInPointMs();
            out = cue.getOutPointMs();
        }
    }
    reportLoopPoint (in, out);
    reportCurrentCuePoint (in, out);
}

// A pad number above 7 is ignored and a negative one means all eight pads. An empty list from the
// deck leaves the entries as they are.
void UiPlayer::onHotCueChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState* state, int hotCue)
{
    updateHotCuePadIndicators();
    if (state == nullptr || hotCue > 7)
        return;
    const auto list = state->getHotCueInfoList();
    if (list.size() == 0)
        return;
    // One pad changed on the deck; -1: a load replaced the whole list, whose
    // cues came from the analysis files, so nothing is written for it.
    const int first = hotCue < 0 ? 0 : hotCue, last = hotCue < 0 ? 7 : hotCue;
    for (int pad = first; pad <= last; ++pad)
        followDeckHotCue (pad, list, *state, hotCue >= 0);
}

// Copies one pad's state from the deck into cueEntries, queues the matching file work when asked,
// and tells the screens. It edits a local copy that is written back near the end, so the stored
// entry still holds the old values until then.
void UiPlayer::followDeckHotCue (int pad, const vqxfrm::CuePointInfoList& list, vqxfrm::IDjPlayerState& state, bool fileWork)
{
    if (cueEntries.size() <= pad)
    {
        vqxfrm::CheckMessage::report ("Source/DJSystemFunction/UI/djplay_UiPlayerEventPlay", "onHotCueChanged");
        return;
    }
    auto entry = cueEntries[pad];
    const auto* cue = list.getRecord (pad);
    // A missing record and a negative in point both mean that the pad is empty on the deck.
    const int in = cue != nullptr ? cue->getInPointMs() : -1;
    if (in >= 0)
    {
        const auto before = entry;
        const bool adjusting = (loopInAdjust || loopOutAdjust) && state.getHotLoopingNo() == pad;
        // A negative out point makes a plain cue of kind 1, whose outMs is stored as 0; otherwise
        // it is a loop of kind 2.
        entry.kind = cue->getOutPointMs() < 0 ? 1 : 2;
        entry.inMs = in;
        entry.outMs = entry.kind == 1 ? 0 : cue->getOutPointMs();
        if (entry.kind == 2 && adjusting)
        {
            // During an adjustment the running loop holds the points the user is moving, so they
            // replace those in the deck's list.
            const auto running = state.getRunningLoop (false);
            entry.inMs = running.getInPointMs();
            entry.outMs = running.getOutPointMs();
            if (callback != nullptr)
                callback->updateLoopPoint (deckIndex, entry.inMs, entry.outMs, std::max (0, state.getAudioSourceLengthMs()),
                                           state.isLooping(), 0, 1);
        }
        const bool changed = entry.kind != before.kind || entry.inMs != before.inMs || entry.outMs != before.outMs;
        // A pad that was empty gets its library number and is queued at once, even during an
        // adjustment. An existing cue is queued only if it has a number and really changed, so
        // repeated notifications cause no writes.
        if (fileWork && before.kind == 0)
        {
            entry.number = HotCueStore::numberOfPad (pad);
            queueHotCueFileWork (pad, entry, false);
        }
        else if (fileWork && entry.number != 0 && changed)
        {
            // A stored loop being adjusted is written once the adjustment ends.
            if (adjusting)
                adjustedHotLoops[(size_t) pad] = true;
            else
                queueHotCueFileWork (pad, entry, false);
        }
    }
    else
    {
        // The pad was already empty, so there is nothing to delete or report.
        if (entry.kind == 0 && entry.number == 0)
            return;
        // The delete job needs the cue's number, so it is queued before the entry is reset.
        if (fileWork && entry.number != 0)
            queueHotCueFileWork (pad, entry, true);
        adjustedHotLoops[(size_t) pad] = false;
        entry = CueInfo {};
    }
    cueEntries.set (pad, entry);
    if (callback != nullptr)
        callback->updateHotCue (deckIndex, pad, entry.inMs, entry.outMs, entry.kind == 2 ? 36 : entry.kind == 1 ? 21 : 0);
}

// Turns a pad's entry into a store or delete job for the hot cue files. Without a track record or
// an owner no job is queued.
void UiPlayer::queueHotCueFileWork (int pad, const CueInfo& entry, bool remove)
{
    if (trackRecord == nullptr || owner == nullptr)
    {
        if (! remove)
            cueEntries.set (pad, CueInfo { 0, entry.kind, entry.inMs, entry.outMs, entry.colour });
        return;
    }
    HotCueStore::Job job;
    job.track = trackRecord->id;
    job.location = trackRecord->location;
    job.number = entry.number;
    job.remove = remove;
    job.inMs = entry.inMs;
    job.outMs = entry.kind == 2 ? entry.outMs : 0;
    job.colour = entry.colour;
    if (! remove)
    {
        // A cue the files could not take loses its number again (unless the
        // pad has changed since).
        juce::WeakReference<common::MessageListener> self (this);
        // The number is captured by value, so the later check can tell whether the pad still holds
        // the cue this job was for. A result of 0 is success.
        job.done = [self, pad, number = entry.number] (int result) {
            if (result == 0)
                return;
            // The entries are changed on the message thread, whichever thread reports the result.
            // The weak reference is looked up there, so a player deleted meanwhile is skipped.
            juce::MessageManager::callAsync ([self, pad, number] {
                // Message thread: the player still exists when the reference holds.
                if (auto* player = dynamic_cast<UiPlayer*> (self.get()); player != nullptr && player->cueEntries.size() > pad)
                    if (auto entry = player->cueEntries[pad]; entry.number == number)
                    {
                        // Number 0 marks a cue that is on the pad but not in the files;
                        // followDeckHotCue queues no delete for it later.
                        entry.number = 0;
                        player->cueEntries.set (pad, entry);
                    }
            });
        };
    }
    owner->getHotCueStore().queue (std::move (job));
}

// Writes the loops whose changes were held back while they were being adjusted. Each flag is
// cleared as it is read, even if the pad no longer has a numbered cue, so a second call writes
// nothing.
void UiPlayer::storeAdjustedHotLoops()
{
    for (int pad = 0; pad < 8 && pad < cueEntries.size(); ++pad)
        if (std::exchange (adjustedHotLoops[(size_t) pad], false) && cueEntries[pad].number != 0)
            queueHotCueFileWork (pad, cueEntries[pad], false);
}

// Takes over the grid of a finished analysis. Results for a track other than the loaded one are
// ignored, since the user may have loaded another meanwhile.
void UiPlayer::completeAnalyze (const AudioID& id, const juce::String&)
{
    if (trackRecord == nullptr || ! id.sameTrack (trackRecord->id))
        return;
    stopTimer (kGridTimer);
    // The deck takes grid, gain and key from its library adapter; the
    // screens read the new grid here.
    const auto info = db::getTrackInfo (id);
    if (info != nullptr && ! info->beatGrid.empty())
    {
        beatInfo = new BeatInfo (info->beatGrid.data(), (int) info->beatGrid.size());
        rebuildBeatPositions (beatInfo);
    }
    else
    {
        beatInfo = nullptr;
        beatPositions[0].clear();
        std::fill (std::begin (gridValues), std::end (gridValues), 0);
    }
    // Sent after the grid has been replaced or cleared, so the screens read the new one. The push
    // to the deck that follows does nothing when there is no grid.
    if (callback != nullptr)
        callback->notifyUpdateBeatGrid (deckIndex);
    pushBeatGridToDeck();
}

// Refills the first list on every call, but the second only when it is empty, so that one keeps
// the beats it was first given. If the grid is locked elsewhere, the first list stays empty.
void UiPlayer::rebuildBeatPositions (const BeatInfoPtr& info)
{
    beatPositions[0].clear();
    if (info.get() == nullptr)
        return;
    int percent = 0;
    const int count = info->getNumBeats (&percent);
    if (count <= 0 || ! info->getDataLock().try_lock())
        return;
    const auto* entries = info->getEntries();
    const bool fillSecond = beatPositions[1].empty();
    for (int i = 0; i < count; ++i)
    {
        beatPositions[0].push_back (entries[i]);
        if (fillSecond)
            beatPositions[1].push_back (entries[i]);
    }
    info->getDataLock().unlock();
    // Values already set in slots 2 or 3 take precedence. Otherwise slot 1 becomes the time of the
    // first beat with bar position 1 in the second list.
    if (gridValues[2] != 0 || gridValues[3] != 0)
        gridValues[1] = gridValues[3];
    else
        for (const auto& beat : beatPositions[1])
            if (beat.beatInBar == 1)
            {
                gridValues[1] = (int) beat.timeMs;
                break;
            }
}

void UiPlayer::pushBeatGridToDeck()
{
    // The deck plays on the UI side's grid (an edit, or the grid of a
    // finished analysis).
    auto* d = getDeck();
    auto info = beatInfo;
    if (d == nullptr || info.get() == nullptr)
        return;
    auto* listener = d->getGridEditListener();
    if (! vqxfrm::ExistenceConfirmable::confirm (listener))
        return;
    // The holder must stay alive through the call below, which is handed a reference to its grid.
    const vqxfrm::BeatGridHolderPtr holder (new vqxfrm::FormattedBeatGrid (info.get()));
    listener->notifyOfGridEdited (*holder, 0, info.get());
}

// Numbers beats so that differences are beat distances and, in four-beat bars, the number modulo 4
// plus 1 is the bar position. A grid starting on beat 1 gives 4 at its first beat, one starting on
// beat 2 gives 1. -1 means no grid or a negative position.
int UiPlayer::beatCountIn (const db::sBeatInfo* grid, int count, int positionMs)
{
    if (grid == nullptr || count <= 0 || positionMs < 0)
        return -1;
    const int first = grid[0].beatInBar;
    int k = 0;
    // Counts the beats at or before the position and stops at the first later one, so the grid
    // must be in time order.
    while (k < count && grid[k].timeMs <= (std::uint32_t) positionMs)
        ++k;
    return k + first - 2 + (first < 2 ? 4 : 0);
}

// Locked front end to beatCountIn. A missing, empty or busy grid gives -1, so callers must treat
// that as unknown and not as a beat.
int UiPlayer::getBeatNumberAt (int positionMs) const
{
    auto info = beatInfo;
    if (info.get() == nullptr || positionMs < 0)
        return -1;
    int percent = 0;
    const int count = info->getNumBeats (&percent);
    if (count <= 0 || ! info->getDataLock().try_lock())
        return -1;
    const int beat = beatCountIn (info->getEntries(), count, positionMs);
    info->getDataLock().unlock();
    return beat;
}

// Collects the deck position, cues, grid and, for mode 0, the song structure, then lets the static
// overload count. The structure is fetched from the database on each call, before the grid lock is
// taken.
int UiPlayer::beatsToNextTarget (int mode) const
{
    auto* state = getState();
    auto info = beatInfo;
    if (state == nullptr || info.get() == nullptr)
        return -1;
    std::unique_ptr<db::TrackInfo> track;
    if (mode == 0)
    {
        track = trackRecord != nullptr ? db::getTrackInfo (trackRecord->id) : nullptr;
        if (track == nullptr || track->songStructure == nullptr)
            return -1;
    }
    int percent = 0;
    const int count = info->getNumBeats (&percent);
    // A grid being changed is no grid: never wait for it here.
    if (count <= 0 || ! info->getDataLock().try_lock())
        return -1;
    const int beats = beatsToNextTarget (mode, info->getEntries(), count, state->getElapsedTimeMs (false), cueEntries,
                                         track != nullptr ? track->songStructure.get() : nullptr);
    info->getDataLock().unlock();
    return beats;
}

// Mode 1 counts the beats to the next hot cue, mode 0 to the next phrase change or else the last
// beat; other modes give -1. It works purely on its arguments, so the caller must hold the grid's
// lock throughout.
int UiPlayer::beatsToNextTarget (int mode, const db::sBeatInfo* grid, int count, int position, const CueInfoArray& cues,
                                 const db::SongStructInfo* structure)
{
    if (grid == nullptr || count <= 0)
        return -1;
    const int p = beatCountIn (grid, count, position);
    // Whole beats from the position to a grid time, by the first beat's
    // length (truncated toward zero; none with fewer than two beats).
    const auto beatsUntil = [&] (std::int64_t timeMs) -> int {
        if (count < 2)
            return -1;
        const std::int64_t span = (std::int64_t) grid[1].timeMs - (std::int64_t) grid[0].timeMs;
        return span == 0 ? 0 : (int) ((timeMs - position) / span);
    };
    if (mode == 1)
    {
        int next = -1;
        // Pads are not in time order, so all are searched for the earliest cue strictly after the
        // position.
        for (int pad = 0; pad < cues.size() && pad < 8; ++pad)
            if ((cues[pad].kind == 1 || cues[pad].kind == 2) && cues[pad].inMs > position && (next < 0 || cues[pad].inMs < next))
                next = cues[pad].inMs;
        if (next < 0)
            return -1;
        const int e = beatCountIn (grid, count, next);
        // With beats every 500 ms from 0, starting on beat 1, position 1000 counts as 6 and a cue
        // at 3000 as 10, so 4 beats remain.
        if (p > 0)
            return e > 0 ? e - p : -1;
        return count < 2 ? -1 : e + beatsUntil (grid[0].timeMs) - beatCountIn (grid, count, 0);
    }
    if (mode != 0 || structure == nullptr)
        return -1;
    const auto inMiddle = [] (int kind) { return kind >= 2 && kind <= 7; };
    int lastTaken = -1;
    for (const auto& phrase : structure->phrases)
    {
        // Neighbouring phrases of one kind count as one and, unless the genre is 1, so do
        // neighbours of kinds 2 to 7. Kinds 1, 2, 3, 8 then change at 1, 2 and 8. Phrases already
        // passed still update lastTaken, so a merged continuation is not announced as a change.
        if (lastTaken >= 0 && (phrase.kind == lastTaken || (structure->genre != 1 && inMiddle (phrase.kind) && inMiddle (lastTaken))))
            continue;
        lastTaken = phrase.kind;
        // Phrase starts are one-based beat numbers, so 33 refers to grid entry 32. Starts outside
        // the grid or not after the position are skipped.
        const int index = (int) phrase.startPosition - 1;
        if (index < 0 || index >= count || (std::int64_t) grid[index].timeMs <= position)
            continue;
        if (p == -1)
            return index + 1 < count ? beatsUntil (grid[index + 1].timeMs) : -1;
        const int s = beatCountIn (grid, count, (int) grid[index].timeMs);
        if (s == -1)
            break;
        // On a grid starting on beat 1, a phrase at beat 33 counts as 36 and a position on beat 17
        // as 20, leaving 16 beats.
        return s > 0 && p > 0 ? s - p : -1;
    }
    // No phrase change ahead: count to the last beat.
    const int last = beatCountIn (grid, count, (int) grid[count - 1].timeMs);
    if (last >= 1 && p >= 1)
        return last - p;
    return p < 1 && last > 0 ? last : -1;
}

// Builds the pad list from the library's cues. All eight pads are filled with empty entries first,
// so callers can index any pad even when the track is unknown.
CueInfoArray UiPlayer::cueEntriesOf (const db::TrackInfo* info)
{
    CueInfoArray cues;
    for (int i = 0; i < 8; ++i)
        cues.set (i, CueInfo {});
    if (info != nullptr)
        for (const auto& cue : info->cues)
        {
            // The loop code alone is not enough: without an out time the cue becomes a plain one
            // of kind 1 with outMs 0.
            const bool loop = cue->displayCode == 36 && cue->outTimeMs > 0;
            // Library hot-cue numbers 1, 2, 3, 5 .. 9 fill pads 0 .. 7.
            if (const int pad = HotCueStore::padOfNumber (cue->hotCueNumber); pad >= 0)
                cues.set (pad, CueInfo { cue->hotCueNumber, loop ? 2 : 1, (int) cue->inTimeMs,
                                         loop ? (int) cue->outTimeMs : 0, cue->colourIndex });
        }
    return cues;
}

// Discards the entries in memory, including changes not yet in the database, in favour of what the
// library holds. The fetched track info lives until the whole statement ends, long enough for its
// cues to be copied.
void UiPlayer::reloadHotCueEntries()
{
    cueEntries = cueEntriesOf (trackRecord != nullptr ? db::getTrackInfo (trackRecord->id).get() : nullptr);
}

void UiPlayer::applyQuantizeSetting()
{
    auto* d = getDeck();
    if (d == nullptr)
        return;
    // Setting 0 switches quantize off; 1, 2 and 3 select an eighth, a quarter and half a beat, and
    // any other value a whole beat.
    switch (PreferenceManager::sharedManager().quantizeSize())
    {
        case 0: d->enableQuantize (0); return;
        case 1: d->setQuantizeUnit (Beats (1, 8), true); break;
        case 2: d->setQuantizeUnit (Beats (1, 4), true); break;
        case 3: d->setQuantizeUnit (Beats (1, 2), true); break;
        default: d->setQuantizeUnit (Beats (1, 1), true); break;
    }
}

void UiPlayer::applyVinylSpeedSetting()
{
    auto& preferences = PreferenceManager::sharedManager();
    // The stop time goes first and the start time second, each mapped through vinylIndexOf.
    if (auto* d = getDeck())
        d->adjustVinylSpeedByDefaultTable (vinylIndexOf (preferences.deckStopTime()), vinylIndexOf (preferences.deckPlayTime()));
}

} // namespace djplay
