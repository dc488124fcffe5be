#include "CommonMessageQueue.h"

#include <mutex>

namespace common
{

CommonMessageQueue::CommonMessageQueue() { pthread_cond_init (&eventCondition, nullptr); }

CommonMessageQueue::~CommonMessageQueue()
{
    {
        const std::lock_guard<vqxfrm::PriorityInheritanceMutex> lock (listLock);
        messages.deleteAll();
    }
    pthread_cond_destroy (&eventCondition);
}

void CommonMessageQueue::push (Message* message)
{
    if (message == nullptr)
        return;

    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> lock (listLock);
    messages.pushBack (message);

    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> eventLock (eventMutex);
    signalEventLocked();
}

Message* CommonMessageQueue::pop()
{
    for (;;)
    {
        {
            const std::lock_guard<vqxfrm::PriorityInheritanceMutex> lock (listLock);
            if (auto* message = messages.popFront())
                return message;
        }

        // Not holding the list lock here: pushers take it before the event's
        // mutex. A push between the check above and this wait has set the
        // flag, so the wait returns at once.
        const std::lock_guard<vqxfrm::PriorityInheritanceMutex> eventLock (eventMutex);
        while (! eventSignalled)
            pthread_cond_wait (&eventCondition, eventMutex.nativeHandle());
        if (! eventStaysSignalled)
            eventSignalled = false;
    }
}

bool CommonMessageQueue::tryAppendAll (MessageList& pending) noexcept
{
    if (pending.isEmpty() || ! listLock.try_lock())
        return false;

    // Moving the messages without being able to wake the consumer could
    // leave it asleep beside them, so both locks or nothing.
    if (! eventMutex.try_lock())
    {
        listLock.unlock();
        return false;
    }

    messages.append (pending);
    signalEventLocked();

    eventMutex.unlock();
    listLock.unlock();
    return true;
}

void CommonMessageQueue::appendAll (MessageList& pending) noexcept
{
    if (pending.isEmpty())
        return;

    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> lock (listLock);
    messages.append (pending);

    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> eventLock (eventMutex);
    signalEventLocked();
}

void CommonMessageQueue::signalEventLocked() noexcept
{
    if (! eventSignalled)
    {
        eventSignalled = true;
        pthread_cond_broadcast (&eventCondition);
    }
}

} // namespace common
