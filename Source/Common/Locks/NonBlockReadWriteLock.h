#pragma once

#include "Source/Common/Tools/CheckMessage.h"

#include <atomic>
#include <cstdint>

namespace vqxfrm
{

// A reader/writer lock that never waits: every enter is a single attempt.
// A reader that meets a writer, or a writer that meets readers, gives up and
// the caller takes its neutral path (silence, a position left for later).
//
// count: 0 free, n > 0 held by n readers, -1 held by one writer. A lock that
// is not enabled grants every request without counting.
//
// Threads: any; the audio thread may take read locks.
class NonBlockReadWriteLock
{
public:
    explicit NonBlockReadWriteLock (bool enabledIn = true) noexcept : enabled (enabledIn) {}

    NonBlockReadWriteLock (const NonBlockReadWriteLock&) = delete;
    NonBlockReadWriteLock& operator= (const NonBlockReadWriteLock&) = delete;

    bool enterRead() noexcept
    {
        if (! enabled)
            return true;

        auto current = count.load (std::memory_order_relaxed);
        for (;;)
        {
            if (current < 0)
                return false;
            // Acquire: what the last writer published before exitWrite is
            // visible to this reader.
            if (count.compare_exchange_weak (current, current + 1, std::memory_order_acquire, std::memory_order_relaxed))
                return true;
        }
    }

    void exitRead() noexcept
    {
        if (! enabled)
            return;

        // Release: this reader's reads happen before a later writer's entry.
        if (count.fetch_sub (1, std::memory_order_release) - 1 < 0)
        {
            VQX_CHECK_FAILED ("exitRead");
            count.store (0, std::memory_order_release);
        }
    }

    bool enterWrite() noexcept
    {
        if (! enabled)
            return true;

        std::int32_t expected = 0;
        // Acquire: pairs with the readers' release in exitRead.
        return count.compare_exchange_strong (expected, -1, std::memory_order_acquire, std::memory_order_relaxed);
    }

    void exitWrite() noexcept
    {
        if (! enabled)
            return;

        if (count.load (std::memory_order_relaxed) != -1)
            VQX_CHECK_FAILED ("exitWrite");
        // Release: the writer's changes are visible to the next reader.
        count.store (0, std::memory_order_release);
    }

    bool isEnabled() const noexcept { return enabled; }

private:
    const bool enabled;
    std::atomic<std::int32_t> count { 0 };
};

} // namespace vqxfrm
