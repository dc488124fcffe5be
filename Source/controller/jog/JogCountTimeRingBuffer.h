#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace DjController
{

// A single-producer, single-consumer ring of jog entries: each count with
// the stretch of platter time it stands for. Preallocated; a full ring keeps
// its unread entries and drops (and counts) the new ones.
//
// Threads: push on the producer (the controller's input thread), peek/pop on
// the consumer (the deck's audio thread); droppedCount from any thread.
class JogCountTimeRingBuffer
{
public:
    static constexpr int kCapacity = 10000;

    struct Entry
    {
        double count = 0.0;
        double duration = 0.0; // milliseconds
        bool gap = false;      // starts a movement or follows a pause
    };

    // Producer. False (and counted) when the ring is full.
    bool push (const Entry& entry) noexcept
    {
        const int write = writeIndex.load (std::memory_order_relaxed);
        const int following = (write + 1) % kCapacity;
        if (following == readIndex.load (std::memory_order_acquire))
        {
            dropped.fetch_add (1, std::memory_order_relaxed);
            return false;
        }
        entries[(std::size_t) write] = entry;
        writeIndex.store (following, std::memory_order_release);
        return true;
    }

    // Consumer.
    bool isEmpty() const noexcept
    {
        return readIndex.load (std::memory_order_relaxed) == writeIndex.load (std::memory_order_acquire);
    }
    // The oldest unread entry; only when not empty.
    const Entry& front() const noexcept { return entries[(std::size_t) readIndex.load (std::memory_order_relaxed)]; }
    void pop() noexcept
    {
        readIndex.store ((readIndex.load (std::memory_order_relaxed) + 1) % kCapacity, std::memory_order_release);
    }

    std::uint64_t droppedCount() const noexcept { return dropped.load (std::memory_order_relaxed); }

private:
    std::array<Entry, kCapacity> entries {};
    // writeIndex: release after the entry is written, acquire by the
    // consumer before it reads the entry. readIndex: release after the
    // consumer is done with a slot, acquire by the producer before it
    // overwrites it.
    std::atomic<int> writeIndex { 0 };
    std::atomic<int> readIndex { 0 };
    std::atomic<std::uint64_t> dropped { 0 }; // relaxed: a lone statistic
};

} // namespace DjController
