#include "dsp_HSLQ_Filter.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dsp
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// Zeroth-order modified Bessel function of the first kind (series).
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

// Kaiser-windowed sinc, cutoff 1800 Hz at 44,100 Hz, beta for about 79 dB of
// stopband attenuation; normalised to unity DC gain.
std::array<float, HSLQ_Filter::kTaps> designPrototype()
{
    constexpr double cutoff = 1800.0 / 44100.0;
    constexpr double beta = 7.75;
    constexpr double centre = (HSLQ_Filter::kTaps - 1) * 0.5;

    std::array<double, HSLQ_Filter::kTaps> taps {};
    double sum = 0.0;
    for (int t = 0; t < HSLQ_Filter::kTaps; ++t)
    {
        const double x = t - centre;
        const double sinc = 2.0 * cutoff * (x == 0.0 ? 1.0 : std::sin (2.0 * kPi * cutoff * x) / (2.0 * kPi * cutoff * x));
        const double ratio = x / centre;
        const double window = besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - ratio * ratio))) / besselI0 (beta);
        taps[(std::size_t) t] = sinc * window;
        sum += taps[(std::size_t) t];
    }

    std::array<float, HSLQ_Filter::kTaps> result {};
    for (int t = 0; t < HSLQ_Filter::kTaps; ++t)
        result[(std::size_t) t] = (float) (taps[(std::size_t) t] / sum);
    return result;
}
} // namespace

const std::array<float, HSLQ_Filter::kTaps>& HSLQ_Filter::prototype()
{
    static const auto taps = designPrototype();
    return taps;
}

HSLQ_Interpolator::HSLQ_Interpolator()
{
    const auto& h = HSLQ_Filter::prototype();
    for (int t = 0; t < HSLQ_Filter::kTaps; ++t)
        coefficients[(std::size_t) t] = h[(std::size_t) t] * (float) HSLQ_Filter::kFactor;
}

void HSLQ_Interpolator::reset() noexcept
{
    historyIndex = HSLQ_Filter::kTapsPerPhase - 1;
    historyLeft.fill (0.0f);
    historyRight.fill (0.0f);
}

void HSLQ_Interpolator::run (const vqxfrm::Float2* low, int lowCount, vqxfrm::Float2* out) noexcept
{
    constexpr int taps = HSLQ_Filter::kTapsPerPhase;
    for (int k = 0; k < lowCount; ++k)
    {
        // The history index points at the newest frame; older ones follow.
        historyIndex = historyIndex == 0 ? taps - 1 : historyIndex - 1;
        historyLeft[(std::size_t) historyIndex] = low[k].left;
        historyRight[(std::size_t) historyIndex] = low[k].right;

#if defined(__SSE2__)
        // The eight phases side by side, one lane each: tap j of phase p is
        // coefficient p + 8j, so a tap's coefficients for all phases are
        // adjacent. Every lane adds its products in the order of the scalar
        // loop below (tap 0 first, from 0.0), so each output is the same.
        __m128 left0 = _mm_setzero_ps(), left1 = _mm_setzero_ps();
        __m128 right0 = _mm_setzero_ps(), right1 = _mm_setzero_ps();
        int index = historyIndex;
        for (int j = 0; j < taps; ++j)
        {
            const float* c = coefficients.data() + HSLQ_Filter::kFactor * j;
            const __m128 c0 = _mm_loadu_ps (c), c1 = _mm_loadu_ps (c + 4);
            const __m128 l = _mm_set1_ps (historyLeft[(std::size_t) index]);
            const __m128 r = _mm_set1_ps (historyRight[(std::size_t) index]);
            left0 = _mm_add_ps (left0, _mm_mul_ps (c0, l));
            left1 = _mm_add_ps (left1, _mm_mul_ps (c1, l));
            right0 = _mm_add_ps (right0, _mm_mul_ps (c0, r));
            right1 = _mm_add_ps (right1, _mm_mul_ps (c1, r));
            index = index == taps - 1 ? 0 : index + 1;
        }
        // Float2 is two floats, left first: interleave the lanes into frames.
        auto* frames = reinterpret_cast<float*> (out + k * HSLQ_Filter::kFactor);
        _mm_storeu_ps (frames, _mm_unpacklo_ps (left0, right0));
        _mm_storeu_ps (frames + 4, _mm_unpackhi_ps (left0, right0));
        _mm_storeu_ps (frames + 8, _mm_unpacklo_ps (left1, right1));
        _mm_storeu_ps (frames + 12, _mm_unpackhi_ps (left1, right1));
#else
        for (int phase = 0; phase < HSLQ_Filter::kFactor; ++phase)
        {
            float left = 0.0f, right = 0.0f;
            int index = historyIndex;
            for (int j = 0; j < taps; ++j)
            {
                const float c = coefficients[(std::size_t) (phase + HSLQ_Filter::kFactor * j)];
                left += c * historyLeft[(std::size_t) index];
                right += c * historyRight[(std::size_t) index];
                index = index == taps - 1 ? 0 : index + 1;
            }
            out[k * HSLQ_Filter::kFactor + phase] = vqxfrm::Float2 (left, right);
        }
#endif
    }
}

} // namespace dsp
