#include "WakeSignal.h"

#include <cerrno>
#include <ctime>

namespace vqxfrm
{

WakeSignal::WakeSignal() noexcept { sem_init (&semaphore, 0, 0); }

WakeSignal::~WakeSignal() { sem_destroy (&semaphore); }

void WakeSignal::signal() noexcept
{
    if (! pending.exchange (true, std::memory_order_acq_rel))
        sem_post (&semaphore);
}

bool WakeSignal::wait (int timeoutMs) noexcept
{
    int result = 0;
    if (timeoutMs < 0)
    {
        do
            result = sem_wait (&semaphore);
        while (result != 0 && errno == EINTR);
    }
    else
    {
        timespec deadline {};
        clock_gettime (CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += timeoutMs / 1000;
        deadline.tv_nsec += long (timeoutMs % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L)
        {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        do
            result = sem_clockwait (&semaphore, CLOCK_MONOTONIC, &deadline);
        while (result != 0 && errno == EINTR);
    }

    // Taken with an acquiring exchange even after a time-out: a signal that
    // found the flag already set posted nothing, and what it published must
    // be visible to the waiter's next look.
    pending.exchange (false, std::memory_order_acq_rel);
    return result == 0;
}

} // namespace vqxfrm
