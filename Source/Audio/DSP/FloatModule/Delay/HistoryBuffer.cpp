/*
 * Appends samples to one ring per channel and reads them back by counting backwards from
 * writeIndex, the slot the next sample will take. Until the ring first wraps, only the slots below
 * writeIndex hold history, so the readers compare the requested delay with getValidLength() and
 * give zeros beyond it. Block reads copy whole samples, while fractional reads blend neighbouring
 * taps.
 */
#include "HistoryBuffer.h"

#include <algorithm>

namespace vqxfrm
{

HistoryBuffer::HistoryBuffer (int numChannels, int cap, bool ow)
    : capacity (std::max (1, cap)), overwrite (ow),
      channels ((size_t) std::clamp (numChannels, 1, 2), std::vector<float> ((size_t) std::max (1, cap), 0.0f))
{
}

void HistoryBuffer::write (const float* left, const float* right, int n) noexcept
{
    if (full && ! overwrite)
        return;
    const int count = (int) channels.size();
    for (int i = 0; i < n; ++i)
    {
        for (int c = 0; c < count; ++c)
        {
            const float x = c == 0 ? left[i] : right[i];
            float& slot = channels[(size_t) c][(size_t) writeIndex];
            double sum = sumSquares[c];
            // Until the ring has filled, the slot may hold a sample from before clear() that
            // sumSquares no longer counts, so nothing is subtracted.
            if (full)
                sum -= (double) slot * (double) slot;
            sum += (double) x * (double) x;
            sumSquares[c] = sum > 0.0 ? sum : 0.0;
            slot = x;
        }
        if (++writeIndex == capacity)
        {
            writeIndex = 0;
            full = true;
            if (! overwrite)
                return;
        }
    }
}

void HistoryBuffer::readBlock (float* left, float* right, int delay, int n) noexcept
{
    if (n <= 0)
        return;
    const bool stereo = channels.size() > 1 && right != nullptr;
    if (getValidLength() < delay)
    {
        std::fill (left, left + n, 0.0f);
        if (right != nullptr)
            std::fill (right, right + n, 0.0f);
        return;
    }
    if (n > delay)
        return;   // would pass the write position
    // With capacity 8, writeIndex 2 and delay 5, start is -3 and becomes 5; four samples then come
    // from slots 5, 6, 7 and 0, and readIndex ends at 1.
    int start = writeIndex - delay;
    if (start < 0)
        start += capacity;
    for (int i = 0; i < n; ++i)
    {
        int idx = start + i;
        if (idx >= capacity)
            idx -= capacity;
        left[i] = channels[0][(size_t) idx];
        if (stereo)
            right[i] = channels[1][(size_t) idx];
        else if (right != nullptr)
            right[i] = left[i];
    }
    readIndex = (start + n) % capacity;
}

float HistoryBuffer::tap (int channel, int k) const noexcept
{
    if (k < 1)
        k = 1;
    if (k > getValidLength())
        return 0.0f;
    int idx = writeIndex - k;
    if (idx < 0)
        idx += capacity;
    return channels[(size_t) channel][(size_t) idx];
}

std::pair<float, float> HistoryBuffer::readAt (int d, float x, int interpolation) const noexcept
{
    const int right = channels.size() > 1 ? 1 : 0;
    if (interpolation == linear)
    {
        const float l0 = tap (0, d), l1 = tap (0, d + 1);
        const float r0 = tap (right, d), r1 = tap (right, d + 1);
        return { l0 + (l1 - l0) * x, r0 + (r1 - r0) * x };
    }
    const float x2 = x * x, x3 = x2 * x;
    // Cubic weights for the taps d - 1 to d + 2, which add up to 1. At x = 0 only tap d counts; at
    // x = 0.5 they are -0.0625, 0.5625, 0.5625 and -0.0625.
    const float cm1 = (-x3 + 3.0f * x2 - 2.0f * x) / 6.0f;
    const float c0 = (x3 - 2.0f * x2 - x + 2.0f) / 2.0f;
    const float c1 = (-x3 + x2 + 2.0f * x) / 2.0f;
    const float c2 = (x3 - x) / 6.0f;
    auto interp = [&] (int ch)
    {
        return tap (ch, d - 1) * cm1 + tap (ch, d) * c0 + tap (ch, d + 1) * c1 + tap (ch, d + 2) * c2;
    };
    return { interp (0), interp (right) };
}

void HistoryBuffer::clear() noexcept
{
    readIndex = writeIndex = 0;
    full = false;
    sumSquares[0] = sumSquares[1] = 0.0;
}

} // namespace vqxfrm
