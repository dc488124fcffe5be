#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace vqxfrm
{

// A queue of stereo samples for one writer (the audio thread) and one
// reader, in two circular float arrays. One slot always stays empty.
// Samples that do not fit are dropped, unless `keepNewest` is set: then the
// writer moves the read position on by what it lacks, dropping the oldest
// unread samples, so that the newest fit.
//
// With keepNewest the writer may overwrite slots that the reader is copying
// at that moment. The reader therefore copies first and then claims what it
// copied by a compare-and-swap of the read position; when the writer moved
// that position meanwhile, the copy is thrown away and the reader copies
// again from the new position. The slots are atomics (so such a copy is
// not a data race; on the usual processors their release stores and
// acquire loads are plain moves) and the positions count samples from the start
// without wrapping (so a position never comes back to a value a slow reader
// still holds; the slot of position p is p % size).
//
// Threads: write on one thread, read on one other; construction allocates.
// Neither waits on the other.
class StereoSampleFifo
{
public:
    explicit StereoSampleFifo (int size, bool keepNewest = false);

    void write (const float* left, const float* right, int n) noexcept;
    // Copies up to n samples and releases them; returns how many.
    int read (float* left, float* right, int n) noexcept;

    int getSize() const noexcept { return size; }
    int getNumReady() const noexcept;
    int getFreeSpace() const noexcept;
    bool isKeepingNewest() const noexcept { return keepNewest; }
    // Drops everything not yet read (the writer's thread).
    void discardUnread() noexcept { readPosition.store (writePosition.load (std::memory_order_acquire), std::memory_order_release); }
    // Slot indexes 0..size-1.
    int getReadIndex() const noexcept { return slotOf (readPosition.load (std::memory_order_acquire)); }
    int getWriteIndex() const noexcept { return slotOf (writePosition.load (std::memory_order_acquire)); }

private:
    using Position = std::uint64_t;

    int slotOf (Position p) const noexcept { return (int) (p % (Position) size); }
    // Never more than size - 1: one slot stays empty.
    int readyBetween (Position r, Position w) const noexcept { return w > r ? (int) (w - r) : 0; }

    void store (Position p, float l, float r) noexcept;

    std::unique_ptr<std::atomic<float>[]> left, right;
    int size;
    // Free-running sample counts (64 bits: they do not wrap). The writer
    // publishes written slots with a release store of writePosition; the
    // reader claims copied slots with a compare-and-swap of readPosition,
    // which the writer too moves on in keepNewest mode.
    std::atomic<Position> readPosition { 0 };
    std::atomic<Position> writePosition { 0 };
    bool keepNewest;
};

} // namespace vqxfrm
