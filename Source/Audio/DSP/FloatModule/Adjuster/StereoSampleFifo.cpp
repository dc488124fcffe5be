#include "StereoSampleFifo.h"

#include <algorithm>

namespace vqxfrm
{

StereoSampleFifo::StereoSampleFifo (int sizeIn, bool keepNewestIn)
    : left (new std::atomic<float>[(std::size_t) std::max (1, sizeIn)]),
      right (new std::atomic<float>[(std::size_t) std::max (1, sizeIn)]),
      size (std::max (1, sizeIn)),
      keepNewest (keepNewestIn)
{
    for (int i = 0; i < size; ++i)
    {
        left[(std::size_t) i].store (0.0f, std::memory_order_relaxed);
        right[(std::size_t) i].store (0.0f, std::memory_order_relaxed);
    }
}

int StereoSampleFifo::getNumReady() const noexcept
{
    const auto r = readPosition.load (std::memory_order_acquire);
    return readyBetween (r, writePosition.load (std::memory_order_acquire));
}

int StereoSampleFifo::getFreeSpace() const noexcept
{
    return size - 1 - getNumReady();
}

void StereoSampleFifo::store (Position p, float l, float r) noexcept
{
    // Release: a reader whose acquire load sees this value also sees every
    // earlier move of the read position by this thread (see read).
    const auto slot = (std::size_t) slotOf (p);
    left[slot].store (l, std::memory_order_release);
    right[slot].store (r, std::memory_order_release);
}

void StereoSampleFifo::write (const float* l, const float* r, int n) noexcept
{
    if (l == nullptr || r == nullptr || n <= 0)
        return;
    const int capacity = size - 1;
    // Only this thread moves the write position.
    const Position w = writePosition.load (std::memory_order_relaxed);
    Position rp = readPosition.load (std::memory_order_acquire);
    int free = capacity - readyBetween (rp, w);

    if (keepNewest && free < n)
    {
        // Of a block longer than the queue only its newest part can stay.
        if (n > capacity)
        {
            l += n - capacity;
            r += n - capacity;
            n = capacity;
        }
        // Drop the oldest unread samples, exactly as many as the block
        // lacks. The reader may move the position on meanwhile (then less
        // is lacking): compare-and-swap from the value seen.
        for (;;)
        {
            const int lacking = n - (capacity - readyBetween (rp, w));
            if (lacking <= 0)
                break;
            if (readPosition.compare_exchange_weak (rp, rp + (Position) lacking, std::memory_order_acq_rel,
                                                    std::memory_order_acquire))
            {
                rp += (Position) lacking;
                break;
            }
        }
        // The slots given up may be under the reader's copy right now; the
        // slot stores below are release stores, so a reader that sees any
        // of them also sees this move and fails its claim.
        free = capacity - readyBetween (rp, w);
    }

    const int m = std::min (free, n);
    for (int i = 0; i < m; ++i)
        store (w + (Position) i, l[i], r[i]);
    // Publishes the slots: a reader that sees the new position sees them.
    writePosition.store (w + (Position) m, std::memory_order_release);
}

int StereoSampleFifo::read (float* l, float* r, int n) noexcept
{
    if (l == nullptr || r == nullptr || n <= 0)
        return 0;
    Position rp = readPosition.load (std::memory_order_acquire);
    for (;;)
    {
        const Position w = writePosition.load (std::memory_order_acquire);
        const int k = std::min (n, readyBetween (rp, w));
        if (k == 0)
            return 0;
        for (int i = 0; i < k; ++i)
        {
            const auto slot = (std::size_t) slotOf (rp + (Position) i);
            // Acquire: if this reads a slot the writer refilled after
            // dropping it, the writer's move of the read position happened
            // before the claim below, which then fails.
            l[i] = left[slot].load (std::memory_order_acquire);
            r[i] = right[slot].load (std::memory_order_acquire);
        }
        if (readPosition.compare_exchange_strong (rp, rp + (Position) k, std::memory_order_acq_rel,
                                                  std::memory_order_acquire))
            return k;
        // The writer dropped some of what was copied: copy again from where
        // it left the read position (rp now holds it).
    }
}

} // namespace vqxfrm
