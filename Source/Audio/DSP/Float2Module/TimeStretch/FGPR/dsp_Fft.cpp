/*
 * Builds its index and twiddle tables in the constructor, then transforms separate real and
 * imaginary arrays in place. The input is first permuted into bit-reversed order, then combined in
 * stages whose butterfly distance doubles from 1 to 128; the sign argument picks the direction by
 * flipping the sine. The stereo entry point sends two real signals through one such transform and
 * separates them afterwards by conjugate symmetry.
 */
#include "dsp_Fft.h"

#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dsp
{

Fft::Fft()
{
    for (int k = 0; k < (int) sine.size(); ++k)
        sine[(std::size_t) k] = (float) std::sin (2.0 * 3.14159265358979323846 * k / kSize);

    // Incremental reverse counter: each next index adds the highest bit that
    // is clear, carrying downwards.
    int reversed = 0;
    // From 0 the counter runs 128, 64, 192, 32 and so on. At i = 255 every bit is set, so the
    // inner loop clears them all and stops at step 1; the value left over is not stored.
    for (int i = 0; i < kSize; ++i)
    {
        bitReverse[(std::size_t) i] = reversed;
        int step = kSize;
        do
        {
            step >>= 1;
            if (reversed < step)
                break;
            reversed -= step;
        } while (step > 1);
        reversed += step;
    }

    for (int half = 1; half < kSize; half <<= 1)
        for (int i = 0; i < half; ++i)
        {
            // A stage of distance half spans half a circle in half steps: for half = 4 the table
            // step is 32, so k is 0, 32, 64, 96. The stages lie end to end from offset half - 1
            // and fill 255 entries.
            const int k = i * (kSize / (2 * half));
            stageCosine[(std::size_t) (half - 1 + i)] = sine[(std::size_t) (k + 64)];
            stageSine[(std::size_t) (half - 1 + i)] = sine[(std::size_t) k];
        }
}

void Fft::transform (float* re, float* im, float sign) const noexcept
{
    for (int i = 0; i < kSize; ++i)
    {
        const int j = bitReverse[(std::size_t) i];
        // Each pair is swapped once, at its lower index; without the test the second visit would
        // undo the swap.
        if (i < j)
        {
            std::swap (re[i], re[j]);
            std::swap (im[i], im[j]);
        }
    }

    int half = 1;
#if defined(__SSE2__)
    // The first two stages as below; from distance 4 on, four neighbouring
    // butterflies at a time. The butterflies of a stage are independent and
    // each is computed by the same operations in the same order, so the
    // result is the same.
    for (; half < 4; half <<= 1)
#else
    for (; half < kSize; half <<= 1)
#endif
    {
        const int tableStep = kSize / (2 * half);
        for (int i = 0; i < half; ++i)
        {
            const int k = i * tableStep;
            const float c = sine[(std::size_t) (k + 64)];
            const float s = sign * sine[(std::size_t) k];
            for (int a = i; a < kSize; a += 2 * half)
            {
                const int b = a + half;
                const float tr = re[b] * c - im[b] * s;
                const float ti = re[b] * s + im[b] * c;
                // Entry b goes first because it still needs the old value at a.
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
        }
    }
#if defined(__SSE2__)
    const __m128 signs = _mm_set1_ps (sign);
    for (; half < kSize; half <<= 1)
        for (int i = 0; i < half; i += 4)
        {
            // Stage offsets such as 3 for half = 4 are not multiples of four, hence the unaligned
            // loads.
            const __m128 c = _mm_loadu_ps (stageCosine.data() + half - 1 + i);
            const __m128 s = _mm_mul_ps (signs, _mm_loadu_ps (stageSine.data() + half - 1 + i));
            for (int a = i; a < kSize; a += 2 * half)
            {
                const int b = a + half;
                const __m128 rb = _mm_loadu_ps (re + b), ib = _mm_loadu_ps (im + b);
                const __m128 ra = _mm_loadu_ps (re + a), ia = _mm_loadu_ps (im + a);
                const __m128 tr = _mm_sub_ps (_mm_mul_ps (rb, c), _mm_mul_ps (ib, s));
                const __m128 ti = _mm_add_ps (_mm_mul_ps (rb, s), _mm_mul_ps (ib, c));
                _mm_storeu_ps (re + b, _mm_sub_ps (ra, tr));
                _mm_storeu_ps (im + b, _mm_sub_ps (ia, ti));
                _mm_storeu_ps (re + a, _mm_add_ps (ra, tr));
                _mm_storeu_ps (im + a, _mm_add_ps (ia, ti));
            }
        }
#endif
}

void Fft::forwardStereo (float* re, float* im, float* leftRe, float* leftIm, float* rightRe,
                         float* rightIm) const noexcept
{
    forward (re, im);
    constexpr float scale = 1.0f / kSize;

    // Bins 0 and 128 are their own mirror images, so the real part belongs wholly to left and the
    // imaginary part to right. The loop below leaves them out.
    leftRe[0] = re[0] * scale;
    leftIm[0] = 0.0f;
    rightRe[0] = im[0] * scale;
    rightIm[0] = 0.0f;
    leftRe[kSize / 2] = re[kSize / 2] * scale;
    leftIm[kSize / 2] = 0.0f;
    rightRe[kSize / 2] = im[kSize / 2] * scale;
    rightIm[kSize / 2] = 0.0f;

    for (int k = 1; k < kSize / 2; ++k)
    {
        const float ar = re[k], ai = im[k];
        const float br = re[kSize - k], bi = im[kSize - k];
        // left = (Z[k] + conj Z[N-k]) / 2, right = (Z[k] - conj Z[N-k]) / 2i
        leftRe[k] = 0.5f * (ar + br) * scale;
        leftIm[k] = 0.5f * (ai - bi) * scale;
        rightRe[k] = 0.5f * (ai + bi) * scale;
        rightIm[k] = -0.5f * (ar - br) * scale;
    }
}

} // namespace dsp
