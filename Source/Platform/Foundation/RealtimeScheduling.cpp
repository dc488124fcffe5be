/*
 * Switches SCHED_FIFO scheduling for the audio path on and off and describes the outcome in a line
 * of text. The priority that enable has probed successfully goes into enabledPriority, where 0
 * means off; promoteAudioThread and promoteWorkerThread read it when threads ask for their
 * scheduling, so enable has to come before them. Locking memory is independent of that priority
 * and shares only the refusing switch, which makes both kinds of request fail with EPERM.
 */
#include "RealtimeScheduling.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // GCC announces sanitizers through these macros, Clang through __has_feature. The Clang test
    // is nested because a preprocessor without __has_feature could not parse its call. Left
    // undefined, the name counts as 0 in the #if lines below.
    #define DJ_SANITIZED_BUILD 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        #define DJ_SANITIZED_BUILD 1
    #endif
#endif

namespace platform
{
namespace
{
// Written at start-up before the threads that read them start; relaxed
// suffices, thread creation orders them.
std::atomic<int> enabledPriority { 0 };
std::atomic<bool> refusing { false };
// The last rendering thread's policy after it asked; read by any thread.
std::atomic<int> renderingPolicy { -1 };

// The soft RLIMIT_RTPRIO, or -1 when it is unlimited.
long realtimeLimit()
{
    rlimit limit {};
    // A failed query is treated as no limit. The result only shapes the default priority and the
    // report's text; the probe decides what is granted.
    if (getrlimit (RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    return (long) limit.rlim_cur;
}

#if ! DJ_SANITIZED_BUILD
std::string memoryLimitText()
{
    rlimit limit {};
    if (getrlimit (RLIMIT_MEMLOCK, &limit) != 0)
        return "unknown";
    if (limit.rlim_cur == RLIM_INFINITY)
        return "unlimited";
    // The limit is in bytes: 8388608 gives "8192 KiB".
    return std::to_string (limit.rlim_cur / 1024) + " KiB";
}
#endif

// 0, or the errno of the refusal.
int askForFifo (int priority) noexcept
{
    if (refusing.load (std::memory_order_relaxed))
        return EPERM;
    sched_param param {};
    param.sched_priority = priority;
    // The pthread calls return the error number instead of setting errno.
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &param);
}

int currentPolicy() noexcept
{
    int policy = -1;
    sched_param param {};
    return pthread_getschedparam (pthread_self(), &policy, &param) == 0 ? policy : -1;
}

constexpr const char* kHowToAllow = "allow it in /etc/security/limits.d/ (the audio group's rtprio and memlock, "
                                    "see the README) and log in again";
} // namespace

RealtimeScheduling::Report RealtimeScheduling::enable (int priority)
{
    const int highest = sched_get_priority_max (SCHED_FIFO);
    const long limit = realtimeLimit();
    if (priority <= 0)
    {
        // With no usable limit (-1, 0 or 1) the default stays 49, since a process with
        // CAP_SYS_NICE may be granted it regardless. A limit of 20 gives 20, and one of 95 gives
        // 49.
        priority = kHighestAudioPriority;
        if (limit > 1)
            priority = (int) std::min<long> (limit, kHighestAudioPriority);
    }
    // One step is left below for the workers.
    priority = std::clamp (priority, 2, highest);

    // Asking on a thread that ends at once leaves the caller's own scheduling alone. The join
    // orders the write to error before the reads below.
    int error = 0;
    std::thread probe ([&error, priority] { error = askForFifo (priority); });
    probe.join();

    Report report;
    // Set on refusal too, where it is the priority that was tried.
    report.priority = priority;
    report.granted = error == 0;
    if (report.granted)
    {
        enabledPriority.store (priority, std::memory_order_relaxed);
        report.line = "Real-time scheduling: the audio thread runs at SCHED_FIFO " + std::to_string (priority)
                    + ", its stretch workers at " + std::to_string (priority - 1) + ".";
        return report;
    }

    // Also withdraws a priority granted by an earlier call.
    enabledPriority.store (0, std::memory_order_relaxed);
    report.line = "Real-time scheduling refused (SCHED_FIFO " + std::to_string (priority) + ": " + std::strerror (error)
                + "; RLIMIT_RTPRIO " + (limit < 0 ? std::string ("unlimited") : std::to_string (limit))
                + "): the audio thread runs at ordinary priority and may drop out on a busy machine; " + kHowToAllow
                + ".";
    return report;
}

void RealtimeScheduling::disable() noexcept
{
    enabledPriority.store (0, std::memory_order_relaxed);
}

RealtimeScheduling::Report RealtimeScheduling::lockMemory()
{
    Report report;
#if DJ_SANITIZED_BUILD
    report.line = "Memory not locked: a sanitizer build cannot lock its shadow memory.";
#else
    // errno is read only when mlockall has just failed. MCL_FUTURE extends the lock to pages
    // mapped later, such as the stacks of threads not yet started.
    const int error = refusing.load (std::memory_order_relaxed) ? EPERM
                    : mlockall (MCL_CURRENT | MCL_FUTURE) == 0 ? 0
                                                                : errno;
    report.granted = error == 0;
    report.line = report.granted ? std::string ("Memory locked: the audio path never waits for a page from disk.")
                                 : "Memory not locked (mlockall: " + std::string (std::strerror (error))
                                       + "; RLIMIT_MEMLOCK " + memoryLimitText()
                                       + "): the audio path may wait for a page from disk; " + kHowToAllow + ".";
#endif
    return report;
}

bool RealtimeScheduling::promoteAudioThread() noexcept
{
    const int priority = enabledPriority.load (std::memory_order_relaxed);
    const bool granted = priority > 0 && askForFifo (priority) == 0;
    // Asked of the system rather than assumed, and recorded when off or refused as well, so
    // audioThreadPolicy then shows the policy the thread kept.
    renderingPolicy.store (currentPolicy(), std::memory_order_relaxed);
    return granted;
}

bool RealtimeScheduling::promoteWorkerThread() noexcept
{
    const int priority = enabledPriority.load (std::memory_order_relaxed);
    // A stored priority is at least 2, because enable clamps it, so one below is still a valid
    // SCHED_FIFO priority: 49 gives 48, and 2 gives 1.
    return priority > 0 && askForFifo (priority - 1) == 0;
}

int RealtimeScheduling::audioThreadPolicy() noexcept
{
    return renderingPolicy.load (std::memory_order_relaxed);
}

int RealtimeScheduling::audioPriority() noexcept
{
    return enabledPriority.load (std::memory_order_relaxed);
}

void RealtimeScheduling::refuseForTesting (bool refuse) noexcept
{
    refusing.store (refuse, std::memory_order_relaxed);
}

} // namespace platform
