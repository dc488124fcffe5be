#include "StereoSampleFifo.h"

#include <algorithm>

namespace vqxfrm
{

StereoSampleFifo::StereoSampleFifo (int sizeIn, bool keepNewestIn)
    : left (new float[(std::size_t) std::max (1, sizeIn)]()),
      right (new float[(std::size_t) std::max (1, sizeIn)]()),
      size (std::max (1, sizeIn)),
      keepNewest (keepNewestIn)
{
}

int StereoSampleFifo::getFreeSpace() const noexcept
{
    return freeSpace (readIndex.load (std::memory_order_acquire), writeIndex.load (std::memory_order_acquire));
}

int StereoSampleFifo::getNumReady() const noexcept
{
    return size - 1 - getFreeSpace();
}

void StereoSampleFifo::write (const float* l, const float* r, int n) noexcept
{
    if (l == nullptr || r == nullptr || n <= 0)
        return;
    int ri = readIndex.load (std::memory_order_acquire);
    int wi = writeIndex.load (std::memory_order_acquire);
    int m = std::min (freeSpace (ri, wi), n);
    int first = std::min (m, size - wi);
    int rest = std::min (ri, m - first);

    if (keepNewest && first + rest < n)
    {
        int expected = ri;
        int moved;
        do
        {
            moved = expected + (n - first);
            while (moved >= size)
                moved -= size;
        } while (! readIndex.compare_exchange_weak (expected, moved, std::memory_order_acq_rel, std::memory_order_acquire));
        ri = readIndex.load (std::memory_order_acquire);
        wi = writeIndex.load (std::memory_order_acquire);
        m = std::min (freeSpace (ri, wi), n);
        first = std::min (m, size - wi);
        rest = std::min (ri, m - first);
    }

    std::copy (l, l + first, left.get() + wi);
    std::copy (r, r + first, right.get() + wi);
    std::copy (l + first, l + first + rest, left.get());
    std::copy (r + first, r + first + rest, right.get());

    int expected = wi;
    int next;
    do
    {
        next = expected + first + rest;
        while (next >= size)
            next -= size;
    } while (! writeIndex.compare_exchange_weak (expected, next, std::memory_order_acq_rel, std::memory_order_acquire));
}

int StereoSampleFifo::read (float* l, float* r, int n) noexcept
{
    if (l == nullptr || r == nullptr || n <= 0)
        return 0;
    for (;;)
    {
        int ri = readIndex.load (std::memory_order_acquire);
        const int wi = writeIndex.load (std::memory_order_acquire);
        const int ready = size - 1 - freeSpace (ri, wi);
        const int k = std::min (n, ready);
        const int first = std::min (k, size - ri);
        std::copy (left.get() + ri, left.get() + ri + first, l);
        std::copy (right.get() + ri, right.get() + ri + first, r);
        std::copy (left.get(), left.get() + (k - first), l + first);
        std::copy (right.get(), right.get() + (k - first), r + first);
        int next = ri + k;
        while (next >= size)
            next -= size;
        if (readIndex.compare_exchange_strong (ri, next, std::memory_order_acq_rel, std::memory_order_acquire))
            return k;
    }
}

} // namespace vqxfrm
