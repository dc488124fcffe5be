#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <mutex>

namespace soundcloud
{

// The bytes of one track as they arrive, appended by the download side and
// copied out by readers at the same time. Capacity grows as the framework's
// arrays grow, so a block reserved for the whole file never reallocates.
//
// Threads: any thread but the audio thread; every operation takes the
// block's lock for its duration.
class LockedMemoryBlock
{
public:
    LockedMemoryBlock() = default;

    // Appends `count` bytes after the current ones; nothing when count <= 0.
    void append (const void* bytes, int count);

    // Makes room for `total` bytes at least.
    void reserve (juce::int64 total);

    juce::int64 getSize() const;

    // Copies up to `count` bytes from `offset` into `destination`; returns the
    // number copied (0 when the block holds nothing there).
    int copyOut (juce::int64 offset, void* destination, int count) const;

    // Copies the bytes of the whole block into `destination` (which is
    // resized to the block's size).
    void copyAll (juce::MemoryBlock& destination) const;

    // Runs `use` (const char* bytes, int64 size) under the lock.
    template <typename Use>
    void withBytes (Use&& use) const
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        use (static_cast<const char*> (data.getData()), size);
    }

private:
    mutable std::recursive_mutex lock;
    juce::MemoryBlock data;
    juce::int64 size = 0;

    JUCE_DECLARE_NON_COPYABLE (LockedMemoryBlock)
};

} // namespace soundcloud
