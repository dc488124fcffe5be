#pragma once

#include "PlayHeadInfo.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/EngineObjectDeleter.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"
#include "Source/Common/Tools/RefCountedObjEx.h"

#include <array>
#include <atomic>

namespace vqxfrm
{

class ISyncMaster;
class ISyncSlave;

// What a sync master and a sync slave know of the manager they are
// registered with.
//
// Threads: onAnyoneNominatedAsSyncMaster on the audio thread, inside the
// manager's decision; isCurrentSyncMaster from any thread; the two unregister
// operations from the thread that destroys a master or slave.
class ISyncMasterManager : public virtual ExistenceConfirmable
{
public:
    virtual ~ISyncMasterManager() = default;

    virtual void onAnyoneNominatedAsSyncMaster (ISyncMaster* who, bool nominated, bool exclusive) = 0;
    virtual bool isCurrentSyncMaster (const ISyncMaster* master) const = 0;

    // A master or slave that goes away removes itself from every list of the
    // manager (and from the lead), so that nothing reads it afterwards.
    virtual void unregisterSyncMaster (ISyncMaster* master) = 0;
    virtual void unregisterSyncSlave (ISyncSlave* slave) = 0;
};

// Anything that can lead the tempo: a deck's master behaviour, the sampler's
// sync domain, a clock generator. Once per block the manager asks it for its
// sub-priority, elects one master and asks every master for its play head.
//
// Nomination: an owner (any thread) calls requestNomination; the manager
// takes the request at its next decision on the audio thread.
//
// Threads: requestNomination, getPriorityAsSyncMaster and the gate from any
// thread; the virtual operations, `nominated` and `kind` on the audio thread
// inside the manager's broadcast; setSyncMasterManager while registering.
// A master unregisters itself from its manager when it is destroyed; a
// derived class whose virtual operations the manager calls should call
// unregisterFromSyncManager first thing in its own destructor.
class ISyncMaster : public virtual ExistenceConfirmable
{
public:
    static constexpr int kDefaultPriority = 500;

    // Kinds of nomination.
    static constexpr int kNominationOrdinary = 0;
    static constexpr int kNominationRestricted = 1;
    static constexpr int kNominationExclusive = 2;

    // An optional yes/no condition on leading; a master whose gate says no
    // counts as restricted.
    class Gate : public virtual ExistenceConfirmable, public RefCountedObjEx
    {
    public:
        ~Gate() override = default;
        virtual bool allowsLead() const = 0;
    };

    ISyncMaster() = default;
    virtual ~ISyncMaster();

    ISyncMaster (const ISyncMaster&) = delete;
    ISyncMaster& operator= (const ISyncMaster&) = delete;

    // The record the master currently publishes.
    virtual const PlayHeadInfo* getPlayHead() const = 0;

    // The master's own record (a deck may publish another one).
    virtual PlayHeadInfo* getOwnPlayHead() = 0;

    // Brings the record up to the start of the current block (numSamples is
    // the length of the block just rendered) and returns it.
    virtual const PlayHeadInfo* getPlayingPos (int /*numSamples*/) { return nullptr; }

    // A query no master of this engine gives a role; kept so that masters of
    // every subsystem line up. Answers 0.
    virtual int getReservedSyncQuery() const { return 0; }

    // Whether `slave` is this same object's follower side.
    virtual bool isSameAsSlave (const ISyncSlave* /*slave*/) const { return false; }

    virtual bool acceptsNomination() const { return true; }

    // Added to the priority; negative: cannot lead now.
    virtual int getSubPriorityAsSyncMaster (int isLocalManager, bool isCurrentMaster, bool nominated,
                                            bool restricted) = 0;

    virtual int getPriorityAsSyncMaster() const { return priority; }

    // Asks the manager whether this master leads; false without a manager.
    bool isCurrentSyncMaster() const;

    // Stores a live manager; anything else is refused with a failed check.
    void setSyncMasterManager (ISyncMasterManager* manager);

    // A manager that goes away forgets its masters (only when it is theirs).
    void forgetSyncMasterManager (ISyncMasterManager* manager) noexcept;
    ISyncMasterManager* getSyncMasterManager() const noexcept { return syncMasterManager.load(); }

    // Tells the manager about a nomination (value true) or withdrawal taken
    // in its decision; stores the kind.
    void onNominatedAsSyncMaster (bool value, int kind);

    // Any thread: the next decision nominates (true) or withdraws (false).
    void requestNomination (bool value, int kind) noexcept;

    // Audio thread, inside a decision: takes a waiting request.
    bool takeNominationRequest (bool& value, int& kind) noexcept;

    // Whether the master is restricted now: a restricted nomination, a gate
    // that says no, or a gate that vanished while it was read.
    bool isRestricted() const noexcept;

    // Removes this master from its manager's lists; safe to call twice.
    void unregisterFromSyncManager();

    // Set by the manager; audio thread inside its decision.
    bool nominated = false;
    int kind = kNominationOrdinary;

    RefCountedObjExPtr<Gate, EngineObjectDeleter> gate;
    int priority = kDefaultPriority;

private:
    // Release/acquire: the value and kind written before the request flag
    // are seen by the decision that takes the flag.
    std::atomic<bool> nominationRequested { false };
    std::atomic<bool> nominationValue { false };
    std::atomic<int> nominationKind { kNominationOrdinary };

    // Sequentially consistent: set while registering, read by destruction.
    std::atomic<ISyncMasterManager*> syncMasterManager { nullptr };
};

// Anything that follows the tempo master: a deck's slave behaviour, the
// sampler, a clock generator. Once per block, before anyone renders, the
// manager hands it the master's record for the block (or null).
//
// Threads: setMasterPlayHead and onAboutToBeSyncMaster on the audio thread
// inside the manager's broadcast; the others as each implementation says.
// A slave unregisters itself from every manager it was registered with when
// it is destroyed; a derived class whose virtual operations the manager calls
// should call unregisterFromSyncManagers first thing in its own destructor.
class ISyncSlave : public virtual ExistenceConfirmable
{
public:
    // Managers a slave can be registered with at once (as slave, follower or
    // about-to-be target).
    static constexpr int kMaxRegistrations = 4;

    ISyncSlave() = default;
    virtual ~ISyncSlave();

    ISyncSlave (const ISyncSlave&) = delete;
    ISyncSlave& operator= (const ISyncSlave&) = delete;

    virtual bool isSyncEnabled() const = 0;
    virtual void enableSync (bool /*enable*/) {}
    virtual bool isSyncActive() const { return isSyncEnabled(); }
    virtual void setSyncPolicy (int /*policy*/) {}
    virtual int getSyncPolicy() const { return 0; }
    virtual void setMasterPlayHead (const PlayHeadInfo* record) { masterPlayHead = record; }

    // This object's master side is about to take the lead.
    virtual void onAboutToBeSyncMaster() {}

    virtual double getSlaveRate() const { return 1.0; }

    // Kept by the managers: which managers hold this slave.
    void onRegisteredWith (ISyncMasterManager* manager) noexcept;
    void onUnregisteredFrom (ISyncMasterManager* manager) noexcept;

    // Removes this slave from every manager holding it; safe to call twice.
    void unregisterFromSyncManagers();

    // The master's record for the present block (audio thread).
    const PlayHeadInfo* masterPlayHead = nullptr;

private:
    // Sequentially consistent: written under the registering manager's lock,
    // read by destruction.
    std::array<std::atomic<ISyncMasterManager*>, kMaxRegistrations> registrations {};
};

} // namespace vqxfrm
