#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace beatport
{

// The partner client's reader handle of each Beatport track whose reader is
// open, for the audio thread's play reports: a small fixed table that is
// looked up without a lock or an allocation.
//
// Each slot is a sequence lock: a writer makes the slot's version odd while
// it changes the pair (track id, handle) and even again after; a lookup
// takes a pair only when the version read before and after is the same even
// number, so it never pairs one track's id with another's handle.
//
// Threads: set and clear on any thread (serialised by the writers' lock; in
// the application only the download worker writes); find on any thread, the
// audio thread included.
class ReaderHandleTable
{
public:
    // More than the partner client's deck limit ever lets open.
    static constexpr int kSlots = 32;

    constexpr ReaderHandleTable() = default;

    ReaderHandleTable (const ReaderHandleTable&) = delete;
    ReaderHandleTable& operator= (const ReaderHandleTable&) = delete;

    // Records the track's handle, replacing an earlier one; false when the
    // id is 0, the handle null or every slot taken.
    bool set (juce::int64 trackId, void* handle);
    // Forgets the track's handle.
    void clear (juce::int64 trackId);
    // The track's handle; null when there is none (or, rarely, while a
    // writer keeps changing the track's slot: the caller skips one report).
    void* find (juce::int64 trackId) const noexcept;

private:
    struct Slot
    {
        std::atomic<std::uint32_t> version { 0 }; // odd while a writer changes the slot
        std::atomic<juce::int64> trackId { 0 };   // 0: free
        std::atomic<void*> handle { nullptr };
    };

    static_assert (std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<juce::int64>::is_always_lock_free
                   && std::atomic<void*>::is_always_lock_free);

    // Under the writers' lock.
    static void write (Slot& slot, juce::int64 trackId, void* handle) noexcept;

    std::mutex writerLock;
    std::array<Slot, kSlots> slots {};
};

} // namespace beatport
