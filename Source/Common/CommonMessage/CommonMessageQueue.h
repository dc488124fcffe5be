#pragma once

#include "Message.h"
#include "Source/Common/Locks/PriorityInheritanceMutex.h"

#include <pthread.h>

namespace common
{

// A blocking first-in first-out queue handing messages from any thread to one
// consumer thread. The list is guarded by a recursive priority-inheritance
// lock; the consumer sleeps on an auto-reset event (a condition variable, its
// priority-inheritance mutex and a signalled flag). The event's mutex is
// always taken after the list lock, never the other way round.
//
// Threads: push from any thread (it may block on the list lock, so never
// from the audio thread); pop from the one consumer thread; destroy when no
// one pushes or pops any more. Messages are linked through themselves, so
// pushing allocates nothing.
class CommonMessageQueue
{
public:
    CommonMessageQueue();

    // Deletes every message still queued.
    virtual ~CommonMessageQueue();

    CommonMessageQueue (const CommonMessageQueue&) = delete;
    CommonMessageQueue& operator= (const CommonMessageQueue&) = delete;

    // Appends `message` (the queue owns it from now on) and wakes the
    // consumer. A null message carries nothing and is not queued.
    void push (Message* message);

    // The oldest message, waiting as long as it takes; never null. The
    // caller owns the message.
    Message* pop();

protected:
    // The list lock, for derived queues that act on their queue under it.
    vqxfrm::PriorityInheritanceMutex& getListLock() noexcept { return listLock; }

    // Moves every message of `pending` to the end of the queue and wakes the
    // consumer, but only if both the list lock and the event's mutex can be
    // taken without waiting; otherwise changes nothing. True when moved.
    // Real-time safe.
    bool tryAppendAll (MessageList& pending) noexcept;

    // The same, waiting for both locks.
    void appendAll (MessageList& pending) noexcept;

private:
    // Sets the event and wakes every waiter; the event's mutex is held.
    void signalEventLocked() noexcept;

    MessageList messages;
    vqxfrm::PriorityInheritanceMutex listLock { vqxfrm::PriorityInheritanceMutex::Kind::recursive };

    vqxfrm::PriorityInheritanceMutex eventMutex;
    pthread_cond_t eventCondition;
    bool eventSignalled = false;     // guarded by eventMutex
    const bool eventStaysSignalled = false; // auto-reset: a wake-up clears it
};

} // namespace common
