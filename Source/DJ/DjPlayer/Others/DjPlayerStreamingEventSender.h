/*
 * Wraps a deck behind the deck's own command interface, so that callers need not know whether
 * their commands are being reported. Overrides with a body here are plain forwards and send
 * nothing to a streaming service; those declared without one are defined in the .cpp, where the
 * reporting is done. As a stat listener the class also receives events that no command through it
 * has caused, which is how the end of slip play reaches the service. Its only data is the
 * reference to the deck, so every report is worked out afresh from the deck's current state.
 */
#pragma once

#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"

namespace streaming
{
// A forward declaration is enough because the header only names the service through a pointer.
// Code that includes this header does not pull in the streaming manager.
class StreamingService;
}

namespace vqxfrm
{

// The face through which callers command a deck: forwards every command to
// the deck unchanged and answers the deck's result; after a successful play,
// pause, position move, return to the memory cue, jump to the loop's in
// point or hot-cue launch (and before an eject) it reports the event to the
// streaming service that owns the loaded track, when one does and its user
// is logged in; the end of slip play (the deck back on its background
// position) is reported as a seek. Local files are never reported.
//
// Threads: as the deck's commands (any thread); reports go out on the
// calling thread.
class DjPlayerStreamingEventSender : public IDjPlayerControl, public IDjPlayerStatListener
{
public:
    // `deck` must outlive the sender (the deck owns it).
    explicit DjPlayerStreamingEventSender (IDjPlayerControl& deck) noexcept : target (deck) {}
    // Does not take the sender off any listener list. Whoever added it as a stat listener has to
    // remove it before it is destroyed, or the deck would call into a dead object.
    ~DjPlayerStreamingEventSender() override = default;

    // Gives out the bare deck. Commands issued on it bypass the sender, so they are not reported,
    // apart from the end of slip play when the sender is listening. The method can be const and
    // still return a non-const deck because the member is a reference.
    IDjPlayerControl& getTarget() const noexcept { return target; }

    // Forwards only. The stop report belongs to the overload below, which takes just a client.
    int load (IControlClient* client, DjPlayerAudioSourceInfo* track, const LoadOption* options) override;
    int load (IControlClient* client) override;
    int setAutoCueLevel (int levelDb) override { return target.setAutoCueLevel (levelDb); }
    int enableAutoCue (IControlClient* client, EnableOrNot enable) override { return target.enableAutoCue (client, enable); }
    int enableQuantize (EnableOrNot enable) override { return target.enableQuantize (enable); }
    int enableSlip (EnableOrNot enable) override { return target.enableSlip (enable); }
    int setQuantizeMode (std::uint8_t waitMode, bool apply) override { return target.setQuantizeMode (waitMode, apply); }
    int setQuantizeEnabled (int t, bool enabled, bool apply) override { return target.setQuantizeEnabled (t, enabled, apply); }
    int setQuantizeUnit (int t, Beats unit, bool apply) override { return target.setQuantizeUnit (t, unit, apply); }
    int setQuantizeUnit (Beats unit, bool apply) override { return target.setQuantizeUnit (unit, apply); }
    int enableMasterTempo (EnableOrNot enable) override { return target.enableMasterTempo (enable); }
    int enableVinyl (EnableOrNot enable) override { return target.enableVinyl (enable); }
    int enableHotCueSampler (EnableOrNot enable) override { return target.enableHotCueSampler (enable); }
    int enableAutoBeatLoopStartMode (EnableOrNot enable) override { return target.enableAutoBeatLoopStartMode (enable); }
    int adjustVinylSpeed (float stopRate, float startRate) override { return target.adjustVinylSpeed (stopRate, startRate); }
    int adjustVinylSpeedByDefaultTable (int stopIndex, int startIndex) override
    {
        return target.adjustVinylSpeedByDefaultTable (stopIndex, startIndex);
    }
    // `source` is handed over as the caller gave it. If that is another deck's sender, the deck
    // receives the sender and not the deck behind it, so code that needs the real deck has to
    // unwrap it.
    int instantDouble (IControlClient* client, IDjPlayerControl* source) override
    {
        return target.instantDouble (client, source);
    }
    int sequenceLoad (IControlClient* client, DjPlayerAudioSourceInfo* track, const LoadOption* options,
                      ISyncMaster* master) override
    {
        return target.sequenceLoad (client, track, options, master);
    }
    // The listener returned is the deck's own, so a grid editor talks to the deck directly and its
    // calls do not pass through here.
    IGridEditListener* getGridEditListener() override { return target.getGridEditListener(); }
    int setAsSyncSlave (EnableOrNot enable) override { return target.setAsSyncSlave (enable); }
    int setBeatSyncPolicy (int policy) override { return target.setBeatSyncPolicy (policy); }
    int enableMultiBpmSync (EnableOrNot enable) override { return target.enableMultiBpmSync (enable); }
    int syncPlayPositionMsAt (IControlClient* client, int positionMs, IDjPlayerControl* master,
                              int masterPositionMs) override
    {
        return target.syncPlayPositionMsAt (client, positionMs, master, masterPositionMs);
    }
    // The cast runs the deck's own conversion operator, so the pointer is the deck's master side
    // and not some part of the sender. That matters because sync code such as
    // DjPlayerRepository::getSyncMasterUnit identifies a deck by comparing these pointers; a
    // separate pointer for the sender would match no deck.
    operator ISyncMaster*() override { return static_cast<ISyncMaster*> (target); }
    operator ISyncSlave*() override { return static_cast<ISyncSlave*> (target); }
    int play (IControlClient* client) override;
    int pause (IControlClient* client) override;
    int scratch (IControlClient* client, bool touching, float speed, bool exitBackCue) override
    {
        return target.scratch (client, touching, speed, exitBackCue);
    }
    int stopScratch (IControlClient* client, bool flag) override { return target.stopScratch (client, flag); }
    int setBendDiff (IControlClient* client, float diff) override { return target.setBendDiff (client, diff); }
    int setBendSlope (IControlClient* client, float slope, bool resetBend) override
    {
        return target.setBendSlope (client, slope, resetBend);
    }
    int setBaseTempoRatio (IControlClient* client, float ratio) override { return target.setBaseTempoRatio (client, ratio); }
    int changePlayDirection (IControlClient* client, bool forward, bool slip) override
    {
        return target.changePlayDirection (client, forward, slip);
    }
    // For this move and the one by ratio, a single seek is reported whatever `play` says. The flag
    // only goes to the deck.
    int movePlayPositionMs (IControlClient* client, int positionMs, bool play) override;
    int movePlayPositionRatio (IControlClient* client, float ratio, bool play) override;
    int shiftPlayKeySemitone (IControlClient* client, int semitones) override
    {
        return target.shiftPlayKeySemitone (client, semitones);
    }
    int resetPlayKey (IControlClient* client) override { return target.resetPlayKey (client); }
    int setOrientedKeyCode (IControlClient* client, IKeyInfo::KeyCode key) override
    {
        return target.setOrientedKeyCode (client, key);
    }
    // As with the beat-sync conversions, both key-sync sides are those of the deck, so a caller
    // gets the same pointer whether it holds the sender or the deck.
    operator IKeySyncMaster*() override { return static_cast<IKeySyncMaster*> (target); }
    operator IKeySyncSlave*() override { return static_cast<IKeySyncSlave*> (target); }
    // This and the next command share reportBackToCue. They differ in the deck command it picks
    // and in whether the seek is followed by a pause or a play report.
    int backToCurrentCue (IControlClient* client) override;
    int backToCurrentCueAndKeepPlaying (IControlClient* client) override;
    int startScan (IControlClient* client, bool forward, const ScanParam* param) override
    {
        return target.startScan (client, forward, param);
    }
    int stopScan (IControlClient* client) override { return target.stopScan (client); }
    int msSearch (IControlClient* client, bool forward) override { return target.msSearch (client, forward); }
    int beatSearch (IControlClient* client, bool forward, Beats beats, bool play, bool withdraw) override
    {
        return target.beatSearch (client, forward, beats, play, withdraw);
    }
    int setPointsAsCurrentLoop (IControlClient* client, int inMs, int outMs, bool moveToCue, Beats beats) override
    {
        return target.setPointsAsCurrentLoop (client, inMs, outMs, moveToCue, beats);
    }
    int reloop (IControlClient* client) override { return target.reloop (client); }
    int exitLoop (IControlClient* client, bool flag) override { return target.exitLoop (client, flag); }
    int loopCut (IControlClient* client, bool jump) override { return target.loopCut (client, jump); }
    int loopDouble (IControlClient* client, bool jump) override { return target.loopDouble (client, jump); }
    int loopMove (IControlClient* client, int count, int extra) override
    {
        return target.loopMove (client, count, extra);
    }
    int adjustLoopPoint (IControlClient* client, bool inPoint, int ms) override
    {
        return target.adjustLoopPoint (client, inPoint, ms);
    }
    int adjustLoopLength (IControlClient* client, double beats) override
    {
        return target.adjustLoopLength (client, beats);
    }
    // `number` is also used as an index into the deck's hot-cue list once the launch has
    // succeeded, to find the position to report. `flag` and `key` are passed on without being
    // looked at. An entry with an out point is a hot loop and is left out of the reports.
    int launchHotCue (IControlClient* client, int number, bool flag, int key) override;
    int stopHotCue (IControlClient* client, int number) override { return target.stopHotCue (client, number); }
    int recHotCue (IControlClient* client, int number) override { return target.recHotCue (client, number); }
    int recPointsAsHotCue (IControlClient* client, int number, int inMs, int outMs, Beats beats) override
    {
        return target.recPointsAsHotCue (client, number, inMs, outMs, beats);
    }
    int deleteHotCue (IControlClient* client, int number) override { return target.deleteHotCue (client, number); }
    int enableActiveLoop (IControlClient* client, EnableOrNot enable) override
    {
        return target.enableActiveLoop (client, enable);
    }
    int setPointsAsActiveLoop (IControlClient* client, const CuePointInfoList& list) override
    {
        return target.setPointsAsActiveLoop (client, list);
    }
    int setCurrentCue (IControlClient* client, bool moveToCue) override { return target.setCurrentCue (client, moveToCue); }
    int setLoopOutPoint (IControlClient* client, bool flag, bool stopScratch, bool flag2) override
    {
        return target.setLoopOutPoint (client, flag, stopScratch, flag2);
    }
    int registValidAutoLoopBeats (IControlClient* client, const std::vector<Beats>& lengths) override
    {
        return target.registValidAutoLoopBeats (client, lengths);
    }
    int autoBeatLoop (IControlClient* client, EnableOrNot mode, Beats beats, bool jump, bool fromCue) override
    {
        return target.autoBeatLoop (client, mode, beats, jump, fromCue);
    }
    int instantSlipLoop (IControlClient* client, Beats beats, bool jump) override
    {
        return target.instantSlipLoop (client, beats, jump);
    }
    int exitInstantSlipLoop (IControlClient* client, bool exitLoop) override
    {
        return target.exitInstantSlipLoop (client, exitLoop);
    }
    // Reported as a seek to the in point of the loop that is running after the jump; a negative in
    // point means there is no loop and nothing is sent.
    int jumpToLoopInPoint (IControlClient* client) override;
    double getQuantizedPosMs (double ms) override { return target.getQuantizedPosMs (ms); }
    // Callers get the same state object that the reports are built from. It may be one that cannot
    // be confirmed, so the code in the .cpp tests it before each use, and callers should do the
    // same.
    IDjPlayerState* refDjPlayerState() override { return target.refDjPlayerState(); }
    // Listeners are kept by the deck, not by the sender. The callbacks come straight from the
    // deck, and a listener added through the sender can be removed through either of the two.
    void addDjPlayerStatListener (IDjPlayerStatListener* listener) override { target.addDjPlayerStatListener (listener); }
    void removeDjPlayerStatListener (IDjPlayerStatListener* listener) override
    {
        target.removeDjPlayerStatListener (listener);
    }
    IAudioProcessUnit* getAudioProcessUnit() override { return target.getAudioProcessUnit(); }
    // The active censor and the other part interfaces around it are the deck's own objects. What a
    // caller does through them goes straight to the deck, without passing the sender's overrides.
    IDjPlayerActiveCensor* getActiveCensor() override { return target.getActiveCensor(); }
    IControllerPerformance* getControllerPerformance() override { return target.getControllerPerformance(); }
    IDjPlayerSlicer* getSlicer() override { return target.getSlicer(); }
    IDjPlayerDVS* getDVS() override { return target.getDVS(); }
    // The sender keeps no copy of the registry or of the managers set below, so their lifetime is
    // a matter between the caller and the deck.
    void setPlayHistoryRegistry (IPlayHistoryRegistry* registry) override { target.setPlayHistoryRegistry (registry); }
    void setAudioAnalysisManager (IAudioAnalysisManager* manager) override { target.setAudioAnalysisManager (manager); }
    void setPreparedDataManager (IPreparedDataManager* manager) override { target.setPreparedDataManager (manager); }
    IPreparedDataListener* getPreparedDataListener() override { return target.getPreparedDataListener(); }
    IAutoGainControl* getAutoGainControl() override { return target.getAutoGainControl(); }

    // IDjPlayerStatListener: the end of slip play.
    void onSlipBgStatChanged (IControlClient* client, IDjPlayerState* state) override;

private:
    // The return to the memory cue: a seek to it, then a play or pause there.
    int reportBackToCue (IControlClient* client, bool keepPlaying);
    // The service that owns the loaded track while its user is logged in,
    // with the track's location; null otherwise.
    streaming::StreamingService* serviceOfLoadedTrack (juce::String& location);
    // The deck's elapsed time in milliseconds, or -1 without a confirmed state. Call it before
    // forwarding a command that can move the deck, otherwise the report carries the new position
    // as the old one.
    int elapsedMs();

    // A reference, so it is bound once and cannot be null or changed later; a sender serves one
    // deck for its whole life.
    IDjPlayerControl& target;
};

} // namespace vqxfrm
