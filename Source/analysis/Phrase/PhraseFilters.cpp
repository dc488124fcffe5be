/*
 * Computes the coefficients of second-order and first-order filter sections, runs them over sample
 * arrays in place, and provides a radix-2 complex FFT. The design functions write normalised
 * coefficients (leading denominator term 1) and zero the section's two state values. The run
 * functions carry that state from call to call, so a signal may be fed in consecutive blocks once
 * its section is designed. The FFT works in two steps: initFftPlan builds the sine table and swap
 * list for one size, then fftRadix2Complex reads them without changing the plan.
 */
#include "PhraseFilters.h"

#include <cmath>
#include <utility>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// c = K / fs with K = 2 fs tan(pi fc / fs).
double prewarped (double cutoff, double sampleRate) noexcept
{
    return 2.0 * std::tan (2.0 * std::numbers::pi * cutoff / (2.0 * sampleRate));
}

void clearState (BiquadSection& s) noexcept
{
    s.z1 = 0.0;
    s.z2 = 0.0;
}
} // namespace

// Bilinear transform of a second-order lowpass, scaled by n so that the leading denominator term
// is 1. The gain at zero frequency is exactly 1, since b0 + b1 + b2 and 1 + a1 + a2 both come to
// 4dn. With cutoff = sampleRate / 4, c is 2 and d is 4, so a1 vanishes.
void designLowpassSection (BiquadSection& s, double g, double cutoff, double sampleRate) noexcept
{
    const double c = prewarped (cutoff, sampleRate);
    const double d = c * c;
    const double e = c * g;
    const double n = 1.0 / (e + 4.0 + d);
    s.b0 = d * n;
    s.b1 = 2.0 * d * n;
    s.b2 = d * n;
    s.a1 = 2.0 * (d - 4.0) * n;
    s.a2 = (4.0 - e + d) * n;
    clearState (s);
}

void designHighpassSection (BiquadSection& s, double g, double cutoff, double sampleRate) noexcept
{
    const double c = prewarped (cutoff, sampleRate);
    const double d = c * c;
    const double e = c * g;
    const double n = 1.0 / (e + 4.0 + d);
    // The denominator is the lowpass one; only the numerator differs. Its terms 4, -8, 4 sum to
    // zero, which blocks a constant input, while the gain at half the sample rate is 1.
    s.b0 = 4.0 * n;
    s.b1 = -8.0 * n;
    s.b2 = 4.0 * n;
    s.a1 = 2.0 * (d - 4.0) * n;
    s.a2 = (4.0 - e + d) * n;
    clearState (s);
}

bool designDecimationFilter (DecimationFilter& filter, std::int32_t factor, double cutoff, double sampleRate) noexcept
{
    // Written as a negated comparison so that a NaN sample rate is refused too; on refusal the
    // filter is left as it was.
    if (! (sampleRate > 0.0) || factor < 2)
        return false;
    for (int k = 0; k < 4; ++k)
        designLowpassSection (filter.sections[k], kEighthOrderDamping[k], cutoff, sampleRate);
    filter.factor = factor;
    return true;
}

void designLowpass2 (BiquadSection& s, double cutoff, double sampleRate) noexcept
{
    const double k = std::tan (std::numbers::pi * cutoff / sampleRate);
    // The sqrt2 term gives the Butterworth response. For cutoff = sampleRate / 4, k is 1, norm
    // about 3.414, b0 about 0.293 and a1 is 0.
    const double norm = 1.0 + std::numbers::sqrt2 * k + k * k;
    s.b0 = k * k / norm;
    s.b1 = 2.0 * s.b0;
    s.b2 = s.b0;
    s.a1 = 2.0 * (k * k - 1.0) / norm;
    s.a2 = (1.0 - std::numbers::sqrt2 * k + k * k) / norm;
    clearState (s);
}

void designLowpass1 (BiquadSection& s, double cutoff, double sampleRate) noexcept
{
    const double k = std::tan (std::numbers::pi * cutoff / sampleRate);
    s.b0 = k / (1.0 + k);
    s.b1 = s.b0;
    // Zero b2 and a2 let a first-order filter run through the same second-order code.
    s.b2 = 0.0;
    s.a1 = (k - 1.0) / (k + 1.0);
    s.a2 = 0.0;
    clearState (s);
}

void runSectionInPlace (BiquadSection& section, double* data, std::int32_t n) noexcept
{
    biquadSectionRun (section, data, data, n);
}

// Filters with `before`, takes the absolute value, then filters with `after`, all in one pass. The
// two must be distinct sections, or the second state written back would replace the first.
void runRectifiedPairInPlace (BiquadSection& before, BiquadSection& after, double* data, std::int32_t n) noexcept
{
    // Each section does biquadSectionRun's arithmetic in its order; the
    // coefficients and states in locals, which the stores cannot reach.
    const double b0 = before.b0, b1 = before.b1, b2 = before.b2, a1 = before.a1, a2 = before.a2;
    const double c0 = after.b0, c1 = after.b1, c2 = after.b2, d1 = after.a1, d2 = after.a2;
    double z1 = before.z1, z2 = before.z2, w1 = after.z1, w2 = after.z2;
    for (std::int32_t i = 0; i < n; ++i)
    {
        const double x = data[i];
        double y = b0 * x + z1;
        // z1 needs the old z2, so it is updated first. Both feedback terms use the signed y, which
        // is why rectification comes after them.
        z1 = b1 * x + z2 - a1 * y;
        z2 = b2 * x - a2 * y;
        y = y < 0.0 ? -y : y;
        const double v = c0 * y + w1;
        w1 = c1 * y + w2 - d1 * v;
        w2 = c2 * y - d2 * v;
        data[i] = v;
    }
    before.z1 = z1;
    before.z2 = z2;
    after.z1 = w1;
    after.z2 = w2;
}

bool initFftPlan (FftPlan& plan, std::int32_t n) noexcept
{
    plan = FftPlan {};
    // Accepts powers of two from 8 up; n & (n - 1) is zero only when a single bit is set.
    if (n <= 7 || (n & (n - 1)) != 0)
        return false;
    try
    {
        // The extra quarter period lets one table serve both functions: cos at index j is the sine
        // at j + n / 4.
        plan.sineTable.resize ((std::size_t) (n + n / 4));
        for (std::int32_t j = 0; j < n + n / 4; ++j)
            plan.sineTable[(std::size_t) j] = std::sin (2.0 * std::numbers::pi * j / n);
        plan.swapTo.reserve ((std::size_t) n / 2);
        plan.swapFrom.reserve ((std::size_t) n / 2);
        std::int32_t r = 0;
        for (std::int32_t j = 0; j < n; ++j)
        {
            // r is j with its bits reversed. Listing a pair only when j < r records each swap
            // once; doing it twice would undo it. For n = 8 the pairs are 1 with 4 and 3 with 6.
            if (j < r)
            {
                plan.swapTo.push_back (r);
                plan.swapFrom.push_back (j);
            }
            std::int32_t h = n / 2;
            // Adds one to r from the top bit down, carrying towards the low bits. The h >= 1 test
            // ends the loop after the last j, when every bit has been cleared.
            while (h >= 1 && h <= r)
            {
                r -= h;
                h /= 2;
            }
            r += h;
        }
        plan.buffer.assign ((std::size_t) n, 0.0);
    }
    catch (...)
    {
        plan = FftPlan {};
        return false;
    }
    plan.swapCount = (std::int32_t) plan.swapTo.size();
    plan.size = n;
    plan.inverseSize = 1.0 / n;
    return true;
}

// Transforms n interleaved (re, im) pairs, 2n doubles, in place with the negative exponent and no
// scaling by 1 / n.
bool fftRadix2Complex (const FftPlan& plan, double* buffer) noexcept
{
    const std::int32_t n = plan.size;
    if (n < 8)
        return false;
    for (std::int32_t k = 0; k < plan.swapCount; ++k)
    {
        const std::int32_t a = plan.swapFrom[(std::size_t) k], b = plan.swapTo[(std::size_t) k];
        std::swap (buffer[2 * a], buffer[2 * b]);
        std::swap (buffer[2 * a + 1], buffer[2 * b + 1]);
    }
    const double* sine = plan.sineTable.data();
    const std::int32_t quarter = n / 4;
#if defined(__SSE2__)
    // The butterflies of a stage touch pairs of their own, so they may go in
    // any order: block after block, each block's butterflies in a row, so
    // the long stages run through contiguous memory instead of a few
    // butterflies per twiddle. Each butterfly's (re, im) is one register:
    // lane 0 does re * cs + im * sn, lane 1 im * cs + re * -sn (the same
    // value as im * cs - re * sn), then the same sum and difference.
    for (std::int32_t h = 1; h < n; h *= 2)
    {
        // Turns the butterfly index into a table index: for n = 8 and h = 2 the step is 2, so i =
        // 1 reads 90 degrees.
        const std::int32_t step = n / (2 * h);
        for (std::int32_t p = 0; p < n; p += 2 * h)
            for (std::int32_t i = 0; i < h; ++i)
            {
                const double cs = sine[i * step + quarter], sn = sine[i * step];
                double* a = buffer + 2 * (p + i);
                double* b = a + 2 * h;
                const __m128d x = _mm_loadu_pd (a), y = _mm_loadu_pd (b);
                const __m128d t = _mm_add_pd (_mm_mul_pd (y, _mm_set1_pd (cs)),
                                              _mm_mul_pd (_mm_shuffle_pd (y, y, 1), _mm_set_pd (-sn, sn)));
                _mm_storeu_pd (b, _mm_sub_pd (x, t));
                _mm_storeu_pd (a, _mm_add_pd (x, t));
            }
    }
#else
    for (std::int32_t h = 1; h < n; h *= 2)
    {
        const std::int32_t step = n / (2 * h);
        for (std::int32_t i = 0; i < h; ++i)
        {
            const double cs = sine[i * step + quarter], sn = sine[i * step];
            for (std::int32_t p = i; p < n; p += 2 * h)
            {
                double* a = buffer + 2 * p;
                double* b = buffer + 2 * (p + h);
                const double r = b[0] * cs + b[1] * sn;
                const double s = b[1] * cs - b[0] * sn;
                // b is written before a is updated, because both results need the old a.
                b[0] = a[0] - r;
                b[1] = a[1] - s;
                a[0] += r;
                a[1] += s;
            }
        }
    }
#endif
    return true;
}
