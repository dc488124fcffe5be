#include "dsp_Fft.h"

#include <cmath>
#include <utility>

namespace dsp
{

Fft::Fft()
{
    for (int k = 0; k < (int) sine.size(); ++k)
        sine[(std::size_t) k] = (float) std::sin (2.0 * 3.14159265358979323846 * k / kSize);

    // Incremental reverse counter: each next index adds the highest bit that
    // is clear, carrying downwards.
    int reversed = 0;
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
}

void Fft::transform (float* re, float* im, float sign) const noexcept
{
    for (int i = 0; i < kSize; ++i)
    {
        const int j = bitReverse[(std::size_t) i];
        if (i < j)
        {
            std::swap (re[i], re[j]);
            std::swap (im[i], im[j]);
        }
    }

    for (int half = 1; half < kSize; half <<= 1)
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
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
        }
    }
}

void Fft::forwardStereo (float* re, float* im, float* leftRe, float* leftIm, float* rightRe,
                         float* rightIm) const noexcept
{
    forward (re, im);
    constexpr float scale = 1.0f / kSize;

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
