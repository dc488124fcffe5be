/*
 * Wraps a pthread mutex whose kind and protocol are settled in the constructor.
 */
#include "PriorityInheritanceMutex.h"

namespace vqxfrm
{

PriorityInheritanceMutex::PriorityInheritanceMutex (Kind kind) noexcept
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init (&attributes);
    pthread_mutexattr_settype (&attributes, kind == Kind::recursive ? PTHREAD_MUTEX_RECURSIVE
                                                                    : PTHREAD_MUTEX_NORMAL);

    // A system without priority-inheritance futexes refuses the protocol;
    // the mutex then stays an ordinary one rather than failing to exist.
    if (pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_INHERIT) != 0)
        pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_NONE);

    // Initialisation can fail even after the protocol was accepted; the second attempt gives up
    // inheritance but keeps the kind set above.
    if (pthread_mutex_init (&mutex, &attributes) != 0)
    {
        pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_NONE);
        pthread_mutex_init (&mutex, &attributes);
    }

    // The initialised mutex no longer depends on the attributes.
    pthread_mutexattr_destroy (&attributes);
}

// No thread may still hold the mutex here: POSIX leaves destroying a locked one undefined.
PriorityInheritanceMutex::~PriorityInheritanceMutex() { pthread_mutex_destroy (&mutex); }

void PriorityInheritanceMutex::lock() noexcept { pthread_mutex_lock (&mutex); }

// Each non-zero result, such as EBUSY, becomes false, and the caller must then not unlock.
bool PriorityInheritanceMutex::try_lock() noexcept { return pthread_mutex_trylock (&mutex) == 0; }

void PriorityInheritanceMutex::unlock() noexcept { pthread_mutex_unlock (&mutex); }

} // namespace vqxfrm
