#pragma once

#include <atomic>

#include <semaphore.h>

namespace vqxfrm
{

// Wakes one waiting worker thread. Giving the signal never blocks and never
// allocates (a semaphore post, safe even in a signal handler), so the audio
// thread may give it; signals given while one is already pending are merged
// into that one.
//
// Threads: signal from any thread; wait from the one worker thread.
class WakeSignal
{
public:
    WakeSignal() noexcept;
    ~WakeSignal();

    WakeSignal (const WakeSignal&) = delete;
    WakeSignal& operator= (const WakeSignal&) = delete;

    void signal() noexcept;

    // Returns at the next signal (at once when one is pending) or after
    // timeoutMs (a negative timeout waits for the signal alone). True when
    // woken by a signal. Whatever the signaller published before its signal
    // is visible to the waiter afterwards.
    bool wait (int timeoutMs) noexcept;

private:
    sem_t semaphore;
    // True from a signal until the waiter takes it: later signals need no
    // second post. Acquire-release on both sides, so the waiter's take
    // synchronises with the signal it merges.
    std::atomic<bool> pending { false };
};

} // namespace vqxfrm
