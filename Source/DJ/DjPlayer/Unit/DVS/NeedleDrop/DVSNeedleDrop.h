#pragma once

#include <atomic>
#include <cstdint>

namespace vqxfrm
{

// The needle-drop rule: a record that stops (needle lifted) after playing
// outside the head zone arms it; positions read in the head zone next
// (needle dropped at the record's start) fire it once.
//
// Threads: enable from any thread (plain fields); step on the audio thread.
struct DVSNeedleDrop
{
    enum State : std::int32_t
    {
        idle = 0,
        running = 1,
        armed = 2
    };

    std::atomic<bool> enabled { false };
    std::atomic<std::int32_t> state { idle };

    void enable (bool on) noexcept
    {
        enabled.store (on, std::memory_order_relaxed);
        state.store (idle, std::memory_order_relaxed);
    }

    // One block; true when the drop into the head zone fires.
    bool step (bool positionsPresent, bool head, bool moving) noexcept
    {
        if (! enabled.load (std::memory_order_relaxed))
            return false;
        auto s = state.load (std::memory_order_relaxed);
        bool fire = false;
        if (s == idle)
        {
            if (positionsPresent && ! head)
                s = running;
        }
        else if (s == running)
        {
            if (positionsPresent && head)
                s = idle;
            else if (! moving)
                s = armed;
        }
        else if (positionsPresent)
        {
            fire = head;
            s = head ? idle : running;
        }
        state.store (s, std::memory_order_relaxed);
        return fire;
    }
};

} // namespace vqxfrm
