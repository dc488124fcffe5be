#pragma once

#include "ISyncMaster.h"
#include "SyncLists.h"

#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"
#include "Source/Audio/Messaging/AudioThreadCallbacker.h"
#include "Source/Common/Tools/RefCountedObjEx.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

namespace vqxfrm
{

class SyncManager;

// Told on the message thread that the sync manager settled its master.
class ISyncManagerListener : public virtual ExistenceConfirmable
{
public:
    virtual ~ISyncManagerListener() = default;
    virtual void onMasterChanged (SyncManager* manager) = 0;
};

// Elects one tempo master at the start of every audio block among the
// registered masters (decks, the sampler's sync domain, clocks), asks it for
// its play head for the block and hands that record to every registered
// slave, before any deck renders; the other masters bring their records up
// to date too. Master changes are told to the listeners on the message
// thread.
//
// Election: a master held in the lead keeps it while its sub-priority allows
// (no contest); otherwise every master is scored (priority + sub-priority, a
// nominee 530000) and the strictly highest wins, ties going to the earlier
// registered master and, against the current master, to the current master.
//
// Threads:
// - processBlock, broadcastSyncMasterPlayHead (and the decision inside it):
//   the audio thread, as a client of the pre-render caller. The broadcast
//   holds the list lock (a spin lock) for its duration; registration and
//   unregistration take it only to change the lists.
// - addSyncMaster, addSyncSlave: the thread that builds the engine.
// - unregisterSyncMaster, unregisterSyncSlave: called by masters and slaves
//   from their destructors. A record handed out stays in the slaves' hands
//   until the next broadcast, so a master is destroyed only while no block
//   renders its slaves (the engine removes units before destroying them).
// - addListener, removeListener, notifyMasterChange: the message thread.
// - getCurrentSyncMaster, isCurrentSyncMaster: any thread.
// - Destroy on the message thread: pending notifications then find no
//   manager and do nothing; registered masters and slaves forget it.
class SyncManager : public ISyncMasterManager, public IAudioProcessUnit
{
public:
    static constexpr int kMasterRoom = 56;
    static constexpr int kSlaveRoom = 56;
    static constexpr int kListenerRoom = 16;

    // Score of a nominated master: above any priority a master can reach.
    static constexpr int kNominatedScore = 530000;

    // `callbacker`: the engine's audio-to-message-thread buffer; a dead one
    // is reported ("SyncManager") and master changes are then not told.
    explicit SyncManager (AudioThreadCallbacker* callbacker);
    ~SyncManager() override;

    // ISyncMasterManager. onAnyoneNominatedAsSyncMaster runs inside a
    // decision (list lock held), called back by the nominated master.
    void onAnyoneNominatedAsSyncMaster (ISyncMaster* who, bool nominated, bool exclusive) override;
    bool isCurrentSyncMaster (const ISyncMaster* master) const override;
    void unregisterSyncMaster (ISyncMaster* master) override;
    void unregisterSyncSlave (ISyncSlave* slave) override;

    // 0 here; 1 for a domain nested inside another.
    virtual int isLocalManager() const { return 0; }

    // Decides the master, reports a change, hands out its record and brings
    // every master up to date. Audio thread, once per block.
    virtual void broadcastSyncMasterPlayHead (int numSamples);

    // Appends a live master that is not registered yet and makes this its
    // manager.
    virtual void addSyncMaster (ISyncMaster* master);

    // Whether every block runs a full contest (no hold of the current
    // master).
    virtual bool recontestsEveryBlock() const { return false; }

    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using IAudioProcessUnit::processBlock;

    // Appends a live slave that is not registered yet.
    void addSyncSlave (ISyncSlave* slave);

    // The elected master when it is live, else null.
    ISyncMaster* getCurrentSyncMaster() const;

    // Whether `slave` is registered as a slave here (takes the list lock;
    // not for the audio thread).
    bool hasSyncSlave (const ISyncSlave* slave) const;

    // The processor's own listener registration stays reachable beside this one.
    using juce::AudioProcessor::addListener;
    using juce::AudioProcessor::removeListener;
    void addListener (ISyncManagerListener* listener);
    void removeListener (ISyncManagerListener* listener);

    // Tells every listener that the master changed: directly off the audio
    // thread, through the callbacker on it.
    void notifyMasterChange();

protected:
    // The election of one block; true when a contest settled a master. List
    // lock held.
    bool decideSyncMaster();

    // Score of `master` in a contest (consumes a nomination it can use).
    int scoreOf (ISyncMaster& master);

    // Reports a settled election: a task to the message thread on the audio
    // thread, notifyMasterChange at once elsewhere.
    void reportMasterChange();

    // Tells every registered master and slave to forget this manager and
    // empties the lists (destruction).
    void forgetRegistrations();

    // Delivers one posted onMasterChanged to `listener` if it is still ours
    // (message thread).
    void deliverMasterChanged (ISyncManagerListener* listener);

    // Names the manager to tasks still queued after it has gone: they hold a
    // count of it and find null then.
    class NotifyTarget : public virtual ExistenceConfirmable, public RefCountedObjEx
    {
    public:
        explicit NotifyTarget (SyncManager* owner) noexcept : manager (owner) {}
        // Sequentially consistent; written by the destructor, read by tasks
        // on the same (message) thread.
        std::atomic<SyncManager*> manager;
    };

    class notifyMasterChangeTask;
    class onMasterChangedTask;

    mutable juce::SpinLock listLock; // masters, slaves and currentMaster changes
    int lastBlockSamples = 0;

    // Sequentially consistent: written on the audio thread (and by
    // unregistration under the lock), read from any thread.
    std::atomic<ISyncMaster*> currentMaster { nullptr };

    synclists::List<ISyncMaster> masters;
    synclists::List<ISyncSlave> slaves;

    juce::SpinLock listenerLock;
    synclists::List<ISyncManagerListener> listeners;

    AudioThreadCallbacker* callbacker = nullptr;
    RefCountedObjExPtr<NotifyTarget> notifyTarget;
};

} // namespace vqxfrm
