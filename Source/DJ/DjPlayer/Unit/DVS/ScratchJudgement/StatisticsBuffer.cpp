/*
 * Keeps running sums over a ring of recent values and derives mean and deviation from them on
 * request. Writing updates only the sums, so computeStatistics must follow before the public
 * results are read.
 */
#include "StatisticsBuffer.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

StatisticsBuffer::StatisticsBuffer (int lengthIn, bool squares) : squaresEnabled (squares)
{
    resize (std::max (1, lengthIn));
}

void StatisticsBuffer::resize (int lengthIn)
{
    if (lengthIn < 1)
        return;
    length = lengthIn;
    values.assign (static_cast<std::size_t> (length), 0.0);
    clear();
}

void StatisticsBuffer::clear() noexcept
{
    // The zeros matter: write subtracts each slot's old value from the sums even before the window
    // is full.
    std::fill (values.begin(), values.end(), 0.0);
    oldest.store (0, std::memory_order_relaxed);
    next.store (0, std::memory_order_relaxed);
    count = 0;
    sum = sumOfSquares = 0.0;
    mean = meanSquare = variance = standardDeviation = 0.0;
}

void StatisticsBuffer::write (const double* in, int n) noexcept
{
    if (in == nullptr || n < 1)
    {
        VQX_CHECK_FAILED ("write");
        return;
    }
    // With a length of 441 and 512 values, the first 72 are skipped and the last 440 written.
    if (n > length)
    {
        in += n - (length - 1);
        n = length - 1;
    }
    int slot = next.load (std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
    {
        auto& v = values[static_cast<std::size_t> (slot)];
        sum += in[i] - v;
        if (squaresEnabled)
            sumOfSquares += in[i] * in[i] - v * v;
        v = in[i];
        slot = slot + 1 == length ? 0 : slot + 1;
    }
    next.store (slot, std::memory_order_relaxed);
    count = std::min (count + n, length);
    oldest.store (count < length ? 0 : slot, std::memory_order_relaxed);
}

void StatisticsBuffer::computeStatistics() noexcept
{
    if (count < 1)
    {
        mean = meanSquare = variance = standardDeviation = 0.0;
        return;
    }
    // Dividing by the count, not the length, keeps a partly filled window unbiased.
    mean = sum / count;
    meanSquare = sumOfSquares / count;
    // Rounding can push the difference slightly below zero, which would make the square root NaN.
    // The spread is meaningful only with squares enabled.
    variance = std::abs (meanSquare - mean * mean);
    standardDeviation = std::sqrt (variance);
}

} // namespace vqxfrm
