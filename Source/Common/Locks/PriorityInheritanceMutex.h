#pragma once

#include <pthread.h>

namespace vqxfrm
{

// A pthread mutex with priority inheritance: a thread holding it runs at the
// priority of the highest-priority thread waiting for it, so a real-time
// thread that waits on a lower-priority holder is not held up by a third
// thread of middle priority.
//
// Meets the standard Lockable requirements, so std::lock_guard,
// std::unique_lock and std::scoped_lock work with it. The audio thread only
// ever calls try_lock.
class PriorityInheritanceMutex
{
public:
    enum class Kind
    {
        plain,     // locking it twice on one thread deadlocks
        recursive  // the owning thread may lock it again; unlock as often
    };

    explicit PriorityInheritanceMutex (Kind kind = Kind::plain) noexcept;
    ~PriorityInheritanceMutex();

    PriorityInheritanceMutex (const PriorityInheritanceMutex&) = delete;
    PriorityInheritanceMutex& operator= (const PriorityInheritanceMutex&) = delete;

    void lock() noexcept;
    bool try_lock() noexcept;
    void unlock() noexcept;

    // For condition variables that wait on this mutex (plain kind only).
    pthread_mutex_t* nativeHandle() noexcept { return &mutex; }

private:
    pthread_mutex_t mutex;
};

} // namespace vqxfrm
