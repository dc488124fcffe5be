/*
 * Chooses one tempo master among the registered ones, passes its record to the slaves and tells
 * listeners when the lead changes. Each processBlock starts a broadcast: decideSyncMaster settles
 * requests and the contest, the leader advances, the slaves receive its record, then the other
 * masters advance. listLock is held for all of that, while currentMaster is atomic so that it can
 * be read without the lock. A change found on the audio thread is posted as a task; elsewhere the
 * listeners are called directly, and their list has a lock of its own.
 */
#include "SyncManager.h"

#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"

namespace vqxfrm
{

using synclists::appendLive;
using synclists::removeFrom;
using synclists::visitLive;

//==============================================================================
// Runs notifyMasterChange on the message thread for a decision taken on the
// audio thread.
class SyncManager::notifyMasterChangeTask : public AudioThreadCallbackTask
{
public:
    explicit notifyMasterChangeTask (NotifyTarget* targetIn) noexcept : target (targetIn) {}

    void execute() override
    {
        if (auto* const manager = target->manager.load())
            manager->notifyMasterChange();
    }

private:
    // The task reaches the manager only through this target, whose manager pointer ~SyncManager
    // sets to null, so a task that runs later does nothing.
    RefCountedObjExPtr<NotifyTarget> target;
};

// Calls one listener's onMasterChanged on the message thread, if the listener
// is still registered then.
class SyncManager::onMasterChangedTask : public AudioThreadCallbackTask
{
public:
    onMasterChangedTask (NotifyTarget* targetIn, ISyncManagerListener* listenerIn) noexcept
        : target (targetIn), listener (listenerIn)
    {
    }

    void execute() override
    {
        if (auto* const manager = target->manager.load())
            manager->deliverMasterChanged (listener);
    }

private:
    RefCountedObjExPtr<NotifyTarget> target;
    // A bare pointer that may be stale by the time the task runs; deliverMasterChanged looks it up
    // in the list before using it.
    ISyncManagerListener* listener;
};

//==============================================================================
SyncManager::SyncManager (AudioThreadCallbacker* callbackerIn)
    : IAudioProcessUnit (BusesProperties()), notifyTarget (new NotifyTarget (this))
{
    masters.reserve (kMasterRoom);
    slaves.reserve (kSlaveRoom);
    listeners.reserve (kListenerRoom);

    if (ExistenceConfirmable::confirm (callbackerIn))
        callbacker = callbackerIn;
    else
        VQX_CHECK_FAILED ("SyncManager");
}

SyncManager::~SyncManager()
{
    // Cleared before anything else, so that a task still waiting in the queue finds no manager to
    // call.
    if (auto* const target = notifyTarget.get())
        target->manager.store (nullptr);

    forgetRegistrations();
}

void SyncManager::forgetRegistrations()
{
    const juce::SpinLock::ScopedLockType lock (listLock);

    // The parties are called with listLock held, so they must not answer by unregistering from
    // this manager. Dead entries are passed over and vanish with the clear below.
    for (const auto& master : masters)
        if (master.isLive())
            master->forgetSyncMasterManager (this);

    for (const auto& slave : slaves)
        if (slave.isLive())
            slave->onUnregisteredFrom (this);

    masters.clear();
    slaves.clear();
    currentMaster.store (nullptr);
}

//==============================================================================
void SyncManager::addSyncMaster (ISyncMaster* master)
{
    if (appendLive (masters, master, listLock, __FILE__, "addSyncMaster"))
        master->setSyncMasterManager (this);
}

void SyncManager::addSyncSlave (ISyncSlave* slave)
{
    if (appendLive (slaves, slave, listLock, __FILE__, "addSyncSlave"))
        slave->onRegisteredWith (this);
}

void SyncManager::unregisterSyncMaster (ISyncMaster* master)
{
    const juce::SpinLock::ScopedLockType lock (listLock);
    removeFrom (masters, master);

    // Clears the lead only if the departing master holds it. The exchange is atomic, so another
    // leader stored in the meantime is left alone.
    ISyncMaster* expected = master;
    currentMaster.compare_exchange_strong (expected, nullptr);
}

void SyncManager::unregisterSyncSlave (ISyncSlave* slave)
{
    const juce::SpinLock::ScopedLockType lock (listLock);
    removeFrom (slaves, slave);
}

ISyncMaster* SyncManager::getCurrentSyncMaster() const
{
    ISyncMaster* const master = currentMaster.load();
    if (master == nullptr)
        return nullptr;

    if (! ExistenceConfirmable::confirm (master))
    {
        VQX_CHECK_FAILED ("getCurrentSyncMaster");
        return nullptr;
    }

    return master;
}

bool SyncManager::hasSyncSlave (const ISyncSlave* slave) const
{
    const juce::SpinLock::ScopedLockType lock (listLock);
    return std::find (slaves.begin(), slaves.end(), slave) != slaves.end();
}

bool SyncManager::isCurrentSyncMaster (const ISyncMaster* master) const
{
    return master == currentMaster.load();
}

//==============================================================================
void SyncManager::prepareToPlay (double sampleRate, int)
{
    if (sampleRate > 0.0)
        UnitOfTime::setDefaultSampleRate (sampleRate);
}

void SyncManager::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Set before the broadcast, because reportMasterChange asks isAudioThread whether to post the
    // news or call the listeners at once.
    SystemThreadIdentifier::setAudioThreadId();

    // A master advances its record by the block just rendered; the first
    // block advances by 0.
    broadcastSyncMasterPlayHead (lastBlockSamples);
    // Blocks of 512, 256 and 512 samples make the three broadcasts advance by 0, 512 and 256.
    lastBlockSamples = buffer.getNumSamples();
}

//==============================================================================
int SyncManager::scoreOf (ISyncMaster& master)
{
    const bool restricted = master.isRestricted();
    const bool isCurrent = &master == currentMaster.load();
    const int local = isLocalManager();

    // A nomination outranks the ordinary sum even while the master cannot lead yet. It is used up
    // here once the sub-priority is 0 or more, so scoring changes state and a second call may give
    // another result.
    if (master.nominated)
    {
        if (master.getSubPriorityAsSyncMaster (local, isCurrent, true, restricted) >= 0)
            master.nominated = false;
        return kNominatedScore;
    }

    const int sub = master.getSubPriorityAsSyncMaster (local, isCurrent, false, restricted);
    // A negative sub-priority means no candidacy rather than a small deduction: with priority 20,
    // a sub-priority of 3 gives 23, but -1 gives 0, not 19, and 0 never wins.
    if (sub < 0 || master.kind == ISyncMaster::kNominationExclusive)
        return 0;

    return master.getPriorityAsSyncMaster() + sub;
}

// The caller holds listLock. False means that the lead was kept or restored, and the broadcast
// then reports nothing.
bool SyncManager::decideSyncMaster()
{
    // Remembered because onAnyoneNominatedAsSyncMaster can set currentMaster to null, and the old
    // leader is needed again if the contest finds nobody.
    ISyncMaster* const masterAtStart = currentMaster.load();

    // Requests. A nomination's callback may drop dead masters anywhere in
    // the list, so the walk goes on after the master it has just served.
    for (std::size_t index = 0; index < masters.size();)
    {
        const auto master = masters[index];
        if (! master.isLive())
        {
            VQX_CHECK_FAILED ("decideSyncMaster");
            masters.erase (masters.begin() + std::ptrdiff_t (index));
            continue;
        }

        bool value = false;
        int requestKind = ISyncMaster::kNominationOrdinary;
        if (master->takeNominationRequest (value, requestKind))
        {
            // A nomination that is refused, or repeated while still pending, is dropped without
            // the callback. A withdrawal always goes through, even for a master that was not
            // nominated.
            bool taken = true;
            if (value)
            {
                if (! master->acceptsNomination() || master->nominated)
                    taken = false;
                else
                    master->nominated = true;
            }
            else
            {
                master->nominated = false;
            }

            if (taken)
                master->onNominatedAsSyncMaster (value, requestKind);
        }

        // The position is searched again instead of counted on. If the master was at index 2 and
        // the callback dropped one entry before it, it is now at 1 and the walk resumes at 2; the
        // old index plus one would skip a master.
        const auto served = std::find (masters.begin(), masters.end(), master);
        index = served == masters.end() ? index : std::size_t (served - masters.begin()) + 1;
    }

    // Hold: a live current master keeps the lead without a contest while it
    // can lead and nobody shut it out.
    if (! recontestsEveryBlock())
    {
        ISyncMaster* const master = currentMaster.load();
        if (master != nullptr && ExistenceConfirmable::confirm (master))
        {
            const bool restricted = master->isRestricted();
            const int local = isLocalManager();

            if (master->nominated)
            {
                if (master->getSubPriorityAsSyncMaster (local, true, true, restricted) >= 0)
                    master->nominated = false;
                // Leaving here skips the contest, and with it the reset of kind, so a shut-out
                // given to other masters lasts until a contest is held.
                return false;
            }

            const int sub = master->getSubPriorityAsSyncMaster (local, true, false, restricted);
            if (sub >= 0 && master->kind != ISyncMaster::kNominationExclusive
                && master->getPriorityAsSyncMaster() + sub > 0)
                return false;
        }
    }

    // Contest: the strictly highest score wins; ties keep the earlier master.
    int best = 0;
    ISyncMaster* winner = nullptr;
    // Scores of 5, 8 and 8 make the second master the winner, since the third is not greater than
    // best. Resetting kind after scoring ends the shut-out with this pass.
    visitLive (masters, __FILE__, "decideSyncMaster", [&] (ISyncMaster& master) {
        const int score = scoreOf (master);
        if (score > best)
        {
            best = score;
            winner = &master;
        }
        master.kind = ISyncMaster::kNominationOrdinary;
        return true;
    });

    // No candidate: whoever led when the decision began leads on.
    if (best == 0)
    {
        // Also gives the lead back to a master that lost it to an exclusive request earlier in
        // this decision. A dead one is replaced by null.
        currentMaster.store (ExistenceConfirmable::confirm (masterAtStart) ? masterAtStart : nullptr);
        return false;
    }

    if (ISyncMaster* const master = currentMaster.load(); master != nullptr)
    {
        if (! ExistenceConfirmable::confirm (master))
        {
            VQX_CHECK_FAILED ("decideSyncMaster");
            currentMaster.store (nullptr);
        }
        else if (scoreOf (*master) == best)
        {
            return false; // a tie keeps the current master
        }
    }

    if (winner != currentMaster.load())
    {
        // The winner's own slave side is told before currentMaster changes, so during its callback
        // the manager still names the previous leader. Returning false ends the walk at the first
        // match.
        visitLive (slaves, __FILE__, "decideSyncMaster", [&] (ISyncSlave& slave) {
            if (! winner->isSameAsSlave (&slave))
                return true;
            slave.onAboutToBeSyncMaster();
            return false;
        });
        currentMaster.store (winner);
    }

    // Losing nominations do not carry over to the next block. The winner is spared: if it was
    // nominated but cannot lead yet, its nomination stays pending.
    for (const auto& master : masters)
        if (master.get() != winner && master.isLive())
            master->nominated = false;

    return true;
}

// Takes no lock although visitLive needs one, so the caller must hold listLock, as
// decideSyncMaster's callers do.
void SyncManager::onAnyoneNominatedAsSyncMaster (ISyncMaster* who, bool nominated, bool exclusive)
{
    if (nominated)
    {
        // Everyone else is shut out of the next contest unless nominated.
        visitLive (masters, __FILE__, "onAnyoneNominatedAsSyncMaster", [&] (ISyncMaster& master) {
            if (&master != who)
            {
                master.nominated = false;
                master.kind = ISyncMaster::kNominationExclusive;
            }
            return true;
        });

        // With no leader stored, no master is scored as the current one in the contest that
        // follows, and the rule that a tie keeps the leader has nobody to protect.
        if (exclusive)
            currentMaster.store (nullptr);
        return;
    }

    if (exclusive && who == currentMaster.load())
        currentMaster.store (nullptr);
}

//==============================================================================
void SyncManager::broadcastSyncMasterPlayHead (int numSamples)
{
    bool changed = false;
    {
        // Spans decision and delivery, so a party unregistering on another thread waits until the
        // broadcast has finished calling the lists. Callbacks made in here must not add to or
        // remove from them through this manager.
        const juce::SpinLock::ScopedLockType lock (listLock);
        changed = decideSyncMaster();

        ISyncMaster* const master = currentMaster.load();
        const PlayHeadInfo* record = nullptr;
        if (master != nullptr)
        {
            record = master->getPlayingPos (numSamples);
            if (record != nullptr && ! ExistenceConfirmable::confirm (record))
            {
                VQX_CHECK_FAILED ("broadcastSyncMasterPlayHead");
                record = nullptr;
            }
        }

        // The master's own follower side receives null: it leads.
        visitLive (slaves, __FILE__, "broadcastSyncMasterPlayHead", [&] (ISyncSlave& slave) {
            slave.setMasterPlayHead (master != nullptr && master->isSameAsSlave (&slave) ? nullptr : record);
            return true;
        });

        // Runs after the slaves are served, so a master that also follows has this block's record
        // before it advances.
        visitLive (masters, __FILE__, "broadcastSyncMasterPlayHead", [&] (ISyncMaster& other) {
            if (&other != master)
                other.getPlayingPos (numSamples);
            return true;
        });
    }

    // Outside the lock: off the audio thread the listeners are called here.
    if (changed)
        reportMasterChange();
}

void SyncManager::reportMasterChange()
{
    if (callbacker == nullptr)
        return;

    if (! SystemThreadIdentifier::isAudioThread())
    {
        notifyMasterChange();
        return;
    }

    if (ExistenceConfirmable::confirm (callbacker))
        callbacker->post<notifyMasterChangeTask> (notifyTarget.get());
}

//==============================================================================
void SyncManager::addListener (ISyncManagerListener* listener)
{
    appendLive (listeners, listener, listenerLock, __FILE__, "addListener");
}

void SyncManager::removeListener (ISyncManagerListener* listener)
{
    const juce::SpinLock::ScopedLockType lock (listenerLock);
    removeFrom (listeners, listener);
}

void SyncManager::notifyMasterChange()
{
    if (callbacker == nullptr)
        return;

    if (! ExistenceConfirmable::confirm (callbacker))
    {
        VQX_CHECK_FAILED ("notifyMasterChange");
        return;
    }

    if (SystemThreadIdentifier::isAudioThread())
    {
        const juce::SpinLock::ScopedLockType lock (listenerLock);
        // One task per listener, so each is looked up again when its own task runs. The lock keeps
        // the message thread from changing the list during the walk.
        for (const auto& listener : listeners)
            callbacker->post<onMasterChangedTask> (notifyTarget.get(), listener.get());
        return;
    }

    // Message thread: the only thread that changes the list, so it is read
    // here without the lock. A listener may remove itself in its call.
    for (std::size_t index = 0; index < listeners.size();)
    {
        const auto listener = listeners[index];
        if (! listener.isLive())
        {
            VQX_CHECK_FAILED ("notifyMasterChange");
            removeListener (listener);
            continue;
        }

        listener->onMasterChanged (this);

        // Moves on only if the entry is still in place. With A, B and C, if A removes itself in
        // its call, B slides to index 0 and is called next.
        if (index < listeners.size() && listeners[index] == listener)
            ++index;
    }
}

void SyncManager::deliverMasterChanged (ISyncManagerListener* listener)
{
    // Searched by address before any use, since the listener may have been removed after the task
    // was posted.
    const auto found = std::find (listeners.begin(), listeners.end(), listener);
    if (found == listeners.end())
        return;

    if (! found->isLive())
    {
        VQX_CHECK_FAILED ("notifyMasterChange");
        removeListener (listener);
        return;
    }

    listener->onMasterChanged (this);
}

} // namespace vqxfrm
