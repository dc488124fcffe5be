/*
 * Keeps a fixed array of registered queues and flushes their pools from the audio callback.
 * Adding, removing and the flush pass share the array, its count and the two fields that let an
 * idle block skip the pass, all under queueLock. Construction and destruction also hold the
 * registration mutex while they install or retire the emitter.
 */
#include "PoolMessageQueueEmitter.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"

#include <algorithm>
#include <mutex>

namespace vqxfrm
{

PoolMessageQueueEmitter::PoolMessageQueueEmitter() : IAudioProcessUnit (BusesProperties())
{
    const std::lock_guard<std::mutex> lock (registrationMutex());
    if (! install (this))
        VQX_CHECK_FAILED ("IPoolMsgQRegistrationSystem");
}

PoolMessageQueueEmitter::~PoolMessageQueueEmitter()
{
    const std::lock_guard<std::mutex> lock (registrationMutex());
    {
        // The registration mutex is taken first and queueLock inside it; the inner scope frees the
        // spin lock before retire runs.
        const juce::SpinLock::ScopedLockType queueListLock (queueLock);
        for (int index = 0; index < numQueues; ++index)
            noteRegistration (*queues[(std::size_t) index], nullptr);
        numQueues = 0;
    }
    retire (this);
    killLivenessWord();
}

void PoolMessageQueueEmitter::addMessageQueue (common::PoolMessageQueue* queue)
{
    if (! common::PoolMessageQueue::confirm (queue))
    {
        VQX_CHECK_FAILED ("addMessageQueue");
        return;
    }

    // The audio thread never waits: with the list busy the queue stays
    // unregistered and its owner flushes it.
    if (SystemThreadIdentifier::isAudioThread())
    {
        if (! queueLock.tryEnter())
        {
            VQX_CHECK_FAILED ("addMessageQueue");
            return;
        }
    }
    else
    {
        queueLock.enter();
    }

    if (findQueue (queue) == nullptr)
    {
        if (numQueues >= kQueueRoom)
        {
            // The lock was taken by hand, through enter or tryEnter, so this early return must
            // release it by hand.
            queueLock.exit();
            VQX_CHECK_FAILED ("addMessageQueue");
            return;
        }
        queues[(std::size_t) numQueues++] = queue;
    }
    noteRegistration (*queue, this);
    // Forces the next pass even if the append count has not moved, since this queue may hold
    // messages pooled before it was registered.
    poolsLeftEmpty = false;

    queueLock.exit();
}

void PoolMessageQueueEmitter::removeMessageQueue (common::PoolMessageQueue* queue)
{
    const juce::SpinLock::ScopedLockType queueListLock (queueLock);
    if (auto* const entry = findQueue (queue))
        eraseQueueAt (int (entry - queues.data()));
}

common::PoolMessageQueue** PoolMessageQueueEmitter::findQueue (common::PoolMessageQueue* queue) noexcept
{
    auto* const end = queues.data() + numQueues;
    auto* const entry = std::find (queues.data(), end, queue);
    return entry != end ? entry : nullptr;
}

void PoolMessageQueueEmitter::eraseQueueAt (int index) noexcept
{
    // Closes the gap and keeps the order: with 5 queues and index 1, entries 2 to 4 move to 1 to
    // 3, slot 4 becomes null and the count 4.
    std::copy (queues.begin() + index + 1, queues.begin() + numQueues, queues.begin() + index);
    queues[(std::size_t) --numQueues] = nullptr;
}

void PoolMessageQueueEmitter::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // Busy while a queue registers or unregisters: its pools wait one block.
    const juce::SpinLock::ScopedTryLockType queueListLock (queueLock);
    if (! queueListLock.isLocked())
        return;

    // Nothing pooled anywhere since a pass that left every pool empty.
    const std::uint64_t appends = common::PoolMessageQueue::countPoolAppends();
    if (poolsLeftEmpty && appends == poolAppendsSeen)
        return;

    bool allEmpty = true;
    // No increment here: erasing shifts the next entry into index, which must then be looked at
    // again.
    for (int index = 0; index < numQueues;)
    {
        auto* const queue = queues[(std::size_t) index];

        // Queues unregister before they go, so this catches only damaged
        // entries.
        if (! common::PoolMessageQueue::confirm (queue))
        {
            VQX_CHECK_FAILED ("processBlock");
            eraseQueueAt (index);
            continue;
        }

        queue->tryFlushPool();
        // A pool still holding messages keeps this false, so the next block tries again.
        allEmpty = allEmpty && queue->getPoolSize() == 0;
        ++index;
    }
    poolsLeftEmpty = allEmpty;
    // The count read before the pass is stored, so a message pooled meanwhile makes the next
    // comparison differ and that block flushes again.
    poolAppendsSeen = appends;
}

} // namespace vqxfrm
