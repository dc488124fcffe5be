#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace vqxfrm
{

class DjPlayerUnit;
class ISyncSlave;
class SyncManager;

// The process-wide list of the decks that exist, for the look-ups that need
// every deck (the masters an instant double may copy from), and beside it
// the list of the engine's sync managers. A deck registers when its
// construction completes and unregisters in its destructor, so the list
// never holds a destroyed deck; a sync manager is added by whoever builds it
// and removed before it goes.
//
// Threads: any thread; the list is guarded by a spin lock (a word taken by
// compare-and-swap), held only for a copy or an append, never on the audio
// thread.
class DjPlayerRepository : public ExistenceConfirmable
{
public:
    static DjPlayerRepository& getInstance();

    void regNewUnit (DjPlayerUnit* unit);
    void unregisterUnit (DjPlayerUnit* unit);

    bool contains (const DjPlayerUnit* unit) const;
    // A copy of the list (allocates).
    std::vector<DjPlayerUnit*> getUnits() const;

    // The process-wide list of sync managers: the engine's own and every
    // nested one (the sampler's). Each is appended once, by whoever builds
    // it, and removed before it is destroyed.
    void regSyncManager (SyncManager* manager);
    void unregisterSyncManager (SyncManager* manager);
    // A copy of the list (allocates).
    std::vector<SyncManager*> getSyncManagers() const;

    // The deck whose master side leads a sync manager that lists `slave`
    // among its slaves (the first found), or null.
    DjPlayerUnit* getSyncMasterUnit (ISyncSlave* slave) const;
    // The decks that may lead now in a manager listing `slave`, other than
    // the deck of `slave` itself, in registration order (allocates).
    std::vector<DjPlayerUnit*> listupMasterQualifiedUnit (ISyncSlave* slave) const;

private:
    DjPlayerRepository() = default;

    class SpinLock
    {
    public:
        explicit SpinLock (std::atomic<std::uint32_t>& w) noexcept;
        ~SpinLock();

    private:
        std::atomic<std::uint32_t>& word;
    };

    // Acquire on take, release on give: the list's writes happen inside.
    mutable std::atomic<std::uint32_t> lockWord { 0 };
    std::vector<DjPlayerUnit*> units;
    std::vector<SyncManager*> syncManagers;
};

} // namespace vqxfrm
