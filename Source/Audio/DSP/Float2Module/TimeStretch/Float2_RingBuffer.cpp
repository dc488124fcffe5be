/*
 * Passes frames between two threads through a circular array addressed by two indices. write
 * copies frames in and advances writeIndex, read copies them out and advances readIndex, and skip
 * advances readIndex alone. Equal indices mean an empty ring.
 */
#include "Float2_RingBuffer.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>

namespace vqxfrm::f2dsp
{

// A size below 1 becomes 1, and a ring of one slot can hold no frame.
Float2_RingBuffer::Float2_RingBuffer (int frames)
    : data (std::make_unique<Float2[]> ((std::size_t) std::max (frames, 1))), maxRequest (std::max (frames, 1)),
      size (std::max (frames, 1))
{
}

int Float2_RingBuffer::queued() const noexcept
{
    // The difference is negative once the writer has wrapped: with 8 slots, write index 1 and read
    // index 6 give -5, hence 3 queued.
    const int q = writeIndex.load (std::memory_order_acquire) - readIndex.load (std::memory_order_acquire);
    return q < 0 ? q + size : q;
}

int Float2_RingBuffer::freeSpace() const noexcept { return size - 1 - queued(); }

int Float2_RingBuffer::write (const Float2* source, int count) noexcept
{
    if (count > maxRequest)
    {
        VQX_CHECK_FAILED ("write");
        return 0;
    }
    const int w = writeIndex.load (std::memory_order_relaxed);
    const int r = readIndex.load (std::memory_order_acquire);
    // With 8 slots, r = 2 and w = 6, free is 3; a count of 3 fills slots 6 and 7, then slot 0, and
    // the index becomes 1.
    const int free = (r - w + (w >= r ? size : 0)) - 1;
    const int n = std::clamp (count, 0, free);
    const int first = std::min (n, size - w);
    std::copy (source, source + first, data.get() + w);
    std::copy (source + first, source + n, data.get());
    writeIndex.store ((w + n) % size, std::memory_order_release);
    return n;
}

int Float2_RingBuffer::read (Float2* destination, int count) noexcept
{
    if (count > maxRequest)
    {
        VQX_CHECK_FAILED ("read");
        return 0;
    }
    const int r = readIndex.load (std::memory_order_relaxed);
    const int w = writeIndex.load (std::memory_order_acquire);
    const int available = w - r + (w < r ? size : 0);
    const int n = std::clamp (count, 0, available);
    const int first = std::min (n, size - r);
    std::copy (data.get() + r, data.get() + r + first, destination);
    std::copy (data.get(), data.get() + (n - first), destination + first);
    readIndex.store ((r + n) % size, std::memory_order_release);
    return n;
}

int Float2_RingBuffer::skip (int count) noexcept
{
    const int r = readIndex.load (std::memory_order_relaxed);
    const int w = writeIndex.load (std::memory_order_acquire);
    const int available = w - r + (w < r ? size : 0);
    const int n = std::clamp (count, 0, available);
    // This store hands the dropped slots back to the writer, which may overwrite them at once.
    readIndex.store ((r + n) % size, std::memory_order_release);
    return n;
}

void Float2_RingBuffer::reset() noexcept
{
    writeIndex.store (0, std::memory_order_release);
    readIndex.store (0, std::memory_order_release);
}

} // namespace vqxfrm::f2dsp
