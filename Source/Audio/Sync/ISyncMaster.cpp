/*
 * Ties sync masters and slaves to the managers that hold them and undoes the tie when one of them
 * goes. A master keeps one manager, a slave up to four, in atomics that are emptied before the
 * manager is told of the departure. A stored manager is confirmed to exist before it is called.
 * Nominations take two steps: requestNomination leaves a request for takeNominationRequest to
 * collect, and onNominatedAsSyncMaster reports a nomination to the manager.
 */
#include "ISyncMaster.h"

#include "Source/Common/Tools/CheckMessage.h"

namespace vqxfrm
{

//==============================================================================
ISyncMaster::~ISyncMaster()
{
    unregisterFromSyncManager();
}

bool ISyncMaster::isCurrentSyncMaster() const
{
    ISyncMasterManager* const manager = syncMasterManager.load();
    if (manager == nullptr)
        return false;

    if (! ExistenceConfirmable::confirm (manager))
    {
        VQX_CHECK_FAILED ("isCurrentSyncMaster");
        return false;
    }

    return manager->isCurrentSyncMaster (this);
}

// Replaces a manager already stored without unregistering from it, so a move to another manager
// needs unregisterFromSyncManager first.
void ISyncMaster::setSyncMasterManager (ISyncMasterManager* manager)
{
    if (! ExistenceConfirmable::confirm (manager))
    {
        VQX_CHECK_FAILED ("setSyncMasterManager");
        return;
    }

    syncMasterManager.store (manager);
}

void ISyncMaster::forgetSyncMasterManager (ISyncMasterManager* manager) noexcept
{
    // The exchange succeeds only on a match, so a master that has since been given another manager
    // keeps it.
    syncMasterManager.compare_exchange_strong (manager, nullptr);
}

void ISyncMaster::onNominatedAsSyncMaster (bool value, int nominationKindIn)
{
    ISyncMasterManager* const manager = syncMasterManager.load();
    if (manager == nullptr)
        return;

    if (! ExistenceConfirmable::confirm (manager))
    {
        VQX_CHECK_FAILED ("onNominatedAsSyncMaster");
        return;
    }

    // Stored before the call, so isRestricted already answers for the new kind while the manager
    // handles the nomination.
    kind = nominationKindIn;
    manager->onAnyoneNominatedAsSyncMaster (this, value, nominationKindIn == kNominationExclusive);
}

// Room for one request: a second one made before the first is taken overwrites it.
void ISyncMaster::requestNomination (bool value, int nominationKindIn) noexcept
{
    nominationValue.store (value, std::memory_order_relaxed);
    nominationKind.store (nominationKindIn, std::memory_order_relaxed);
    nominationRequested.store (true, std::memory_order_release);
}

bool ISyncMaster::takeNominationRequest (bool& value, int& nominationKindOut) noexcept
{
    if (! nominationRequested.exchange (false, std::memory_order_acquire))
        return false;

    value = nominationValue.load (std::memory_order_relaxed);
    nominationKindOut = nominationKind.load (std::memory_order_relaxed);
    return true;
}

bool ISyncMaster::isRestricted() const noexcept
{
    bool restricted = kind == kNominationRestricted;

    if (gate.get() != nullptr)
    {
        // Our own count keeps the gate while it is asked; a gate that went
        // between the two reads counts as a "no".
        RefCountedObjExPtr<Gate, EngineObjectDeleter> held;
        held.takeFrom (gate);
        restricted = restricted || held.get() == nullptr || ! held->allowsLead();
    }

    return restricted;
}

void ISyncMaster::unregisterFromSyncManager()
{
    // Emptied first, so a second call, such as the one from the base destructor, finds null and
    // does nothing.
    ISyncMasterManager* const manager = syncMasterManager.exchange (nullptr);
    if (manager != nullptr && ExistenceConfirmable::confirm (manager))
        manager->unregisterSyncMaster (this);
}

//==============================================================================
ISyncSlave::~ISyncSlave()
{
    unregisterFromSyncManagers();
}

void ISyncSlave::onRegisteredWith (ISyncMasterManager* manager) noexcept
{
    // Registering again with the same manager must not use up a second slot.
    for (auto& slot : registrations)
        if (slot.load() == manager)
            return;

    for (auto& slot : registrations)
    {
        // Set anew for each slot, because a failed exchange overwrites it with the manager found
        // there.
        ISyncMasterManager* expected = nullptr;
        if (slot.compare_exchange_strong (expected, manager))
            return;
    }

    // More managers than slots: this one is not told when the slave goes.
    VQX_CHECK_FAILED ("onRegisteredWith");
}

void ISyncSlave::onUnregisteredFrom (ISyncMasterManager* manager) noexcept
{
    for (auto& slot : registrations)
    {
        ISyncMasterManager* expected = manager;
        slot.compare_exchange_strong (expected, nullptr);
    }
}

void ISyncSlave::unregisterFromSyncManagers()
{
    for (auto& slot : registrations)
    {
        ISyncMasterManager* const manager = slot.exchange (nullptr);
        if (manager != nullptr && ExistenceConfirmable::confirm (manager))
            manager->unregisterSyncSlave (this);
    }
}

} // namespace vqxfrm
