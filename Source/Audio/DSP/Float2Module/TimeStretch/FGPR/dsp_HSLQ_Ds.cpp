#include "dsp_HSLQ_Ds.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dsp
{

void HSLQ_Ds::reset() noexcept
{
    line.fill (vqxfrm::Float2());
    held = 0;
    dropCount = kInitialDrop;
}

void HSLQ_Ds::operate (int n, const vqxfrm::Float2* input, int& lowCount, vqxfrm::Float2* low) noexcept
{
    constexpr int factor = HSLQ_Filter::kFactor;
    constexpr int taps = HSLQ_Filter::kTaps;
    lowCount = 0;
    n = std::max (n, 0);

    const int total = held + n;
    const int out = total / factor;
    const int remainder = total % factor;
    if (out > kMaxOutput)
    {
        VQX_CHECK_FAILED ("operate");
        return;
    }

    const auto& h = HSLQ_Filter::prototype();
    const auto frameAt = [&] (int i) -> const vqxfrm::Float2& { return i < held ? heldFrames[(std::size_t) i] : input[i - held]; };

    // Output m is the sum, over the frames n = 8m + p of its group (p = 0 to
    // 7) and for each over j = 0 to 13, of h[7 - p + 8j] x in[n - 8j], added
    // in that order from 0.0. Each output keeps that order; with SSE2 four
    // outputs are summed side by side (left and right of two outputs in each
    // of two registers), so their sums do not wait on one another.
    const auto termAt = [&] (int m, int p, int j) { return taps + factor * m + p - factor * j; };
    for (int m0 = 0; m0 < out; m0 += kChunkGroups)
    {
        const int groups = std::min (kChunkGroups, out - m0);
        for (int i = 0; i < groups * factor; ++i)
            line[(std::size_t) (taps + i)] = frameAt (m0 * factor + i);

        int m = 0;
#if defined(__SSE2__)
        const auto pairAt = [&] (int index, int other)
        {
            const auto* a = reinterpret_cast<const __m64*> (&line[(std::size_t) index]);
            const auto* b = reinterpret_cast<const __m64*> (&line[(std::size_t) other]);
            return _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), a), b);
        };
        for (; m + 4 <= groups; m += 4)
        {
            __m128 first = _mm_setzero_ps(), second = _mm_setzero_ps();
            for (int p = 0; p < factor; ++p)
                for (int j = 0; j < HSLQ_Filter::kTapsPerPhase; ++j)
                {
                    const __m128 c = _mm_set1_ps (h[(std::size_t) (factor - 1 - p + factor * j)]);
                    const int index = termAt (m, p, j);
                    first = _mm_add_ps (first, _mm_mul_ps (c, pairAt (index, index + factor)));
                    second = _mm_add_ps (second, _mm_mul_ps (c, pairAt (index + 2 * factor, index + 3 * factor)));
                }
            alignas (16) float lanes[8];
            _mm_store_ps (lanes, first);
            _mm_store_ps (lanes + 4, second);
            for (int k = 0; k < 4; ++k)
            {
                outLeft[(std::size_t) (m0 + m + k)] = lanes[2 * k];
                outRight[(std::size_t) (m0 + m + k)] = lanes[2 * k + 1];
            }
        }
#endif
        for (; m < groups; ++m)
        {
            float left = 0.0f, right = 0.0f;
            for (int p = 0; p < factor; ++p)
                for (int j = 0; j < HSLQ_Filter::kTapsPerPhase; ++j)
                {
                    const float c = h[(std::size_t) (factor - 1 - p + factor * j)];
                    const auto& x = line[(std::size_t) termAt (m, p, j)];
                    left += c * x.left;
                    right += c * x.right;
                }
            outLeft[(std::size_t) (m0 + m)] = left;
            outRight[(std::size_t) (m0 + m)] = right;
        }

        // The chunk's last kTaps frames go before the next chunk.
        std::copy (line.begin() + groups * factor, line.begin() + groups * factor + taps, line.begin());
    }

    const int kept = out - dropCount;
    for (int m = 0; m < kept; ++m)
        low[m] = vqxfrm::Float2 (outLeft[(std::size_t) (m + dropCount)], outRight[(std::size_t) (m + dropCount)]);
    dropCount = std::max (0, -kept);
    lowCount = std::max (kept, 0);

    // Keep the frames that did not complete a group.
    vqxfrm::Float2 newHeld[factor];
    for (int r = 0; r < remainder; ++r)
        newHeld[r] = frameAt (total - remainder + r);
    for (int r = 0; r < remainder; ++r)
        heldFrames[(std::size_t) r] = newHeld[r];
    held = remainder;
}

} // namespace dsp
