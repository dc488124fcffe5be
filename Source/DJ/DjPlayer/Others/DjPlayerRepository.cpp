/*
 * Keeps two process-wide lists of pointers, decks and sync managers, behind one spin lock, and
 * answers which deck leads or could lead a given slave. Registering, removing and copying touch
 * one list each, while the two look-ups walk the managers first and the decks inside that loop,
 * with both lists held fixed for the whole search. The lock is not recursive: nothing a look-up
 * calls on a manager or a deck may call back into the repository, or the thread would wait for
 * itself. The lists own nothing.
 */
#include "DjPlayerRepository.h"

#include "Source/Audio/Sync/SyncManager.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"

#include <algorithm>
#include <thread>

namespace vqxfrm
{

DjPlayerRepository::SpinLock::SpinLock (std::atomic<std::uint32_t>& w) noexcept : word (w)
{
    std::uint32_t expected = 0;
    while (! word.compare_exchange_weak (expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
    {
        // A failed exchange writes the value it found into `expected`. Without this reset the next
        // try would compare 1 with 1, succeed, and enter while another thread still holds the
        // lock.
        expected = 0;
        std::this_thread::yield();
    }
}

DjPlayerRepository::SpinLock::~SpinLock()
{
    word.store (0, std::memory_order_release);
}

DjPlayerRepository& DjPlayerRepository::getInstance()
{
    static DjPlayerRepository instance;
    return instance;
}

void DjPlayerRepository::regNewUnit (DjPlayerUnit* unit)
{
    const SpinLock lock (lockWord);
    if (std::find (units.begin(), units.end(), unit) == units.end())
        units.push_back (unit);
}

void DjPlayerRepository::unregisterUnit (DjPlayerUnit* unit)
{
    const SpinLock lock (lockWord);
    units.erase (std::remove (units.begin(), units.end(), unit), units.end());
}

bool DjPlayerRepository::contains (const DjPlayerUnit* unit) const
{
    const SpinLock lock (lockWord);
    return std::find (units.begin(), units.end(), unit) != units.end();
}

std::vector<DjPlayerUnit*> DjPlayerRepository::getUnits() const
{
    // The copy is complete before the lock is given back, so the caller can walk it without the
    // lock. It does not keep the decks alive.
    const SpinLock lock (lockWord);
    return units;
}

void DjPlayerRepository::regSyncManager (SyncManager* manager)
{
    if (! ExistenceConfirmable::confirm (manager))
    {
        VQX_CHECK_FAILED ("regSyncManager");
        return;
    }
    const SpinLock lock (lockWord);
    if (std::find (syncManagers.begin(), syncManagers.end(), manager) == syncManagers.end())
        syncManagers.push_back (manager);
}

void DjPlayerRepository::unregisterSyncManager (SyncManager* manager)
{
    const SpinLock lock (lockWord);
    syncManagers.erase (std::remove (syncManagers.begin(), syncManagers.end(), manager), syncManagers.end());
}

std::vector<SyncManager*> DjPlayerRepository::getSyncManagers() const
{
    const SpinLock lock (lockWord);
    return syncManagers;
}

DjPlayerUnit* DjPlayerRepository::getSyncMasterUnit (ISyncSlave* slave) const
{
    if (! ExistenceConfirmable::confirm (slave))
    {
        VQX_CHECK_FAILED ("getSyncMasterUnit");
        return nullptr;
    }
    const SpinLock lock (lockWord);
    for (auto* manager : syncManagers)
    {
        if (! ExistenceConfirmable::confirm (manager))
        {
            VQX_CHECK_FAILED ("doGetSyncMasterUnit");
            continue;
        }
        ISyncMaster* const master = manager->getCurrentSyncMaster();
        if (master == nullptr || ! manager->hasSyncSlave (slave))
            continue;
        for (auto* unit : units)
        {
            if (! ExistenceConfirmable::confirm (unit))
            {
                VQX_CHECK_FAILED ("doGetSyncMasterUnit");
                continue;
            }
            // The cast runs the deck's conversion operator, so the pointer compared is its master
            // side, not the deck's own address. When a manager is led by something that is no
            // registered deck, nothing matches and the search goes on with the next manager.
            if (static_cast<ISyncMaster*> (*unit) == master)
                return unit;
        }
    }
    return nullptr;
}

std::vector<DjPlayerUnit*> DjPlayerRepository::listupMasterQualifiedUnit (ISyncSlave* slave) const
{
    std::vector<DjPlayerUnit*> qualified;
    if (! ExistenceConfirmable::confirm (slave))
    {
        VQX_CHECK_FAILED ("listupMasterQualifiedUnit");
        return qualified;
    }
    const SpinLock lock (lockWord);
    for (auto* manager : syncManagers)
    {
        if (! ExistenceConfirmable::confirm (manager))
        {
            VQX_CHECK_FAILED ("doListupMasterQualifiedUnit");
            continue;
        }
        if (! manager->hasSyncSlave (slave))
            continue;
        for (auto* unit : units)
        {
            if (! ExistenceConfirmable::confirm (unit))
            {
                VQX_CHECK_FAILED ("doListupMasterQualifiedUnit");
                continue;
            }
            ISyncMaster* const master = static_cast<ISyncMaster*> (*unit);
            if (master == nullptr)
                continue;
            // A negative sub-priority rules a deck out, and 0 already qualifies. The slave's own
            // deck is recognised by its slave side, so a deck is not offered itself as master.
            if (master->getSubPriorityAsSyncMaster (0, master->isCurrentSyncMaster(), false, false) >= 0
                && static_cast<ISyncSlave*> (*unit) != slave)
                qualified.push_back (unit);
        }
    }
    return qualified;
}

} // namespace vqxfrm
