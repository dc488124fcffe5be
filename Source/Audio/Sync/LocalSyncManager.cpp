/*
 * Lets a whole sync domain act as one master and one slave of an outer manager while its own
 * masters compete inside. When another master leads outside, the outer record arrives through
 * setMasterPlayHead before getPlayingPos runs the local broadcast; when the domain leads,
 * getPlayingPos comes first. That broadcast picks the local master, hands the outer record to
 * followers, advances the masters and serves the slaves. Answers given outwards are read from the
 * local master at the time of the call.
 */
#include "LocalSyncManager.h"

#include "Source/Common/Tools/SystemThreadIdentifier.h"

namespace vqxfrm
{

using synclists::appendLive;
using synclists::removeFrom;
using synclists::visitLive;

namespace
{
// The follower lists are read from any thread by enableSync and
// isSyncEnabled. Other threads take the list lock; the audio thread, the
// lists' only mutator while audio runs, reads them without it (it may
// already hold it, inside the local broadcast).
class FollowerAccess
{
public:
    // The choice is stored in held, so the destructor releases the lock exactly when the
    // constructor took it. juce::SpinLock is not recursive: entering it again inside the local
    // broadcast would spin for ever.
    explicit FollowerAccess (const juce::SpinLock& lockIn) noexcept
        : lock (lockIn), held (! SystemThreadIdentifier::isAudioThread())
    {
        if (held)
            lock.enter();
    }

    ~FollowerAccess()
    {
        if (held)
            lock.exit();
    }

    FollowerAccess (const FollowerAccess&) = delete;
    FollowerAccess& operator= (const FollowerAccess&) = delete;

private:
    const juce::SpinLock& lock;
    const bool held;
};
} // namespace

LocalSyncManager::LocalSyncManager (AudioThreadCallbacker* callbackerIn) : SyncManager (callbackerIn)
{
    followers.reserve (kSlaveRoom);
    aboutToBeTargets.reserve (kSlaveRoom);
}

LocalSyncManager::~LocalSyncManager()
{
    // Leave the outer manager before anything of this object goes.
    unregisterFromSyncManager();
    unregisterFromSyncManagers();

    const juce::SpinLock::ScopedLockType lock (listLock);
    for (auto* const list : { &followers, &aboutToBeTargets })
    {
        // These calls run with listLock held, so onUnregisteredFrom must not come back to
        // unregisterSyncSlave, which takes the same lock. A party in both lists is told twice.
        for (const auto& slave : *list)
            if (slave.isLive())
                slave->onUnregisteredFrom (this);
        list->clear();
    }
}

void LocalSyncManager::addFollower (ISyncSlave* follower)
{
    // appendLive has released listLock by now. It also answers true for an entry already present,
    // so a second add leaves one entry but calls onRegisteredWith again.
    if (appendLive (followers, follower, listLock, __FILE__, "addFollower"))
        follower->onRegisteredWith (this);
}

void LocalSyncManager::addAboutToBeTarget (ISyncSlave* target)
{
    if (appendLive (aboutToBeTargets, target, listLock, __FILE__, "addAboutToBeTarget"))
        target->onRegisteredWith (this);
}

void LocalSyncManager::unregisterSyncSlave (ISyncSlave* slave)
{
    // A slave may stand in several lists, so all three are searched under one hold. Calling the
    // base version from here would take listLock twice and hang.
    const juce::SpinLock::ScopedLockType lock (listLock);
    removeFrom (slaves, slave);
    removeFrom (followers, slave);
    removeFrom (aboutToBeTargets, slave);
}

//==============================================================================
ISyncMaster* LocalSyncManager::liveLocalMaster (const char* method) const
{
    // Read once, so that the checks and the result concern the same master. A dead one stays
    // stored until the next decideSyncMaster replaces or clears it.
    ISyncMaster* const master = currentMaster.load();
    if (master == nullptr)
        return nullptr;

    if (! ExistenceConfirmable::confirm (master))
    {
        CheckMessage::report (__FILE__, method);
        return nullptr;
    }

    return master;
}

const PlayHeadInfo* LocalSyncManager::getPlayHead() const
{
    ISyncMaster* const master = liveLocalMaster ("getPlayHead");
    return master != nullptr ? master->getPlayHead() : nullptr;
}

PlayHeadInfo* LocalSyncManager::getOwnPlayHead()
{
    // The domain has no record of its own: it publishes its master's.
    return const_cast<PlayHeadInfo*> (getPlayHead());
}

const PlayHeadInfo* LocalSyncManager::getPlayingPos (int numSamples)
{
    // Must come first: it may change the leader and advances it by numSamples, and only then does
    // getPlayHead give this block's record.
    broadcastSyncMasterPlayHead (numSamples);
    return getPlayHead();
}

bool LocalSyncManager::isSameAsSlave (const ISyncSlave* slave) const
{
    return slave == static_cast<const ISyncSlave*> (this);
}

int LocalSyncManager::getSubPriorityAsSyncMaster (int isLocal, bool isCurrentMaster, bool nominated, bool restricted)
{
    ISyncMaster* const master = liveLocalMaster ("getSubPriorityAsSyncMaster");
    // The outer scoreOf turns -1 into a score of 0, so a domain without a live local master cannot
    // win unless it is nominated.
    return master != nullptr ? master->getSubPriorityAsSyncMaster (isLocal, isCurrentMaster, nominated, restricted)
                             : -1;
}

//==============================================================================
void LocalSyncManager::enableSync (bool enable)
{
    const FollowerAccess access (listLock);
    visitLive (followers, __FILE__, "enableSync", [&] (ISyncSlave& follower) {
        follower.enableSync (enable);
        return true;
    });
}

bool LocalSyncManager::isSyncEnabled() const
{
    const FollowerAccess access (listLock);
    if (followers.empty())
        return false;

    // The leader's own follower side answers for the domain. If there is no such follower, or it
    // is dead, the first follower answers instead.
    if (ISyncMaster* const master = currentMaster.load(); ExistenceConfirmable::confirm (master))
    {
        for (const auto& follower : followers)
        {
            if (! master->isSameAsSlave (follower))
                continue;

            if (! follower.isLive())
            {
                VQX_CHECK_FAILED ("isSyncEnabled");
                break;
            }
            return follower->isSyncEnabled();
        }
    }

    const auto& first = followers.front();
    if (! first.isLive())
    {
        VQX_CHECK_FAILED ("isSyncEnabled");
        return false;
    }
    return first->isSyncEnabled();
}

void LocalSyncManager::onAboutToBeSyncMaster()
{
    // The outer manager calls this while holding its own listLock, which is a different object,
    // and before its broadcast reaches getPlayingPos, so this lock can be taken here.
    const juce::SpinLock::ScopedLockType lock (listLock);
    for (const auto& target : aboutToBeTargets)
    {
        if (! target.isLive())
        {
            VQX_CHECK_FAILED ("onAboutToBeSyncMaster");
            continue;
        }
        target->onAboutToBeSyncMaster();
    }
}

//==============================================================================
void LocalSyncManager::broadcastSyncMasterPlayHead (int numSamples)
{
    bool changed = false;
    {
        const juce::SpinLock::ScopedLockType lock (listLock);
        changed = decideSyncMaster();

        ISyncMaster* const master = liveLocalMaster ("broadcastSyncMasterPlayHead");
        const PlayHeadInfo* const upstreamRecord = masterPlayHead;

        // The local master's own follower side takes the outer record first,
        // so that it locks to it before it advances; only then are the local
        // slaves served.
        bool serveSlaves = false;
        if (master != nullptr && ! followers.empty())
        {
            // Stops at the first follower that is the leader's own slave side. With followers F1
            // and F2, where F2 belongs to the leader, only F2 gets upstreamRecord and F1 keeps
            // what it had. If F2 is dead it is erased, serveSlaves stays false, and F1 gets the
            // record in the walk below.
            for (std::size_t index = 0; index < followers.size(); ++index)
            {
                const auto follower = followers[index];
                if (! master->isSameAsSlave (follower))
                    continue;

                if (follower.isLive())
                {
                    follower->setMasterPlayHead (upstreamRecord);
                    serveSlaves = true;
                }
                else
                {
                    VQX_CHECK_FAILED ("broadcastSyncMasterPlayHead");
                    followers.erase (followers.begin() + std::ptrdiff_t (index));
                }
                break;
            }
        }

        if (! serveSlaves)
            visitLive (followers, __FILE__, "broadcastSyncMasterPlayHead", [&] (ISyncSlave& follower) {
                follower.setMasterPlayHead (upstreamRecord);
                return true;
            });

        const PlayHeadInfo* record = nullptr;
        if (master != nullptr)
        {
            master->getPlayingPos (numSamples);
            record = master->getPlayHead();
            if (record != nullptr && ! ExistenceConfirmable::confirm (record))
            {
                VQX_CHECK_FAILED ("broadcastSyncMasterPlayHead");
                record = nullptr;
            }
        }

        // Unserved slaves keep the record they last received.
        if (serveSlaves)
            visitLive (slaves, __FILE__, "broadcastSyncMasterPlayHead", [&] (ISyncSlave& slave) {
                // Skipping the leader's own slave side keeps the outer record it was just given
                // from being replaced by its own.
                if (! master->isSameAsSlave (&slave))
                    slave.setMasterPlayHead (record);
                return true;
            });

        visitLive (masters, __FILE__, "broadcastSyncMasterPlayHead", [&] (ISyncMaster& other) {
            if (&other != master)
                other.getPlayingPos (numSamples);
            return true;
        });
    }

    // Reported after listLock is released, because off the audio thread the listeners run inside
    // this call and may use methods that take the lock.
    if (changed)
        reportMasterChange();
}

} // namespace vqxfrm
