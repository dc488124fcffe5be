#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/Fraction.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/IKeyInfo.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <cstdint>
#include <vector>

namespace vqxfrm
{

class CuePointInfoList;
class DjPlayerAudioSourceInfo;
class IAudioAnalysisManager;
class IAudioProcessUnit;
class IAutoGainControl;
class IControllerPerformance;
class IDjPlayerActiveCensor;
class IControlClient;
struct LoadOption;
struct ScanParam;
class IDjPlayerState;
class IDjPlayerSlicer;
class IDjPlayerDVS;
class IDjPlayerStatListener;
class IGridEditListener;
class IPlayHistoryRegistry;
class IPreparedDataListener;
class IPreparedDataManager;
class IKeySyncMaster;
class IKeySyncSlave;
class ISyncMaster;
class ISyncSlave;

// A switch word: 1 switches on, 2 toggles, anything else switches off.
using EnableOrNot = std::int32_t;

// The value a switch word gives when the present value is `current`.
constexpr bool convertEnableOrNot (EnableOrNot word, bool current) noexcept
{
    return word == 2 ? ! current : word == 1;
}

// The one way to command a deck. Callers (the UI's deck players, the
// controllers, the tools) hold one per deck and call it from the message
// thread; a command checks its guards, converts its arguments to sample
// positions and queues the request with the behaviour that owns it. The
// effect happens at the start of the next audio block and the listeners hear
// of it on the message thread.
//
// Results: 1 accepted (or refused by a guard that leaves the deck as it is:
// no track, a start waiting, a target not buffered yet), 0 refused (a dead
// part, an argument out of range, a full request buffer).
//
// Threads: any thread; no command waits for the audio thread.
class IDjPlayerControl : public virtual ExistenceConfirmable
{
public:
    using Beats = Fraction<unsigned short>;

    virtual ~IDjPlayerControl() = default;

    // Loads `track` (null empties the deck) with `options` (may be null):
    // the old track fades out, the new one is opened, cued (its own cue, or
    // the first sound when auto cue is on) and installed. 1 loaded or
    // emptied, 0 refused.
    virtual int load (IControlClient* client, DjPlayerAudioSourceInfo* track, const LoadOption* options) = 0;
    // Empties the deck.
    virtual int load (IControlClient* client) = 0;

    // Loads the track another deck plays (`source`, given as the deck's
    // command face; null or not a deck: the sync master of this deck's
    // group) with its cue, loop, hot loop, key and master tempo, at that
    // deck's play position and tempo. Without a master it nominates the
    // first deck that may lead and tries again one audio block later. 1
    // when a load was started or a retry arranged, else 0.
    virtual int instantDouble (IControlClient* client, IDjPlayerControl* source) = 0;
    // Loads `track` to start in step with `master` (may be null): once
    // buffered the track is placed at the master's beat count. 1, or 0 when
    // the master has no play head.
    virtual int sequenceLoad (IControlClient* client, DjPlayerAudioSourceInfo* track, const LoadOption* options,
                              ISyncMaster* master) = 0;
    // Where a beat-grid editor reports its edits of the loaded track's grid:
    // the deck's track loader.
    virtual IGridEditListener* getGridEditListener() = 0;

    // Auto cue: the level in dB above which a frame counts as sound, and the
    // switch. Written directly; the next load uses them.
    virtual int setAutoCueLevel (int levelDb) = 0;
    virtual int enableAutoCue (IControlClient* client, EnableOrNot enable) = 0;

    // Settings.
    virtual int enableQuantize (EnableOrNot enable) = 0;
    // The user's slip switch.
    virtual int enableSlip (EnableOrNot enable) = 0;
    virtual int setQuantizeMode (std::uint8_t waitMode, bool apply) = 0;
    // target: 0 cue points, 1 slip return, 2 loops, 3 play direction.
    virtual int setQuantizeEnabled (int target, bool enabled, bool apply) = 0;
    virtual int setQuantizeUnit (int target, Beats unit, bool apply) = 0;
    virtual int setQuantizeUnit (Beats unit, bool apply) = 0;
    virtual int enableMasterTempo (EnableOrNot enable) = 0;
    virtual int enableVinyl (EnableOrNot enable) = 0;
    virtual int enableHotCueSampler (EnableOrNot enable) = 0;
    virtual int enableAutoBeatLoopStartMode (EnableOrNot enable) = 0;
    // Ramp rates in speed per millisecond, 0.000001..1000 (start < 0: the
    // stop rate).
    virtual int adjustVinylSpeed (float stopRate, float startRate) = 0;
    // Ramp rates from the default table, indices 0..255 (start < 0: the stop
    // index).
    virtual int adjustVinylSpeedByDefaultTable (int stopIndex, int startIndex) = 0;

    // Sync. The deck follows the tempo master while its sync switch is on
    // (1 on, 2 toggle, else off). Policy 0 holds the beat phase, 1 only the
    // tempo (no phase-aligned starts), other values the tempo with
    // phase-aligned starts. Multi-BPM sync follows half or double the
    // master's tempo when the deck's own is far from it.
    virtual int setAsSyncSlave (EnableOrNot enable) = 0;
    virtual int setBeatSyncPolicy (int policy) = 0;
    virtual int enableMultiBpmSync (EnableOrNot enable) = 0;
    // Places the deck so that its position `positionMs` coincides with the
    // master deck's position `masterPositionMs` (both ahead of where the
    // decks stand). `master` must be a deck's command face.
    virtual int syncPlayPositionMsAt (IControlClient* client, int positionMs, IDjPlayerControl* master,
                                      int masterPositionMs) = 0;
    // The deck's master and follower faces (null once they failed a check).
    virtual operator ISyncMaster*() = 0;
    virtual operator ISyncSlave*() = 0;

    // Transport.
    virtual int play (IControlClient* client) = 0;
    virtual int pause (IControlClient* client) = 0;
    virtual int scratch (IControlClient* client, bool touching, float speed, bool exitBackCue) = 0;
    virtual int stopScratch (IControlClient* client, bool flag) = 0;
    virtual int setBendDiff (IControlClient* client, float bendRatioDiff) = 0;
    virtual int setBendSlope (IControlClient* client, float slope, bool resetBend) = 0;
    virtual int setBaseTempoRatio (IControlClient* client, float tempoRatio) = 0;
    virtual int changePlayDirection (IControlClient* client, bool forward, bool slip) = 0;
    virtual int movePlayPositionMs (IControlClient* client, int positionMs, bool play) = 0;
    virtual int movePlayPositionRatio (IControlClient* client, float ratio, bool play) = 0;
    virtual int shiftPlayKeySemitone (IControlClient* client, int semitones) = 0;
    virtual int resetPlayKey (IControlClient* client) = 0;
    // The key the loaded track is taken to be in (what key sync reads); 0
    // without a track.
    virtual int setOrientedKeyCode (IControlClient* client, IKeyInfo::KeyCode key) = 0;
    // The deck's key sync faces, for a key sync manager; null when the
    // behaviour behind one failed its check (the deck then forgets it).
    virtual operator IKeySyncMaster*() = 0;
    virtual operator IKeySyncSlave*() = 0;
    virtual int backToCurrentCue (IControlClient* client) = 0;
    virtual int backToCurrentCueAndKeepPlaying (IControlClient* client) = 0;
    // Scan at one of the fixed speeds (kScanParamX20, ...; kScanParamZero
    // holds the deck at speed 0) until stopScan; the parameter must outlive
    // the request.
    virtual int startScan (IControlClient* client, bool forward, const ScanParam* param) = 0;
    virtual int stopScan (IControlClient* client) = 0;
    // Moves the play head 1/150 s when no scan runs.
    virtual int msSearch (IControlClient* client, bool forward) = 0;
    // Moves the play head by `beats` at the tempo of the beat it stands on
    // (0 beats: 5 ms); a running loop moves with it. `withdraw` has no
    // effect while no sync master exists.
    virtual int beatSearch (IControlClient* client, bool forward, Beats beats, bool play, bool withdraw) = 0;

    // Loops. Points in ms; setPointsAsCurrentLoop sets the memory cue with
    // its loop (outMs < 0: no loop) and answers 0 for in < 0 or in >= out.
    virtual int setPointsAsCurrentLoop (IControlClient* client, int inMs, int outMs, bool moveToCue, Beats beats) = 0;
    // Re-enters the memory cue's loop; leaves the running loop.
    virtual int reloop (IControlClient* client) = 0;
    virtual int exitLoop (IControlClient* client, bool flag) = 0;
    // Halves or doubles the running loop (the in point stays); jump: the
    // play head moves to the new in point.
    virtual int loopCut (IControlClient* client, bool jump) = 0;
    virtual int loopDouble (IControlClient* client, bool jump) = 0;

    // Moves the running loop by `count` loop lengths (negative: backwards);
    // `extra` has no effect.
    virtual int loopMove (IControlClient* client, int count, int extra) = 0;
    // Shifts the running loop's in point (inPoint) or out point by ms;
    // adjustments made before the next block add up.
    virtual int adjustLoopPoint (IControlClient* client, bool inPoint, int ms) = 0;
    // Makes the running loop `beats` long at the grid's tempo (<= 0: no change).
    virtual int adjustLoopLength (IControlClient* client, double beats) = 0;

    // Hot cues, numbered 0 to the hot-cue count - 1; other numbers are
    // refused (launch answers 0, the others 1 without effect). A launch
    // answers 1 when queued: an empty slot or audio not yet resident at the
    // point is refused later, unseen. key: semitones, kNoKeyChange keeps it.
    static constexpr int kNoKeyChange = 2147483647;
    virtual int launchHotCue (IControlClient* client, int number, bool flag, int key) = 0;
    // Ends a hot cue held in hot-cue-sampler mode: back to its point, stopped.
    virtual int stopHotCue (IControlClient* client, int number) = 0;
    // Records at the play position (or the running loop).
    virtual int recHotCue (IControlClient* client, int number) = 0;
    // Records given points in ms (out < 0 or out <= in: a hot cue, else a
    // hot loop of `beats`).
    virtual int recPointsAsHotCue (IControlClient* client, int number, int inMs, int outMs, Beats beats) = 0;
    virtual int deleteHotCue (IControlClient* client, int number) = 0;

    // Active loops: loops the deck enters by itself when the play head
    // crosses their in point playing forward. enable: 1 on, 2 toggle, else
    // off. setPointsAsActiveLoop answers 0 for more records than the deck's
    // limit (nothing changes); records without both points stay empty.
    virtual int enableActiveLoop (IControlClient* client, EnableOrNot enable) = 0;
    virtual int setPointsAsActiveLoop (IControlClient* client, const CuePointInfoList& list) = 0;

    // The memory cue at the play position (moveToCue: the deck parks there);
    // setLoopOutPoint gives the memory cue a loop ending at the play
    // position (stopScratch: lets go of the record too). The two flags of
    // setLoopOutPoint have no effect.
    virtual int setCurrentCue (IControlClient* client, bool moveToCue) = 0;
    virtual int setLoopOutPoint (IControlClient* client, bool flag, bool stopScratch, bool flag2) = 0;

    // Beat loops. The lengths an auto beat loop reports as its length
    // (kept over track loads; an empty list changes nothing).
    virtual int registValidAutoLoopBeats (IControlClient* client, const std::vector<Beats>& lengths) = 0;
    // mode 1 starts a loop of `beats` (or gives the running auto beat loop
    // that length), 2 toggles, else leaves the running loop. fromCue: from
    // the memory cue (only while no loop runs).
    virtual int autoBeatLoop (IControlClient* client, EnableOrNot mode, Beats beats, bool jump, bool fromCue) = 0;
    // A beat loop from the quarter beat next to the play head; with slip off
    // it runs as a plain beat loop.
    virtual int instantSlipLoop (IControlClient* client, Beats beats, bool jump) = 0;
    virtual int exitInstantSlipLoop (IControlClient* client, bool exitLoop) = 0;
    virtual int jumpToLoopInPoint (IControlClient* client) = 0;
    // `ms` snapped as the installed cue behaviour snaps (unchanged while
    // quantise is off); 0.0 when the deck is dead.
    virtual double getQuantizedPosMs (double ms) = 0;

    // The deck's published state, read without locks.
    virtual IDjPlayerState* refDjPlayerState() = 0;
    // Listeners hear every change on the message thread; each is added once.
    // Message thread.
    virtual void addDjPlayerStatListener (IDjPlayerStatListener* listener) = 0;
    virtual void removeDjPlayerStatListener (IDjPlayerStatListener* listener) = 0;
    virtual IAudioProcessUnit* getAudioProcessUnit() = 0;

    // The deck's censor ranges (null when the deck has none working).
    virtual IDjPlayerActiveCensor* getActiveCensor() = 0;
    // Where controller processors register for the deck's block timing.
    virtual IControllerPerformance* getControllerPerformance() = 0;
    // The deck's slicer (null when it failed its check).
    virtual IDjPlayerSlicer* getSlicer() = 0;
    // The deck's timecode control; null on decks built without it.
    virtual IDjPlayerDVS* getDVS() { return nullptr; }

    // Registries and data managers the deck can be given (nothing in the
    // system gives them). Message thread. A play-history registry makes the
    // deck register the tracks it played (null changes nothing); a dead
    // registry or manager is refused with a check message and nothing stored.
    virtual void setPlayHistoryRegistry (IPlayHistoryRegistry* registry) = 0;
    // Where the track loader asks for missing analysed data (beat grid, gain).
    virtual void setAudioAnalysisManager (IAudioAnalysisManager* manager) = 0;
    // Where the track loader asks for a track's stored hot cues and stores
    // the DJ's changes to them.
    virtual void setPreparedDataManager (IPreparedDataManager* manager) = 0;
    // The track loader's face for prepared data (null with a check message
    // when the deck's published state is dead).
    virtual IPreparedDataListener* getPreparedDataListener() = 0;
    // The deck's auto gain (its track gain switch and target level).
    virtual IAutoGainControl* getAutoGainControl() = 0;
};

} // namespace vqxfrm
