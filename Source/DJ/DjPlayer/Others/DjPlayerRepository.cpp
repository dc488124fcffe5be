#include "DjPlayerRepository.h"

#include <algorithm>
#include <thread>

namespace vqxfrm
{

DjPlayerRepository::SpinLock::SpinLock (std::atomic<std::uint32_t>& w) noexcept : word (w)
{
    std::uint32_t expected = 0;
    while (! word.compare_exchange_weak (expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
    {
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
    const SpinLock lock (lockWord);
    return units;
}

void DjPlayerRepository::regSyncManager (SyncManager* manager)
{
    if (manager == nullptr)
        return;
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

} // namespace vqxfrm
