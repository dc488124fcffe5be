#pragma once

#include "SlaveDjPlayerStateReqirements.h"

#include "Source/Audio/Player/Sync/ISyncSlavePlayer.h"
#include "Source/Audio/Player/Sync/SlavePlayerFunctions.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"

namespace vqxfrm
{

class ISyncSlave;

using SlavePlayerFunctionsPtr = RefCountedObjExPtr<SlavePlayerFunctions>;

// One way a deck follows the tempo master, installed in the deck's
// sync-slave dispatcher: every block the dispatcher calls doSync with the
// master's play head and hands it at most one reservation (a with-sync
// command waiting for the master). The base acts on a reservation at once;
// BPM sync starts it in phase with the master; beat sync also holds the
// phase; out of range pushes the tempo to its limit; unsyncable and the
// dummy do nothing.
//
// Tempo goes through the stretch behaviour's base tempo ratio; phase is
// corrected by moving the play head; a synchronised start waits in silence
// or starts at an offset into the material (the slave functions compute
// both and call back through ISyncSlavePlayer).
//
// Threads: the audio thread, inside the dispatcher's per-block step and its
// request handlers.
class DjSyncSlaveBehavior : public DjPlayerCore::Behavior, public ISyncSlavePlayer
{
public:
    // Empty requirements or functions fall back on the shared defaults.
    DjSyncSlaveBehavior (DjPlayerCore& core, SlaveDjPlayerSharedStatus& shared, ISyncSlave* owner,
                         SlavePlayerFunctions* functions, SlaveDjPlayerStateReqirements* requirements);
    ~DjSyncSlaveBehavior() override;

    virtual bool isSyncing() { return true; }
    virtual bool isTempoUserAdjustable() = 0;

    // Reservation handlers; one that resets its reservation is done with it,
    // one that does not is called again next block.
    virtual void onPlayWithSyncReq (SyncPlayStartTrigger& reservation, const PlayHeadInfo* master, int blockSamples);
    virtual void onHotCueLaunchWithSyncReq (SyncHotCueLaunchTrigger& reservation, const PlayHeadInfo* master,
                                            int blockSamples);
    virtual void onAutoBeatLoopWithSyncReq (SyncAutoBeatLoopTrigger& reservation, const PlayHeadInfo* master,
                                            int blockSamples);
    virtual void onSlipBeatLoopWithSyncReq (SyncSlipBeatLoopTrigger& reservation, const PlayHeadInfo* master,
                                            int blockSamples);
    virtual void onLoopCutWithSyncReq (SyncLoopCutTrigger& reservation, const PlayHeadInfo* master, int blockSamples);
    virtual void onReloopWithSyncReq (SyncPlayStartTrigger& reservation, const PlayHeadInfo* master, int blockSamples);
    // The deck takes the master's position, tempo and play state.
    virtual void onInstantDoublesReq (const PlayHeadInfo* master, bool isType1, bool b1, bool b2);
    // A track just loaded is placed at the master's beat count.
    virtual void onSequenceLoadPlayingPositionReq (const PlayHeadInfo* master, bool isType1, bool playAfter);
    // The deck's target position is made to coincide with the master's.
    virtual void onSyncPlayPositionAtReq (SyncPlayPositionTrigger& reservation);

    virtual void doSync (const PlayHeadInfo* master, int blockSamples) = 0;
    virtual void matchMasterTempo (const PlayHeadInfo* master) = 0;
    virtual void onLeave (const PlayHeadInfo* master) = 0;
    virtual void onTransitioned (const PlayHeadInfo* master);
    virtual void updateSyncRate (const PlayHeadInfo* master);
    virtual void onPlayPositionSynced (SyncPlayPositionTrigger&) {}

    // The user's tempo, only while the behaviour lets the user set it.
    void onSetBaseTempoRatioReq (float ratioDifference);

    // ISyncSlavePlayer
    void triggerWithAdjust (IControlClient* client, int wait, int adjust) override;
    void movePlayingPos (IControlClient* client, int position, bool play) override;
    void setOutputBpm (bool sectionTempo, double bpm) override;
    // The deck's synchronised starts count from where it stands.
    int getSamplesToFadeOut (bool) override { return 0; }
    double getOutputSampleRate() override;
    AudioPlayerState* getPlayerState() override;

    int getCurrentPosition (bool fromState);

protected:
    // Which reservation a synchronised start belongs to while a handler
    // hands it to the slave functions (triggerWithAdjust starts it).
    enum class Remembered
    {
        none,
        play,
        hotCueLaunch,
        autoBeatLoop,
        slipBeatLoop,
        loopCut,
        reloop
    };

    // Remembers `reservation` of `kind` for the life of the object.
    class RememberedOperation
    {
    public:
        RememberedOperation (DjSyncSlaveBehavior& b, Remembered kind, SyncPlayStartTrigger& reservation) noexcept;
        ~RememberedOperation();

    private:
        DjSyncSlaveBehavior& behavior;
        Remembered previousKind;
        SyncPlayStartTrigger* previous;
    };

    SlaveDjPlayerStateReqirements& requirements() const noexcept;
    SlavePlayerFunctions& functions() const noexcept;
    // The deck plays from where it stands (at once).
    void playNow (IControlClient* client);
    // The deck's beat grid when it has beats.
    FormattedBeatGridPtr grid() const;
    void notifySyncStateChanged();

    SlaveDjPlayerSharedStatus& shared;
    ISyncSlave* const owner;

private:
    Remembered rememberedKind = Remembered::none;
    SyncPlayStartTrigger* remembered = nullptr;
    SlaveDjPlayerStateReqirementsPtr requirementsHeld;
    SlavePlayerFunctionsPtr functionsHeld;
};

// Stands in while the dispatcher holds no live behaviour: it does nothing,
// does not sync and drops play reservations.
class DummyDjSlaveBehavior : public DjSyncSlaveBehavior
{
public:
    explicit DummyDjSlaveBehavior (DjPlayerCore& core);

    bool isSyncing() override { return false; }
    bool isTempoUserAdjustable() override { return false; }
    void onPlayWithSyncReq (SyncPlayStartTrigger&, const PlayHeadInfo*, int) override {}
    void doSync (const PlayHeadInfo*, int) override {}
    void matchMasterTempo (const PlayHeadInfo*) override {}
    void onLeave (const PlayHeadInfo*) override {}
    void setOutputBpm (bool, double) override {}

private:
    SlaveDjPlayerSharedStatus ownShared;
};

} // namespace vqxfrm
