#pragma once

#include "djplay_BeatInfo.h"
#include "djplay_PlayHistoryManager.h"
#include "djplay_UiTimer.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/Fraction.h"
#include "Source/Audio/Sync/SyncManager.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/Common/CommonMessage/CommonMessageReceiver.h"
#include "Source/DJ/DjPlayer/IControlClient.h"
#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"
#include "Source/DJ/DjPlayer/Unit/Slicer/IDjPlayerSlicer.h"
#include "Source/analysis/Pipeline/AnalyzerListener.h"
#include "Source/controller/DeviceComponent.h"
#include "Source/controller/DeviceManager.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace vqxfrm
{
class CuePointInfoList;
class IDjPlayerControl;
class IDjPlayerState;
class ISyncMaster;
} // namespace vqxfrm

namespace db
{
struct TrackInfo;
}

namespace djengine
{
class DjEngineIF;
}

namespace djplay
{

class DJSystemFunctionCallBack;
class UiManager;
class WaveZoom;

// One hot-cue entry of the UI side (times in ms; kind 0 none, 1 cue point
// with out 0, 2 loop). The number is the library's hot-cue number once the
// cue is kept in the track's analysis files, 0 until then.
struct CueInfo
{
    int number = 0, kind = 0, inMs = -1, outMs = -1, colour = 255;
};

// The eight hot-cue entries of a deck, pads 0..7.
class CueInfoArray
{
public:
    void clear() { entries.clear(); }
    // Index 0..size sets or appends; a negative index changes nothing.
    void set (int index, const CueInfo& entry);
    int size() const noexcept { return (int) entries.size(); }
    const CueInfo& operator[] (int index) const { return entries[(size_t) index]; }

private:
    std::vector<CueInfo> entries;
};

// The UI-side object of one deck: it turns command messages, screen calls
// and controller element events into commands of its deck, made with its own
// control-client identity ("UiPlayer"), and turns the deck's notifications
// into messages of the callback object.
//
// Threads: everything on the message thread, except onUiTimer (the UI
// timer's thread: the jog indicator, which reads only the deck's published
// state and atomics) and handleCommonMessage's posting side (any thread may
// post a CommonMessage to it).
class UiPlayer : public common::CommonMessageReceiver,
                 public juce::MultiTimer,
                 public DeviceComponent,
                 public DeviceManager::Listener,
                 public UiTimerCallback,
                 public vqxfrm::IControlClient,
                 public vqxfrm::IDjPlayerStatListener,
                 public vqxfrm::ISyncManagerListener,
                 public vqxfrm::ISlicerListener,
                 public analyzer::AnalyzerListener
{
public:
    using Beats = vqxfrm::Fraction<unsigned short>;
    using BeatInfoPtr = vqxfrm::RefCountedObjExPtr<BeatInfo, vqxfrm::EngineObjectDeleter>;

    // Play status for the screens.
    enum ePlayStatus { kNone = 0, kPaused = 1, kPlaying = 2, kCueStandby = 3, kCuePlay = 4 };
    // Timer ids.
    enum { kTransportTimer = 4, kSyncFollowTimer = 9, kInertiaTimer = 30, kGridTimer = 31, kAutoCueTimer = 32 };
    // Caution codes shown by the main screen.
    static constexpr int kCautionNoGrid = 1006, kCautionBpmRange = 1009, kCautionTapRange = 1019;

    UiPlayer (UiManager* owner, int deckIndex);
    ~UiPlayer() override;

    int initialise();
    void detachFromEngine();

    int getDeckIndex() const noexcept { return deckIndex; }
    const char* getClientName() const override { return "UiPlayer"; }
    vqxfrm::IControlClient* getClient() noexcept { return this; }
    vqxfrm::IDjPlayerControl* getDeck() const;
    vqxfrm::IDjPlayerState* getState() const;
    // The deck's slicer while the player is attached to its deck, else null.
    vqxfrm::IDjPlayerSlicer* getSlicer() const noexcept { return slicer; }

    // Command dispatch (message thread).
    void handleCommonMessage (common::CommonMessage& message) override;
    // Posts a command message of `kind` to this player (any thread).
    bool post (int kind, int code, int value = 1, int param = 0);

    // Play, cue and hot cues.
    void eventPlay();
    void eventCueOn();
    void eventCueOff();
    int hotCueOn (int pad);
    int hotCueOff (int pad);
    void eventJogTouch (int code, int value);
    void eventSync();
    int requestSyncMaster();
    int jumpToPositionMs (int positionMs, int ignored, bool keepSync);
    int checkJogInertia (bool withHistory, double speed);
    void releaseCueIfSet();
    void unloadTrack();
    void eventPlaySetStatus (int status);
    int getPlayStatus() const noexcept { return playStatus; }
    // The play-history timer of this deck (made by initialise).
    using PlayHistoryManager = djplay::PlayHistoryManager;
    PlayHistoryManager* getPlayHistory() noexcept { return playHistory.get(); }
    // The next sync point after the play position (or, with a reference
    // other than 0, after the foreground position): kind 1 the nearest hot
    // cue ahead (onGrid cleared when no grid beat lies on it), kind 0 the
    // next phrase change of the track's song structure. 0 when there is none.
    int getPointSyncTime (int kind, bool& onGrid, float reference);
    // Ends a scratch the jog's touch started (no wait: the deck's commands
    // queued after it run after it).
    void endJogScratch();
    bool isJogScratching() const noexcept { return scratchActive; }

    // Loops.
    void eventLoopCommand (int code, int value);
    void eventLoopIn();
    void eventLoopOut();
    void eventReloop();
    void eventReTrigger (bool press);
    void eventHotCueCode (int code);
    static int beatLengthToCode (int numerator, int denominator);
    static Beats codeToBeatLength (int code);
    static void appendLoopBeatTable (std::vector<Beats>& lengths);
    void syncAutoLoopLength (bool loopActive);
    void updateLoopIndicators (vqxfrm::IDjPlayerState* state);
    void updateBeatLoopPadIndicators();
    void deviceDisableLoopAdjust();
    void setLoopAdjustIndication (bool on);
    Beats getStoredAutoLoopLength() const noexcept { return storedAutoLoopLength; }
    void setBeatLoopPadLength (int pad, Beats length);
    Beats getBeatLoopPadLength (int pad) const noexcept;
    void setStoredAutoLoopLength (Beats length) noexcept { storedAutoLoopLength = length; }

    // Track data and deck notifications.
    int reportLoopPoint (int in, int out);
    int reportCurrentCuePoint (int in, int out);
    void refreshSyncedTempo (int widen);
    void setCallBack (DJSystemFunctionCallBack* callback);
    DJSystemFunctionCallBack* getCallBack() const noexcept { return callback; }
    void setTempoSliderFromPercent (float percent);
    void resetHotCueDisplay();
    // Tells the screens every pad as the entries hold it (an empty pad as
    // -1, -1, 0), so that the last word they have of each pad is the deck's.
    void reportHotCuePads();
    float getTempoSliderValue() const noexcept { return tempoSlider.value; }
    int getTempoRange() const noexcept { return tempoRange; }
    int getBeatJumpCount() const noexcept { return beatJumpCount; }
    int getLastControllerTempoValue() const noexcept { return lastControllerTempo; }
    // The speed of codes 88 and 93 from a 7-bit value: -4 .. +4, 64 the centre.
    static float sevenBitSpeed (int param);
    // The tempo range after `range` in the cycle 6, 10, 16, 100 (6 after any
    // other).
    static int nextTempoRange (int range);
    // The jog speed the player last gave the deck (1.0 is normal play).
    double getJogSpeed() const noexcept { return lastJogSpeed; }

    // Analysis results, beat positions and settings.
    void rebuildBeatPositions (const BeatInfoPtr& info);
    void pushBeatGridToDeck();
    int getBeatNumberAt (int positionMs) const;
    // The beat count of a position over a grid in time order: every downbeat
    // counts a multiple of 4; -1 for a negative position or no beats.
    static int beatCountIn (const db::sBeatInfo* grid, int count, int positionMs);
    // Beats from the play position to the next hot cue (mode 1) or phrase
    // change (mode 0), -1 when there is none or the grid is busy.
    int beatsToNextTarget (int mode) const;
    static int beatsToNextTarget (int mode, const db::sBeatInfo* grid, int count, int positionMs,
                                  const CueInfoArray& cues, const db::SongStructInfo* structure);
    // The pads' entries anew from the library's cues of the loaded track
    // (eight empty entries without one).
    void reloadHotCueEntries();
    static CueInfoArray cueEntriesOf (const db::TrackInfo* info);
    void applyQuantizeSetting();
    void applyVinylSpeedSetting();
    const CueInfoArray& getCueEntries() const noexcept { return cueEntries; }
    BeatInfoPtr getBeatInfo() const { return beatInfo; }
    const std::vector<db::sBeatInfo>& getBeatPositions() const noexcept { return beatPositions[0]; }

    // Beat-grid editing. A beat position array holds beat entries in time
    // order; lengths are the track's in ms (-1 when unknown: refused).
    using BeatPositionArray = std::vector<db::sBeatInfo>;
    // A steady grid of `bpm` (40 <= bpm < 500) over the track, its downbeat
    // at the grid anchor, made the deck's grid: 0, or -1 when refused.
    int setGridBpm (BeatPositionArray& grid, std::int32_t lengthMs, double bpm);
    // Shifts the grid by `shiftMs`, keeps the beats within the track, adds
    // the beat before the first and fills up to the end: 0, or -1 when no
    // beat is left.
    static int copyBeatEntries (BeatPositionArray& grid, std::int32_t lengthMs, std::int64_t shiftMs);
    // Entry `first` becomes beat 1 of its bar (outside the array: the beats
    // follow entry 0's number).
    static void renumberBeats (BeatPositionArray& grid, int first);
    // Makes `grid` the track's grid: the deck, the zoomed waveform and the
    // analysis file get it now, the screens 500 ms after the last edit.
    void setBeatGrid (const BeatPositionArray& grid);
    // The BPM and grid buttons and the BPM tap on the first beat position
    // array: 0, or -1 when refused (a tap over beats outside 40..499 BPM
    // shows caution 1019).
    enum class GridEdit { doubleBpm, halveBpm, reset, tap, setDownbeat };
    int editGrid (GridEdit edit, double tappedBpm = 0.0);
    const BeatPositionArray& getGridBeatPositions() const noexcept { return beatPositions[2]; }

    // The loaded track as the screen facade made it.
    struct TrackRecord
    {
        AudioID id;
        juce::String location;
    };
    void setLoadedTrack (const TrackRecord& record, const BeatInfoPtr& info, const CueInfoArray& cues, bool startWhenLoaded);
    const TrackRecord* getTrackRecord() const noexcept { return trackRecord.get(); }
    std::uint32_t getPlayModeAtUnload() const noexcept { return playModeAtUnload; }

    // Zoomed waveform. The deck screens' zoom setting (the frame's length in
    // ms at the plain tempo) and slicer width (the display columns the
    // slicer's domain is to fill, 0 none).
    void setZoomSettings (int zoomMs, int slicerColumns) noexcept;
    int getZoomSetting() const noexcept { return zoomSetting; }
    int getSlicerWidth() const noexcept { return slicerWidth; }
    // Chooses the zoom and window from the deck's state and prepares the
    // holder's frame (scrolled columns, beats, markers): 0 when it may be
    // sent, -1 otherwise (no holder, no view size, no data, no callback).
    // Allocates nothing once the holder is sized.
    int prepareZoomSnapshot();
    WaveZoom* getWaveZoom() const noexcept { return waveZoom.get(); }

    // Controller face.
    void eventBool (DeviceObject& sender, bool state) override;
    void eventInt (DeviceObject& sender, int value) override;
    void eventDouble (DeviceObject& sender, double value) override;
    void eventDelta (DeviceObject& sender, int value) override;
    void selectPadMode (DeviceComponent& sender, int value);
    // The screens' pad mode 0..4: its indicator lit, the others dark (a
    // mode outside 0..4 darkens all and keeps the mode).
    void setPadMode (int mode);
    int getPadMode() const noexcept { return padMode; }
    // The screen's tempo slider at `position` (-1..1, minus is faster): the
    // deck's tempo follows unless sync governs it, and a connected
    // controller's slider is to be picked up again.
    void setTempoFromScreen (float position);
    bool isTempoLocked() const noexcept { return tempoLocked; }
    void updateTransportIndicators (vqxfrm::IDjPlayerState* state);
    void updateHotCuePadIndicators();
    void updateSyncIndicator (vqxfrm::IDjPlayerState* state);
    void sendVinylIndication();
    void resetTempoPickup (int value, bool force);
    bool isTempoSyncSlave();
    void updateJogIndicator();
    static float hardwareSliderPercent (int value, int range);
    int getPickupState() const noexcept { return pickupState; }
    int getJogIndicatorInterval() const noexcept { return jogIndicatorInterval.load (std::memory_order_relaxed); }
    DeviceComponent* findComponent (const juce::String& name) const;
    void deviceConnected (const juce::String& name) override;
    void deviceDisconnected (const juce::String& name) override;

    // UI timer (its own thread).
    void onUiTimer (std::uint32_t tick) override;
    void timerCallback (int timerId) override;

    // Deck notifications.
    void onAudioSourceChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override;
    void onInstantDoubleLoaded (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override;
    void onSequenceLoaded (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override;
    void onAudioSourceEjected (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override;
    void onPlayStateChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override;
    void onSyncStateChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override;
    void onLoopStateChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override;
    void onCurrentCueChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override;
    void onHotCueChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*, int) override;
    void onMasterTempoEnabled (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override;
    void onVinylModeChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override;
    void onPlayPositionEdgeReached (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override;
    void onMasterChanged (vqxfrm::SyncManager* manager) override;
    // The slicer's switch (its button state 6 to the screens).
    void onActivated (vqxfrm::IDjPlayerSlicer* slicer) override;

    // Analysis: only the finished notification is used.
    void updateWholewaveData (const AudioID&, const juce::String&, const db::sWholeWaveInfo*, std::int32_t,
                              std::int32_t) override {}
    void updateSongStructData (const AudioID&, const juce::String&, const db::SongStructInfo&) override {}
    void updateAnalyzeData (const AudioID&, const juce::String&, const db::sBeatInfo*, std::uint64_t) override {}
    void updateBeatInfoData (const AudioID&, const juce::String&, const db::sBeatInfo*, std::uint64_t,
                             std::int32_t) override {}
    void updateAnalyzeData (const AudioID&, const juce::String&, std::int32_t, const juce::String&, float,
                            float) override {}
    void failAnalyze (const AudioID&, const juce::String&) override {}
    void completeAnalyze (const AudioID& id, const juce::String& location) override;

private:
    // Brings pad `pad`'s entry in line with the deck's hot cue, reports it,
    // and (with fileWork) keeps it in the track's analysis files.
    void followDeckHotCue (int pad, const vqxfrm::CuePointInfoList& list, vqxfrm::IDjPlayerState& state, bool fileWork);
    // Queues the file work of a pad's entry (store or, with remove, delete).
    void queueHotCueFileWork (int pad, const CueInfo& entry, bool remove);
    // Stored hot loops changed while their loop was adjusted are written now.
    void storeAdjustedHotLoops();

    struct TempoSlider
    {
        float value = 0.0f, minimum = -1.0f, maximum = 1.0f;
        bool pickupPending = false;
        float markers[2] = { 0.0f, 0.0f };
    };

    djengine::DjEngineIF* engine() const;
    vqxfrm::IControlClient* facadeClient() const;
    vqxfrm::IDjPlayerControl* deckAt (int index) const;
    vqxfrm::ISyncMaster* syncMasterOf (vqxfrm::IDjPlayerControl* deck) const;
    int currentMasterDeck() const;
    UiPlayer* otherPlayer() const;
    bool isLoaded() const;
    bool isPlaying() const;
    int sliderId() const noexcept { return deckIndex >= 1 && deckIndex <= 3 ? deckIndex : 0; }
    void setTempoRatio (float ratio);
    void nominate (vqxfrm::IDjPlayerControl* deck);
    void showCaution (int code);
    void trackReady (vqxfrm::IDjPlayerState* state);
    void finishTrackReady (int inPoint);
    void inertiaStep();
    void resetJogState();
    void pickupEvaluate (float deckPercent, float sliderPercent);
    float deckTempoPercent();
    // Loop in or out: true when the press is used up (no track, scanning, a
    // held hot cue, or the jog's loop adjustment switched).
    bool toggleLoopAdjust (bool inPoint);
    void halveStoredLength();
    void doubleStoredLength();
    void registerControllerComponents();
    DeviceComponent* makeComponent (const juce::String& name, int number);

    UiManager* const owner;
    const int deckIndex;
    vqxfrm::IDjPlayerControl* deck = nullptr;
    vqxfrm::IDjPlayerSlicer* slicer = nullptr; // the deck's, listened to while attached

    int playStatus = kNone;
    int tempoRange = 10, pendingTempoRange = 0;
    int lastControllerTempo = 64;
    int hardwareSlider = 0;
    int pickupState = 2;
    bool pickupRecheck = false;
    int beatJumpCount = 0;
    bool syncSlaveToggle = false;
    int padMode = 0;
    Beats storedAutoLoopLength { 4, 1 };
    std::array<Beats, 8> beatLoopPads {};
    std::atomic<int> turntableSpeed { 33 };     // relaxed: a lone value read by the UI timer's thread
    std::atomic<int> jogIndicatorInterval { 8 }; // relaxed: likewise
    std::array<int, 8> hotCuePadColours { { 43, 8, 23, 60, 19, 38, 1, 32 } };
    bool loopInAdjust = false, loopOutAdjust = false, loopInBlinkRequest = false;
    std::vector<int> heldPads; // newest first
    std::int64_t syncLockOutMs = 0;
    std::uint32_t playModeAtUnload = 0;
    bool inertiaActive = false, scratchActive = false;
    double lastJogSpeed = 0.0;
    int inertiaElapsedMs = 0, inertiaHoldMs = 0;
    std::uint32_t lastSyncWord = 0;
    bool pendingSliderReapply = false;
    bool tempoLocked = false;
    bool startWhenLoaded = false, trackHeld = true;
    int autoCueTarget = -1, autoCueWaits = 0;
    BeatInfoPtr beatInfo;
    std::vector<db::sBeatInfo> beatPositions[3];
    int gridValues[4] = { 0, 0, 0, 0 };
    std::unique_ptr<TrackRecord> trackRecord;
    CueInfoArray cueEntries;
    std::array<bool, 8> adjustedHotLoops {}; // stored, changed while adjusting
    std::unique_ptr<WaveZoom> waveZoom;
    std::unique_ptr<PlayHistoryManager> playHistory;
    int zoomSetting = 0, slicerWidth = 0;
    std::array<std::int32_t, 16> zoomSources; // the markers' source values, all "none" at first
    DJSystemFunctionCallBack* callback = nullptr;
    TempoSlider tempoSlider;
    std::vector<std::unique_ptr<DeviceComponent>> components;
    bool componentsRegistered = false;
    bool listening = false;
};

} // namespace djplay
