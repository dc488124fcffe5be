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
    tapIndex = HSLQ_Filter::kTaps - 1;
    phase = HSLQ_Filter::kFactor - 1;
    history.fill (vqxfrm::Float2());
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

    for (int m = 0; m < out; ++m)
    {
#if defined(__SSE2__)
        // Left and right in the two low lanes: each lane adds the products
        // in the order of the scalar loop below, so each sum is the same.
        __m128 sum = _mm_setzero_ps();
#else
        float left = 0.0f, right = 0.0f;
#endif
        for (int p = 0; p < factor; ++p)
        {
            history[(std::size_t) tapIndex] = frameAt (m * factor + p);
            // The newest frame meets tap 0 on the last phase of the group.
            for (int j = 0, index = tapIndex; j < HSLQ_Filter::kTapsPerPhase; ++j)
            {
                const float c = h[(std::size_t) (phase + factor * j)];
#if defined(__SSE2__)
                const __m128 pair = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (&history[(std::size_t) index])));
                sum = _mm_add_ps (sum, _mm_mul_ps (_mm_set1_ps (c), pair));
#else
                left += c * history[(std::size_t) index].left;
                right += c * history[(std::size_t) index].right;
#endif
                index += factor;
                if (index >= taps)
                    index -= taps;
            }
            tapIndex = tapIndex == 0 ? taps - 1 : tapIndex - 1;
            phase = phase == 0 ? factor - 1 : phase - 1;
        }
#if defined(__SSE2__)
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, sum);
        outLeft[(std::size_t) m] = lanes[0];
        outRight[(std::size_t) m] = lanes[1];
#else
        outLeft[(std::size_t) m] = left;
        outRight[(std::size_t) m] = right;
#endif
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
