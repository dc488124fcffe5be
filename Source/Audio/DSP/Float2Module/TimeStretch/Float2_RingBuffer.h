#pragma once

#include "Source/Common/SIMD/Float2.h"

#include <atomic>
#include <memory>

namespace vqxfrm::f2dsp
{

// Lock-free first-in first-out queue of stereo frames for exactly one reader
// thread and one writer thread. One slot always stays empty, so a ring of
// `size` slots queues at most size - 1 frames.
//
// Threads: `write` on the writer only, `read` on the reader only, `queued`
// and `freeSpace` on either; `reset` only while neither side runs.
class Float2_RingBuffer
{
public:
    explicit Float2_RingBuffer (int size);

    // Writes min(count, free space) frames; the rest are dropped. A count
    // above maxRequest is refused (failed check "write"). Returns the frames written.
    int write (const Float2* source, int count) noexcept;

    // Copies min(count, queued) frames; destination frames beyond them are not
    // touched. A count above maxRequest is refused (failed check "read").
    // Returns the frames read.
    int read (Float2* destination, int count) noexcept;

    // Drops up to count queued frames without copying them (reader side).
    int skip (int count) noexcept;

    int queued() const noexcept;
    int freeSpace() const noexcept;
    int getSize() const noexcept { return size; }

    // Empties the ring: write index, then read index, back to 0.
    void reset() noexcept;

private:
    std::unique_ptr<Float2[]> data;
    int maxRequest;
    int size;
    // Each side loads the other side's index with acquire and publishes its
    // own with release after copying, so the frames are visible before the index.
    std::atomic<int> readIndex { 0 };
    std::atomic<int> writeIndex { 0 };
};

} // namespace vqxfrm::f2dsp
