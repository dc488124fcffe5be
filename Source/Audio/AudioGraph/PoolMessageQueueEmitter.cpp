#include "PoolMessageQueueEmitter.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"

#include <algorithm>
#include <mutex>

namespace vqxfrm
{

PoolMessageQueueEmitter::PoolMessageQueueEmitter() : IAudioProcessUnit (BusesProperties())
{
    queues.reserve (kQueueRoom);

    const std::lock_guard<std::mutex> lock (registrationMutex());
    if (! install (this))
        VQX_CHECK_FAILED ("IPoolMsgQRegistrationSystem");
}

PoolMessageQueueEmitter::~PoolMessageQueueEmitter()
{
    const std::lock_guard<std::mutex> lock (registrationMutex());
    {
        const juce::SpinLock::ScopedLockType queueListLock (queueLock);
        for (auto* const queue : queues)
            noteRegistration (*queue, nullptr);
        queues.clear();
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

    if (std::find (queues.begin(), queues.end(), queue) == queues.end())
        queues.push_back (queue);
    noteRegistration (*queue, this);

    queueLock.exit();
}

void PoolMessageQueueEmitter::removeMessageQueue (common::PoolMessageQueue* queue)
{
    const juce::SpinLock::ScopedLockType queueListLock (queueLock);
    queues.erase (std::remove (queues.begin(), queues.end(), queue), queues.end());
}

void PoolMessageQueueEmitter::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // Busy while a queue registers or unregisters: its pools wait one block.
    const juce::SpinLock::ScopedTryLockType queueListLock (queueLock);
    if (! queueListLock.isLocked())
        return;

    for (std::size_t index = 0; index < queues.size();)
    {
        auto* const queue = queues[index];

        // Queues unregister before they go, so this catches only damaged
        // entries; erasing never allocates.
        if (! common::PoolMessageQueue::confirm (queue))
        {
            VQX_CHECK_FAILED ("processBlock");
            queues.erase (queues.begin() + std::ptrdiff_t (index));
            continue;
        }

        queue->tryFlushPool();
        ++index;
    }
}

} // namespace vqxfrm
