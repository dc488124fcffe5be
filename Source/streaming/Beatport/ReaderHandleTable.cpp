#include "ReaderHandleTable.h"

namespace beatport
{

void ReaderHandleTable::write (Slot& slot, juce::int64 trackId, void* handle) noexcept
{
    // Only writers change the version, one at a time: relaxed reads suffice.
    const auto version = slot.version.load (std::memory_order_relaxed);
    slot.version.store (version + 1, std::memory_order_relaxed);
    // Release fence: a lookup that sees the new id or handle also sees the
    // odd version.
    std::atomic_thread_fence (std::memory_order_release);
    slot.trackId.store (trackId, std::memory_order_relaxed);
    slot.handle.store (handle, std::memory_order_relaxed);
    // Release: a lookup that sees the even version sees the whole pair.
    slot.version.store (version + 2, std::memory_order_release);
}

bool ReaderHandleTable::set (juce::int64 trackId, void* handle)
{
    if (trackId == 0 || handle == nullptr)
        return false;
    const std::lock_guard<std::mutex> guard (writerLock);
    Slot* free = nullptr;
    for (auto& slot : slots)
    {
        const auto id = slot.trackId.load (std::memory_order_relaxed);
        if (id == trackId)
        {
            if (slot.handle.load (std::memory_order_relaxed) != handle)
                write (slot, trackId, handle);
            return true;
        }
        if (id == 0 && free == nullptr)
            free = &slot;
    }
    if (free == nullptr)
        return false;
    write (*free, trackId, handle);
    return true;
}

void ReaderHandleTable::clear (juce::int64 trackId)
{
    if (trackId == 0)
        return;
    const std::lock_guard<std::mutex> guard (writerLock);
    for (auto& slot : slots)
        if (slot.trackId.load (std::memory_order_relaxed) == trackId)
            write (slot, 0, nullptr);
}

void* ReaderHandleTable::find (juce::int64 trackId) const noexcept
{
    if (trackId == 0)
        return nullptr;
    for (const auto& slot : slots)
    {
        // A writer holds a slot odd for a few stores only; a lookup that
        // keeps meeting one gives up rather than spin on the audio thread.
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            const auto before = slot.version.load (std::memory_order_acquire);
            if ((before & 1u) != 0)
                continue;
            const auto id = slot.trackId.load (std::memory_order_relaxed);
            auto* handle = slot.handle.load (std::memory_order_relaxed);
            // Acquire fence: the pair is read before the version is checked
            // again.
            std::atomic_thread_fence (std::memory_order_acquire);
            if (slot.version.load (std::memory_order_relaxed) != before)
                continue;
            if (id == trackId)
                return handle;
            break;
        }
    }
    return nullptr;
}

} // namespace beatport
