#pragma once

#include "DjKeySyncSlaveBehavior.h"

#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/IKeySyncSlave.h"

#include <atomic>
#include <memory>

namespace vqxfrm
{

// A deck's key sync slave face: switches between following the master's
// key (KeySyncBehavior), key sync on but not possible (unsyncable) and key
// sync off (do-nothing), as the key sync manager and the deck's state
// decide at each doKeySync; a switch runs the new behaviour's key sync once.
// It also tells the manager about the deck's track and key changes (as one
// of the deck's listeners) and nominates the deck as slave on request.
//
// Threads: doKeySync and setMasterKeyHead on the thread that runs the key
// sync manager (the audio thread in the engine; nothing is allocated there:
// the shift and the state notification travel in the deck's callback
// buffer); nominateAsKeySyncSlave from any thread (the nomination itself
// happens on the message thread); the listener calls on the message thread;
// the queries from any thread.
class DjKeySyncSlaveBehaveDispatcher : public DjPlayerCore::Behavior,
                                       public IKeySyncSlave,
                                       public IDjPlayerStatListener
{
public:
    explicit DjKeySyncSlaveBehaveDispatcher (DjPlayerCore& core);
    ~DjKeySyncSlaveBehaveDispatcher() override;

    IKeySyncSlaveManager* getKeySyncSlaveManager() const noexcept { return manager.load(); }
    const KeyHeadInfo* getMasterKeyHead() const noexcept { return masterHead.load(); }
    DjKeySyncSlaveBehavior* getCurrentBehavior() const noexcept { return current.load(); }

    // IKeySyncSlave
    std::int32_t getKeySyncState() override { return state.load(); }
    bool canRunAsKeySyncSlave() override;
    std::uint16_t getSyncedKeyCode() override { return syncedKeyCode.load(); }
    void nominateAsKeySyncSlave (bool nominate) override;
    bool isNominated() override { return nominated.load(); }
    void doKeySync() override;
    void setMasterKeyHead (const KeyHeadInfo* head) override { masterHead.store (head); }
    // Null unwires; a manager that fails its test is not stored.
    void setKeySyncSlaveManager (IKeySyncSlaveManager* manager) override;

    // IDjPlayerStatListener: what the manager hears of.
    void onAudioSourceChanged (IControlClient* client, IDjPlayerState* s) override { forward (client, s); }
    void onAudioSourceEjected (IControlClient* client, IDjPlayerState* s) override { forward (client, s); }
    void onInstantDoubleLoaded (IControlClient* client, IDjPlayerState* s) override { forward (client, s); }
    void onSequenceLoaded (IControlClient* client, IDjPlayerState* s) override { forward (client, s); }
    void onPlayKeyChanged (IControlClient* client, IDjPlayerState* s) override { forward (client, s); }
    void onOrientedKeyCodeChanged (IControlClient* client, IDjPlayerState* s) override { forward (client, s); }
    void onDiffSemitoneOnTempoRatioChanged (IControlClient* client, IDjPlayerState* s) override { forward (client, s); }
    void onMasterTempoEnabled (IControlClient* client, IDjPlayerState* s) override { forward (client, s); }
    void onHotCueLaunched (IControlClient* client, IDjPlayerState* s, int hotCue, int keyChanged) override;

    // The nomination as it runs on the message thread.
    void applyNomination (bool nominate);

private:
    virtual std::unique_ptr<DjKeySyncSlaveBehavior> createKeySyncBehavior();
    virtual std::unique_ptr<DjKeySyncSlaveBehavior> createKeyUnsyncableBehavior();

    void forward (IControlClient* client, IDjPlayerState* s);
    DjKeySyncSlaveBehavior* chooseBehavior (IKeySyncSlaveManager* m);
    void changeBehaviorIfNeeded (DjKeySyncSlaveBehavior* chosen, IKeySyncSlaveManager* m);
    std::int32_t checkCurrentState (IKeySyncSlaveManager* m);

    std::atomic<const KeyHeadInfo*> masterHead { nullptr };
    std::atomic<IKeySyncSlaveManager*> manager { nullptr };
    std::atomic<bool> nominated { false };
    std::atomic<DjKeySyncSlaveBehavior*> current { nullptr };
    std::unique_ptr<DjKeySyncSlaveBehavior> syncBehavior;
    std::unique_ptr<DjKeySyncSlaveBehavior> unsyncableBehavior;
    std::unique_ptr<DjKeySyncSlaveBehavior> doNothingBehavior;
    std::atomic<std::int32_t> state { kStateOff };
    std::atomic<std::uint16_t> syncedKeyCode { KeyWheel::kNoKey };
};

} // namespace vqxfrm
