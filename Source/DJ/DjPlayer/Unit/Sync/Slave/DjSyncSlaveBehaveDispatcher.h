#pragma once

#include "BeatSyncBehavior.h"
#include "BpmSyncBehavior.h"
#include "DjSyncSlaveBehavior.h"
#include "DvsBpmSyncBehavior.h"
#include "IInternalDjPlayerController.h"
#include "OutOfRangeBehavior.h"
#include "UnsyncableBehavior.h"

#include "Source/Audio/Sync/ISyncMaster.h"
#include "Source/DJ/DjPlayer/Unit/BehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueState.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace vqxfrm
{

// A deck's follower side of tempo sync (its ISyncSlave). Every block the
// sync manager hands it the elected master's play head (null when there is
// none or this deck leads); the deck's per-block step then chooses the slave
// behaviour (beat sync, BPM sync, timecode BPM sync, out of range,
// unsyncable), offers it one waiting reservation, lets it follow the master
// and measures the deck's beat phase against the master's.
//
// It also stands between the deck's transport and cue commands and the
// behaviours that carry them out: a play, hot-cue launch, beat loop, loop
// cut or reloop issued with sync on while another deck leads is reserved
// and started by the slave behaviour where the deck lands in phase.
//
// Owns the sync switch, the beat-sync policy and the multi-BPM switch (the
// last two in its requirements), and the state word, phase and rate the
// deck publishes.
//
// Threads: req... from any thread (queued for the next block, at once on
// the audio thread); setSyncSW, setSyncPolicy and setMultiBpmSync store
// single words from any thread; doSyncStep, the on...Req handlers, the
// cue-listener callback and setMasterPlayHead on the audio thread;
// getCurrentState, getSyncPhase and the switches' getters from any thread.
class DjSyncSlaveBehaveDispatcher : public BehaveDispatcher<DjPlayerCore, DjSyncSlaveBehavior, DummyDjSlaveBehavior>,
                                    public ISyncSlave,
                                    public ICueBehaveListener,
                                    public IInternalDjPlayerController
{
public:
    using Beats = Fraction<unsigned short>;

    // Bits of the state word.
    static constexpr std::uint32_t kStateSwitchOn = 0x1000;
    static constexpr std::uint32_t kStateBeatSync = 0x300;
    static constexpr std::uint32_t kStateBpmSync = 0x100;
    static constexpr std::uint32_t kStateOutOfRange = 0x110;
    static constexpr std::uint32_t kStateResyncRequired = 0x2;
    static constexpr std::uint32_t kStateHeld = 0x1;
    static constexpr std::uint32_t kStateBpmMismatch = 0x4;

    // Empty requirements or functions get new default ones; `withDvs` adds
    // the timecode BPM sync behaviour.
    DjSyncSlaveBehaveDispatcher (DjPlayerCore& core, SlaveDjPlayerStateReqirements* requirements,
                                 SlavePlayerFunctions* functions, bool withDvs);
    ~DjSyncSlaveBehaveDispatcher() override;

    void onBehaviorChanged (DjSyncSlaveBehavior* behavior) override;

    // The per-block step (the deck's SyncSlaveTask, audio thread).
    void doSyncStep (int blockSamples);

    // ISyncSlave
    bool isSyncEnabled() const override { return isSyncSwitchOn(); }
    void enableSync (bool enable) override { setSyncSW (enable); }
    bool isSyncActive() const override;
    void setSyncPolicy (int policy) override;
    int getSyncPolicy() const override;
    double getSlaveRate() const override { return shared.syncRate; }

    bool isSyncSwitchOn() const noexcept { return syncSwitch.load (std::memory_order_relaxed); }
    void setSyncSW (bool on);
    void setMultiBpmSync (bool on);
    bool isMultiBpmSync() const;
    // The current behaviour brings the deck's tempo to the master's.
    void matchMasterTempo();

    // 0 until the first step; see the kState bits.
    std::uint32_t getCurrentState() const noexcept { return stateWord.load (std::memory_order_relaxed); }
    // Beats, in (-0.5, 0.5]: the master's phase minus the deck's (0 without
    // a master of another deck).
    double getSyncPhase() const noexcept { return phase.load (std::memory_order_relaxed); }
    double getCurrentSyncRate() const noexcept { return shared.syncRate; }
    // The tempo the deck sounds at while it follows the master's tempo (the
    // master's BPM times the multi-BPM rate); 0 while it does not (sync off,
    // no master, unsyncable or timecode BPM sync). As of the last step.
    float getFollowedOutputBpm() const noexcept { return followedBpm.load (std::memory_order_relaxed); }
    bool isSyncing();

    // Requests (any thread). False when the request buffer was full.
    bool reqSetBaseTempoRatio (IControlClient* client, float ratioDifference);
    bool reqLoopCutWithSync (IControlClient* client, Beats beats, bool flag);
    bool reqHotCueLaunchWithSync (IControlClient* client, int hotCue, int argument);
    bool reqStopHotCue (IControlClient* client, int hotCue);
    bool reqAutoBeatLoopWithSync (IControlClient* client, Beats beats, bool flag);
    bool reqSlipBeatLoopWithSync (IControlClient* client, Beats beats, bool flag);
    bool reqReloopWithSync (IControlClient* client);
    bool reqInstantDoubles (const PlayHeadInfo* master, int syncType, bool b1, bool b2);
    bool reqSequenceLoadPlayingPosition (const PlayHeadInfo* master, int syncType, bool playAfter);
    bool reqSyncPlayPositionMsAt (IControlClient* client, int slaveMs, const PlayHeadInfo* master, int masterMs,
                                  bool leaveBeatSync);

    // Handlers (audio thread).
    void onSetBaseTempoRatioReq (float ratioDifference);
    void onInstantDoublesReq (const PlayHeadInfo* master, bool isType1, bool b1, bool b2);
    void onSequenceLoadPlayingPositionReq (const PlayHeadInfo* master, bool isType1, bool playAfter);
    void onStopHotCueReq (IControlClient* client, int hotCue);
    void onSyncPlayPositionMsAtReq (IControlClient* client, int slaveMs, const PlayHeadInfo* master, int masterMs,
                                    bool leaveBeatSync);

    // IInternalDjPlayerController (audio thread).
    void onPlayWithSyncReq (IControlClient* client) override;
    void onHotCueLaunchWithSyncReq (IControlClient* client, int hotCue, int argument) override;
    void onAutoBeatLoopWithSyncReq (IControlClient* client, Beats beats, bool flag) override;
    void onSlipBeatLoopWithSyncReq (IControlClient* client, Beats beats, bool flag) override;
    void onLoopCutWithSyncReq (IControlClient* client, Beats beats, bool flag) override;
    void onReloopWithSyncReq (IControlClient* client) override;

    // ICueBehaveListener: a cue jump takes the deck off the master's phase.
    void onJumpedByCue() override;

    // The behaviours, for tests and the deck's published state.
    DjSyncSlaveBehavior* getBeatSyncBehavior() const noexcept { return beatSync.get(); }
    DjSyncSlaveBehavior* getBpmSyncBehavior() const noexcept { return bpmSync.get(); }
    DjSyncSlaveBehavior* getOutOfRangeBehavior() const noexcept { return outOfRange.get(); }
    DjSyncSlaveBehavior* getUnsyncableBehavior() const noexcept { return unsyncable.get(); }
    DjSyncSlaveBehavior* getDvsBpmSyncBehavior() const noexcept { return dvsBpmSync.get(); }
    SlaveDjPlayerStateReqirements* getRequirements() const noexcept { return requirements.get(); }
    const SlaveDjPlayerSharedStatus& getSharedStatus() const noexcept { return shared; }
    const SyncPlayStartTrigger& getPlayReservation() const noexcept { return playTrigger; }

    // The output samples and track samples a vinyl start of the deck takes
    // from where its speed stands (0, 0 with an unusable start rate).
    void guessAccelCompletion (int& accelSamples, int& accelDistance);

protected:
    // Factories of the behaviours.
    virtual DjSyncSlaveBehavior* createBeatSyncBehavior();
    virtual DjSyncSlaveBehavior* createBpmSyncBehavior();
    virtual DjSyncSlaveBehavior* createOutOfRangeBehavior();
    virtual DjSyncSlaveBehavior* createUnsyncableBehavior();
    virtual DjSyncSlaveBehavior* createDvsBpmSyncBehavior();

private:
    void changeBehaviorIfNeeded();
    void handleReservations (int blockSamples);
    void measurePhase();
    void publishState();
    bool isMasterReady() const;
    // Another deck leads and sync is on: a with-sync request may wait.
    bool mayReserve() const;
    const PlayHeadInfo* masterHead() const noexcept { return masterPlayHead; }
    void notifyPolicyChanged();

    SlaveDjPlayerStateReqirementsPtr requirements;
    SlavePlayerFunctionsPtr functionsHeld;
    SlaveDjPlayerSharedStatus shared;
    // Relaxed: a single word the next block reads.
    std::atomic<bool> syncSwitch { false };
    bool stepStarted = false;

    std::unique_ptr<DjSyncSlaveBehavior> beatSync;
    std::unique_ptr<DjSyncSlaveBehavior> bpmSync;
    std::unique_ptr<DjSyncSlaveBehavior> outOfRange;
    std::unique_ptr<DjSyncSlaveBehavior> unsyncable;
    std::unique_ptr<DjSyncSlaveBehavior> dvsBpmSync;

    SyncPlayStartTrigger playTrigger;
    SyncHotCueLaunchTrigger hotCueTrigger;
    SyncAutoBeatLoopTrigger autoBeatLoopTrigger;
    SyncSlipBeatLoopTrigger slipBeatLoopTrigger;
    SyncLoopCutTrigger loopCutTrigger;
    SyncPlayStartTrigger reloopTrigger;
    SyncPlayPositionTrigger playPositionTrigger;

    // Written at the end of each step for readers on any thread (relaxed:
    // display values, one block old at most).
    std::atomic<std::uint32_t> stateWord { 0 };
    std::atomic<double> phase { 0.0 };
    std::atomic<float> followedBpm { 0.0f };
};

} // namespace vqxfrm
