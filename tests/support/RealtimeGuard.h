#pragma once

#include <cstdint>
#include <string>

namespace testkit
{

// Catches real-time violations on the calling thread: while a guard is active,
// every call to malloc/calloc/realloc/free, pthread_mutex_lock (try-locks are
// allowed), rwlock and condition waits, sleeps and writes to a stream is
// recorded as a violation. The calls still go through, so a test fails with a
// report instead of crashing.
//
// The interposer is compiled into the test kit; it is inert in ThreadSanitizer
// builds (where TSan must see every lock) and reports isAvailable() == false
// there.
class RealtimeGuard
{
public:
    enum class Kind : int
    {
        allocate,
        free,
        lock,
        sleep,
        write,
        count
    };

    RealtimeGuard() noexcept;   // activates the guard on this thread
    ~RealtimeGuard();           // deactivates it

    RealtimeGuard (const RealtimeGuard&) = delete;
    RealtimeGuard& operator= (const RealtimeGuard&) = delete;

    static bool isAvailable() noexcept;

    // Violations recorded on any guarded thread since the last reset.
    static std::uint64_t violationCount() noexcept;
    static std::uint64_t violationCount (Kind) noexcept;
    static void resetViolations() noexcept;

    // One line per kind with a count, and the call site of the first
    // violation (symbolised), for test failure messages.
    static std::string describeViolations();

    // Suspends the guard of this thread for a scope (for test scaffolding
    // that runs inside a guarded block, such as assertions).
    class Suspend
    {
    public:
        Suspend() noexcept;
        ~Suspend();

    private:
        bool wasActive;
    };
};

} // namespace testkit
