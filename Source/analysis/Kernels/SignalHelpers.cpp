#include "SignalHelpers.h"

#include "Source/analysis/Beat/FmaClones.h"
#include "Source/analysis/Beat/SectionLanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{

constexpr float fromBits (std::uint32_t bits) noexcept { return std::bit_cast<float> (bits); }

// Denominator of the eighth-order low-pass: c[k] weighs w k samples back.
constexpr float kLowpassFeedback[9] = { 0.0f,
                                        fromBits (0x40CC7DDE), fromBits (0xC19000B1),
                                        fromBits (0x41E95E69), fromBits (0xC1EDD9DB),
                                        fromBits (0x419C0B89), fromBits (0xC100A7EB),
                                        fromBits (0x3FF3AB6C), fromBits (0xBE4ADABB) };
// Numerator g (1 + z^-1)^8: the binomial weights times g.
constexpr float kGain1 = fromBits (0x343D40B5);
constexpr float kGain8 = fromBits (0x35BD40B5);
constexpr float kGain28 = fromBits (0x36A5989F);
constexpr float kGain56 = fromBits (0x3725989F);
constexpr float kGain70 = fromBits (0x374EFEC6);

} // namespace

void biquadSectionRun (BiquadCascade::Section& s, const double* in, double* out, std::int32_t n) noexcept
{
    double z1 = s.z1, z2 = s.z2;
    for (std::int32_t i = 0; i < n; ++i)
    {
        const double x = in[i];
        const double y = s.b0 * x + z1;
        z1 = s.b1 * x + z2 - s.a1 * y;
        z2 = s.b2 * x - s.a2 * y;
        out[i] = y;
    }
    s.z1 = z1;
    s.z2 = z2;
}

namespace
{
// A section's coefficients and state into lane `lane` of the rows b0, b1,
// b2, a1, a2, z1, z2, each row a register's load.
inline void putInLane (const BiquadCascade::Section& section, double (&rows)[7][4], int lane) noexcept
{
    rows[0][lane] = section.b0;
    rows[1][lane] = section.b1;
    rows[2][lane] = section.b2;
    rows[3][lane] = section.a1;
    rows[4][lane] = section.a2;
    rows[5][lane] = section.z1;
    rows[6][lane] = section.z2;
}

// Sections sample by sample: each does exactly the arithmetic of
// biquadSectionRun (products and sums each rounded, in its order), so their
// recursions overlap in the processor while every value stays the same.
// `in` may be `out`: each sample is read before it is written.
template <int K>
void sectionChain (BiquadCascade::Section* const* sections, const double* in, double* out, std::int32_t n) noexcept
{
    double b0[K], b1[K], b2[K], a1[K], a2[K], z1[K], z2[K];
    for (int s = 0; s < K; ++s)
    {
        const auto& section = *sections[s];
        b0[s] = section.b0;
        b1[s] = section.b1;
        b2[s] = section.b2;
        a1[s] = section.a1;
        a2[s] = section.a2;
        z1[s] = section.z1;
        z2[s] = section.z2;
    }
    for (std::int32_t i = 0; i < n; ++i)
    {
        double x = in[i];
        for (int s = 0; s < K; ++s)
        {
            const double y = b0[s] * x + z1[s];
            z1[s] = b1[s] * x + z2[s] - a1[s] * y;
            z2[s] = b2[s] * x - a2[s] * y;
            x = y;
        }
        out[i] = x;
    }
    for (int s = 0; s < K; ++s)
    {
        sections[s]->z1 = z1[s];
        sections[s]->z2 = z2[s];
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
#define DJ_SECTION_WAVE 1
// AVX2 without FMA: the compiler cannot fuse a product into a sum, so each
// lane rounds every product and sum as the scalar code does.
#define DJ_SECTION_WAVE_TARGET __attribute__ ((target ("avx2")))

bool sectionWaveAvailable() noexcept
{
    static const bool available = __builtin_cpu_supports ("avx2");
    return available;
}

// One step of four sections in the four lanes, lane s on its own input:
// biquadSectionRun's arithmetic in its order, each product and sum rounded.
[[gnu::always_inline]] DJ_SECTION_WAVE_TARGET inline __m256d sectionWaveStep (
    __m256d x, __m256d b0, __m256d b1, __m256d b2, __m256d a1, __m256d a2, __m256d& z1, __m256d& z2) noexcept
{
    const __m256d y = _mm256_add_pd (_mm256_mul_pd (b0, x), z1);
    z1 = _mm256_sub_pd (_mm256_add_pd (_mm256_mul_pd (b1, x), z2), _mm256_mul_pd (a1, y));
    z2 = _mm256_sub_pd (_mm256_mul_pd (b2, x), _mm256_mul_pd (a2, y));
    return y;
}

// A step of the wave (below) where some lane has no sample, the wave
// filling or draining: that lane's state stays as it was.
DJ_SECTION_WAVE_TARGET
void sectionWavePartialStep (std::int32_t t, const double* in, double* out, std::int32_t n, __m256d b0, __m256d b1,
                             __m256d b2, __m256d a1, __m256d a2, __m256d& y, __m256d& z1, __m256d& z2) noexcept
{
    const __m256d x = _mm256_blend_pd (_mm256_permute4x64_pd (y, _MM_SHUFFLE (2, 1, 0, 0)),
                                       _mm256_set1_pd (t < n ? in[t] : 0.0), 0x1);
    const __m256d z1Before = z1, z2Before = z2;
    y = sectionWaveStep (x, b0, b1, b2, a1, a2, z1, z2);
    alignas (32) double idle[4];
    for (int s = 0; s < 4; ++s)
        idle[s] = t - s >= 0 && t - s < n ? 0.0 : -1.0;
    const __m256d mask = _mm256_load_pd (idle);
    z1 = _mm256_blendv_pd (z1, z1Before, mask);
    z2 = _mm256_blendv_pd (z2, z2Before, mask);
    if (t >= 3 && t - 3 < n)
    {
        alignas (32) double lanes[4];
        _mm256_store_pd (lanes, y);
        out[t - 3] = lanes[3];
    }
}

// Four chained sections as a wave: at step t lane s filters sample t - s,
// taking lane s - 1's output of the step before. The four recursions run
// in one register instead of one after the other in scalar code; each
// section sees the samples in order and does the same arithmetic, so every
// value is sectionChain<4>'s. `in` may be `out`: out[t - 3] is written
// after in[t] is read.
DJ_SECTION_WAVE_TARGET
void sectionWave (BiquadCascade::Section* const* sections, const double* in, double* out, std::int32_t n) noexcept
{
    alignas (32) double v[7][4];
    for (int s = 0; s < 4; ++s)
        putInLane (*sections[s], v, s);
    const __m256d b0 = _mm256_load_pd (v[0]), b1 = _mm256_load_pd (v[1]), b2 = _mm256_load_pd (v[2]);
    const __m256d a1 = _mm256_load_pd (v[3]), a2 = _mm256_load_pd (v[4]);
    __m256d z1 = _mm256_load_pd (v[5]), z2 = _mm256_load_pd (v[6]);
    __m256d y = _mm256_setzero_pd();

    std::int32_t t = 0;
    for (; t < std::min (n, 3); ++t)
        sectionWavePartialStep (t, in, out, n, b0, b1, b2, a1, a2, y, z1, z2);
    for (; t < n; ++t)
    {
        const __m256d x =
            _mm256_blend_pd (_mm256_permute4x64_pd (y, _MM_SHUFFLE (2, 1, 0, 0)), _mm256_set1_pd (in[t]), 0x1);
        y = sectionWaveStep (x, b0, b1, b2, a1, a2, z1, z2);
        out[t - 3] = _mm256_cvtsd_f64 (_mm256_permute4x64_pd (y, _MM_SHUFFLE (3, 3, 3, 3)));
    }
    for (; t < n + 3; ++t)
        sectionWavePartialStep (t, in, out, n, b0, b1, b2, a1, a2, y, z1, z2);

    _mm256_store_pd (v[5], z1);
    _mm256_store_pd (v[6], z2);
    for (int s = 0; s < 4; ++s)
    {
        sections[s]->z1 = v[5][s];
        sections[s]->z2 = v[6][s];
    }
}
#else
#define DJ_SECTION_WAVE 0
#endif

// Four chained sections, as a wave in lanes where the processor has them.
void chainOfFour (BiquadCascade::Section* const* sections, const double* in, double* out, std::int32_t n) noexcept
{
#if DJ_SECTION_WAVE
    if (n > 0 && sectionWaveAvailable())
        return sectionWave (sections, in, out, n);
#endif
    sectionChain<4> (sections, in, out, n);
}
} // namespace

void biquadSectionsRun (BiquadCascade::Section* const* sections, int count, double* data, std::int32_t n) noexcept
{
    // Four at a time at most: beyond that the states no longer fit the
    // registers.
    for (; count >= 4; count -= 4, sections += 4)
        chainOfFour (sections, data, data, n);
    switch (count)
    {
        case 3: sectionChain<3> (sections, data, data, n); break;
        case 2: sectionChain<2> (sections, data, data, n); break;
        case 1: sectionChain<1> (sections, data, data, n); break;
        default: break;
    }
}

bool biquadCascadeRun (BiquadCascade& cascade, const AnalysisDoubleArray& input,
                       AnalysisDoubleArray& output) noexcept
{
    const auto factor = cascade.factor;
    const auto count = input.count;
    if (factor < 2 || count < 0)
        return false;
    // The input may be the output itself: take its storage before sizing.
    const double* source = input.data;
    if (AnalysisDoubleArray::setSize (output, count, false) == nullptr)
        return false;
    if (source == nullptr)
        return false;

    // The four sections sample by sample, the block walked once instead of
    // four times, with the same values as running them one after the other.
    double* filtered = output.data;
    BiquadCascade::Section* const sections[] = { &cascade.sections[0], &cascade.sections[1], &cascade.sections[2],
                                                 &cascade.sections[3] };
    chainOfFour (sections, source, filtered, count);

    const auto kept = count / factor;
    for (std::int32_t i = 0; i < kept; ++i)
        filtered[i] = filtered[(i + 1) * factor - 1];

    return AnalysisDoubleArray::resize (output, kept, false) != nullptr;
}

#if DJ_SECTION_LANES
namespace
{
// Three cascades over the same samples, into filtered[0..2]: the three
// cascades' section s side by side in the lanes of one register, each lane
// doing exactly biquadSectionRun's arithmetic (products and sums each
// rounded, in its order).
DJ_SECTION_LANES_TARGET
void threeCascadesInLanes (BiquadCascade* const (&cascades)[3], const double* source, double* const (&filtered)[3],
                           std::int32_t count) noexcept
{
    constexpr int kSections = 4;
    __m256d b0[kSections], b1[kSections], b2[kSections], a1[kSections], a2[kSections], z1[kSections], z2[kSections];
    for (int s = 0; s < kSections; ++s)
    {
        // Lane c holds cascade c's value; the fourth lane is empty (zero).
        double v[7][4] = {};
        for (int c = 0; c < 3; ++c)
            putInLane (cascades[c]->sections[s], v, c);
        b0[s] = _mm256_loadu_pd (v[0]);
        b1[s] = _mm256_loadu_pd (v[1]);
        b2[s] = _mm256_loadu_pd (v[2]);
        a1[s] = _mm256_loadu_pd (v[3]);
        a2[s] = _mm256_loadu_pd (v[4]);
        z1[s] = _mm256_loadu_pd (v[5]);
        z2[s] = _mm256_loadu_pd (v[6]);
    }
    alignas (32) double out[4];
    for (std::int32_t i = 0; i < count; ++i)
    {
        __m256d x = _mm256_set1_pd (source[i]);
        for (int s = 0; s < kSections; ++s)
        {
            const __m256d y = _mm256_add_pd (_mm256_mul_pd (b0[s], x), z1[s]);
            z1[s] = _mm256_sub_pd (_mm256_add_pd (_mm256_mul_pd (b1[s], x), z2[s]), _mm256_mul_pd (a1[s], y));
            z2[s] = _mm256_sub_pd (_mm256_mul_pd (b2[s], x), _mm256_mul_pd (a2[s], y));
            x = y;
        }
        _mm256_store_pd (out, x);
        filtered[0][i] = out[0];
        filtered[1][i] = out[1];
        filtered[2][i] = out[2];
    }
    for (int s = 0; s < kSections; ++s)
    {
        alignas (32) double v1[4], v2[4];
        _mm256_store_pd (v1, z1[s]);
        _mm256_store_pd (v2, z2[s]);
        for (int c = 0; c < 3; ++c)
        {
            cascades[c]->sections[s].z1 = v1[c];
            cascades[c]->sections[s].z2 = v2[c];
        }
    }
}
} // namespace
#endif

bool biquadCascadeRunThree (BiquadCascade* const (&cascades)[3], const AnalysisDoubleArray& input,
                            AnalysisDoubleArray* const (&outputs)[3]) noexcept
{
#if DJ_SECTION_LANES
    const auto count = input.count;
    bool lanes = balib::sectionLanesAvailable() && count >= 0 && input.data != nullptr;
    for (int c = 0; c < 3; ++c)
        lanes = lanes && cascades[c]->factor >= 2 && outputs[c] != &input;
    if (lanes)
    {
        for (int c = 0; c < 3; ++c)
            if (AnalysisDoubleArray::setSize (*outputs[c], count, false) == nullptr)
                return false;
        threeCascadesInLanes (cascades, input.data, { outputs[0]->data, outputs[1]->data, outputs[2]->data }, count);
        for (int c = 0; c < 3; ++c)
        {
            const auto factor = cascades[c]->factor;
            double* filtered = outputs[c]->data;
            const auto kept = count / factor;
            for (std::int32_t i = 0; i < kept; ++i)
                filtered[i] = filtered[(i + 1) * factor - 1];
            if (AnalysisDoubleArray::resize (*outputs[c], kept, false) == nullptr)
                return false;
        }
        return true;
    }
#endif
    for (int c = 0; c < 3; ++c)
        if (! biquadCascadeRun (*cascades[c], input, *outputs[c]))
            return false;
    return true;
}

// A hot loop of the first pass: where the processor has fused multiply-add
// instructions a clone uses them in place of the library call; std::fmaf is
// exactly rounded either way, so the results are the same.
DJ_FMA_CLONES
void decimateLowpass8 (const Analyzer* analyzer, float* destination, std::int32_t outputCount,
                       const float* input, std::int32_t inputCount, std::int32_t step,
                       std::int32_t /*sourceRate*/, float* work) noexcept
{
    if (analyzer == nullptr || work == nullptr)
        return;

    // hk is w k samples back; every block starts from rest. Named scalars,
    // not an array: the compiler packed an array's shift into vector
    // shuffles that lay on the recursion's path, sample after sample.
    float h1 = 0.0f, h2 = 0.0f, h3 = 0.0f, h4 = 0.0f, h5 = 0.0f, h6 = 0.0f, h7 = 0.0f, h8 = 0.0f;
    for (std::int32_t i = 0; i < inputCount; ++i)
    {
        float feedback = kLowpassFeedback[8] * h8;
        feedback = std::fmaf (kLowpassFeedback[7], h7, feedback);
        feedback = std::fmaf (kLowpassFeedback[6], h6, feedback);
        feedback = std::fmaf (kLowpassFeedback[5], h5, feedback);
        feedback = std::fmaf (kLowpassFeedback[4], h4, feedback);
        feedback = std::fmaf (kLowpassFeedback[3], h3, feedback);
        feedback = std::fmaf (kLowpassFeedback[2], h2, feedback);
        feedback = std::fmaf (kLowpassFeedback[1], h1, feedback);
        const float w = input[i] + feedback;

        float y = kGain70 * h4;
        y = std::fmaf (kGain56, h3 + h5, y);
        y = std::fmaf (kGain28, h2 + h6, y);
        y = std::fmaf (kGain8, h1 + h7, y);
        y = std::fmaf (kGain1, w + h8, y);
        work[i] = y;

        h8 = h7;
        h7 = h6;
        h6 = h5;
        h5 = h4;
        h4 = h3;
        h3 = h2;
        h2 = h1;
        h1 = w;
    }

    for (std::int32_t i = 0; i < outputCount; ++i)
        destination[i] = work[7 + i * step];
}

bool decimateLanesAvailable() noexcept
{
#if DJ_SECTION_LANES
    return balib::sectionLanesAvailable();
#else
    return false;
#endif
}

#if DJ_SECTION_LANES
namespace
{
// Eight samples of eight blocks, rows[c] holding block c's, turned into the
// eight samples' registers: rows[k] then holds sample k of every block, block
// c in lane c. Only moves the values.
DJ_SECTION_LANES_TARGET
inline void transposeEight (__m256 (&rows)[8]) noexcept
{
    const __m256 t0 = _mm256_unpacklo_ps (rows[0], rows[1]), t1 = _mm256_unpackhi_ps (rows[0], rows[1]);
    const __m256 t2 = _mm256_unpacklo_ps (rows[2], rows[3]), t3 = _mm256_unpackhi_ps (rows[2], rows[3]);
    const __m256 t4 = _mm256_unpacklo_ps (rows[4], rows[5]), t5 = _mm256_unpackhi_ps (rows[4], rows[5]);
    const __m256 t6 = _mm256_unpacklo_ps (rows[6], rows[7]), t7 = _mm256_unpackhi_ps (rows[6], rows[7]);
    const __m256 s0 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
    const __m256 s1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
    const __m256 s2 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
    const __m256 s3 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
    const __m256 s4 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (1, 0, 1, 0));
    const __m256 s5 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (3, 2, 3, 2));
    const __m256 s6 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (1, 0, 1, 0));
    const __m256 s7 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (3, 2, 3, 2));
    rows[0] = _mm256_permute2f128_ps (s0, s4, 0x20);
    rows[1] = _mm256_permute2f128_ps (s1, s5, 0x20);
    rows[2] = _mm256_permute2f128_ps (s2, s6, 0x20);
    rows[3] = _mm256_permute2f128_ps (s3, s7, 0x20);
    rows[4] = _mm256_permute2f128_ps (s0, s4, 0x31);
    rows[5] = _mm256_permute2f128_ps (s1, s5, 0x31);
    rows[6] = _mm256_permute2f128_ps (s2, s6, 0x31);
    rows[7] = _mm256_permute2f128_ps (s3, s7, 0x31);
}
} // namespace

DJ_SECTION_LANES_TARGET
void decimateLowpass8Lanes (float* const (&destinations)[kDecimateLanes],
                            const std::int32_t (&outputCounts)[kDecimateLanes],
                            const float* const (&blocks)[kDecimateLanes], std::int32_t inputCount,
                            std::int32_t step) noexcept
{
    static_assert (kDecimateLanes == 8, "one block in each lane of an AVX register");
    std::int32_t outputs = 0;
    for (const auto count : outputCounts)
        outputs = std::max (outputs, count);
    if (outputs <= 0 || step <= 0)
        return;
    // The filter runs up to the last sample any block keeps.
    const auto last = (std::int32_t) std::min<std::int64_t> (7 + (std::int64_t) (outputs - 1) * step, inputCount - 1);

    __m256 feedbackWeight[9];
    for (int k = 1; k <= 8; ++k)
        feedbackWeight[k] = _mm256_set1_ps (kLowpassFeedback[k]);
    const __m256 gain1 = _mm256_set1_ps (kGain1), gain8 = _mm256_set1_ps (kGain8), gain28 = _mm256_set1_ps (kGain28),
                 gain56 = _mm256_set1_ps (kGain56), gain70 = _mm256_set1_ps (kGain70);
    __m256 h1 = _mm256_setzero_ps(), h2 = h1, h3 = h1, h4 = h1, h5 = h1, h6 = h1, h7 = h1, h8 = h1;
    alignas (32) float y[kDecimateLanes];
    std::int32_t next = 7, j = 0;
    __m256 samples[8];
    for (std::int32_t i = 0; i <= last; ++i)
    {
        // Every eighth sample the next eight of each block, read along the
        // blocks and turned into one register per sample.
        if ((i & 7) == 0)
        {
            for (std::int32_t c = 0; c < kDecimateLanes; ++c)
                samples[c] = _mm256_loadu_ps (blocks[c] + i);
            transposeEight (samples);
        }
        __m256 feedback = _mm256_mul_ps (feedbackWeight[8], h8);
        feedback = _mm256_fmadd_ps (feedbackWeight[7], h7, feedback);
        feedback = _mm256_fmadd_ps (feedbackWeight[6], h6, feedback);
        feedback = _mm256_fmadd_ps (feedbackWeight[5], h5, feedback);
        feedback = _mm256_fmadd_ps (feedbackWeight[4], h4, feedback);
        feedback = _mm256_fmadd_ps (feedbackWeight[3], h3, feedback);
        feedback = _mm256_fmadd_ps (feedbackWeight[2], h2, feedback);
        feedback = _mm256_fmadd_ps (feedbackWeight[1], h1, feedback);
        const __m256 w = _mm256_add_ps (samples[i & 7], feedback);

        // Only the kept samples' outputs: the others are never read.
        if (i == next)
        {
            __m256 out = _mm256_mul_ps (gain70, h4);
            out = _mm256_fmadd_ps (gain56, _mm256_add_ps (h3, h5), out);
            out = _mm256_fmadd_ps (gain28, _mm256_add_ps (h2, h6), out);
            out = _mm256_fmadd_ps (gain8, _mm256_add_ps (h1, h7), out);
            out = _mm256_fmadd_ps (gain1, _mm256_add_ps (w, h8), out);
            _mm256_store_ps (y, out);
            for (std::int32_t c = 0; c < kDecimateLanes; ++c)
                if (j < outputCounts[c])
                    destinations[c][j] = y[c];
            ++j;
            next += step;
        }

        h8 = h7;
        h7 = h6;
        h6 = h5;
        h5 = h4;
        h4 = h3;
        h3 = h2;
        h2 = h1;
        h1 = w;
    }
}

DJ_SECTION_LANES_TARGET
void fftRadix2Lanes (std::int32_t n, float* real, float* imaginary, const float* sineTable,
                     const std::int32_t* bitReversal) noexcept
{
    if (sineTable == nullptr || bitReversal == nullptr)
        return;
    const std::int32_t size = n < 0 ? -n : n;
    if (size < 1)
        return;
    auto at = [] (float* values, std::int32_t i) { return values + (std::int64_t) i * kDecimateLanes; };

    for (std::int32_t i = 0; i < size; ++i)
    {
        const auto j = bitReversal[i];
        if (i < j)
        {
            const __m256 ri = _mm256_loadu_ps (at (real, i)), rj = _mm256_loadu_ps (at (real, j));
            const __m256 ii = _mm256_loadu_ps (at (imaginary, i)), ij = _mm256_loadu_ps (at (imaginary, j));
            _mm256_storeu_ps (at (real, i), rj);
            _mm256_storeu_ps (at (real, j), ri);
            _mm256_storeu_ps (at (imaginary, i), ij);
            _mm256_storeu_ps (at (imaginary, j), ii);
        }
    }

    const bool forward = n >= 0;
    const std::int32_t quarter = size / 4;
    for (std::int32_t half = 1; half < size; half *= 2)
    {
        const std::int32_t span = 2 * half;
        const std::int32_t stride = size / span;
        for (std::int32_t t = 0; t < half; ++t)
        {
            const __m256 c = _mm256_set1_ps (sineTable[t * stride + quarter]);
            const __m256 s = _mm256_set1_ps (sineTable[t * stride]);
            for (std::int32_t block = 0; block < size; block += span)
            {
                float* const ri = at (real, block + t);
                float* const ii = at (imaginary, block + t);
                float* const rk = at (real, block + t + half);
                float* const ik = at (imaginary, block + t + half);
                const __m256 r0 = _mm256_loadu_ps (ri), i0 = _mm256_loadu_ps (ii);
                const __m256 r1 = _mm256_loadu_ps (rk), i1 = _mm256_loadu_ps (ik);
                __m256 dx, dy;
                if (forward)
                {
                    dx = _mm256_add_ps (_mm256_mul_ps (r1, c), _mm256_mul_ps (i1, s));
                    dy = _mm256_sub_ps (_mm256_mul_ps (i1, c), _mm256_mul_ps (r1, s));
                }
                else
                {
                    dx = _mm256_sub_ps (_mm256_mul_ps (r1, c), _mm256_mul_ps (i1, s));
                    dy = _mm256_add_ps (_mm256_mul_ps (i1, c), _mm256_mul_ps (r1, s));
                }
                _mm256_storeu_ps (rk, _mm256_sub_ps (r0, dx));
                _mm256_storeu_ps (ri, _mm256_add_ps (r0, dx));
                _mm256_storeu_ps (ik, _mm256_sub_ps (i0, dy));
                _mm256_storeu_ps (ii, _mm256_add_ps (i0, dy));
            }
        }
    }
}

DJ_SECTION_LANES_TARGET
void rowsToLanes (const float* const (&rows)[kDecimateLanes], const float* scale, std::int32_t n,
                  float* lanes) noexcept
{
    __m256 samples[8];
    for (std::int32_t i = 0; i + 8 <= n; i += 8)
    {
        for (std::int32_t c = 0; c < kDecimateLanes; ++c)
            samples[c] = _mm256_loadu_ps (rows[c] + i);
        transposeEight (samples);
        for (std::int32_t k = 0; k < 8; ++k)
        {
            const __m256 v = scale != nullptr ? _mm256_mul_ps (_mm256_set1_ps (scale[i + k]), samples[k]) : samples[k];
            _mm256_storeu_ps (lanes + (std::int64_t) (i + k) * kDecimateLanes, v);
        }
    }
}

DJ_SECTION_LANES_TARGET
void lanesToRows (const float* lanes, std::int32_t n, float* const (&rows)[kDecimateLanes]) noexcept
{
    __m256 samples[8];
    for (std::int32_t i = 0; i + 8 <= n; i += 8)
    {
        for (std::int32_t k = 0; k < 8; ++k)
            samples[k] = _mm256_loadu_ps (lanes + (std::int64_t) (i + k) * kDecimateLanes);
        transposeEight (samples);
        for (std::int32_t c = 0; c < kDecimateLanes; ++c)
            _mm256_storeu_ps (rows[c] + i, samples[c]);
    }
}
#else
void fftRadix2Lanes (std::int32_t, float*, float*, const float*, const std::int32_t*) noexcept {}
void rowsToLanes (const float* const (&)[kDecimateLanes], const float*, std::int32_t, float*) noexcept {}
void lanesToRows (const float*, std::int32_t, float* const (&)[kDecimateLanes]) noexcept {}

void decimateLowpass8Lanes (float* const (&)[kDecimateLanes], const std::int32_t (&)[kDecimateLanes],
                            const float* const (&)[kDecimateLanes], std::int32_t, std::int32_t) noexcept
{
}
#endif

namespace
{
// The butterflies of one stage between the blocks' first halves (ri, ii)
// and second halves (rk, ik), `count` of them, with their twiddles.
template <bool Forward>
inline void butterflies (float* __restrict ri, float* __restrict ii, float* __restrict rk, float* __restrict ik,
                         const float* __restrict c, const float* __restrict s, std::int32_t count) noexcept
{
    for (std::int32_t t = 0; t < count; ++t)
    {
        float dx, dy;
        if (Forward)
        {
            dx = rk[t] * c[t] + ik[t] * s[t];
            dy = ik[t] * c[t] - rk[t] * s[t];
        }
        else
        {
            dx = rk[t] * c[t] - ik[t] * s[t];
            dy = ik[t] * c[t] + rk[t] * s[t];
        }
        rk[t] = ri[t] - dx;
        ri[t] = ri[t] + dx;
        ik[t] = ii[t] - dy;
        ii[t] = ii[t] + dy;
    }
}

// A stage whose blocks hold fewer pairs than a register: the pairs of every
// block with their Half twiddles, block after block, so that the compiler
// does several blocks at once.
template <std::int32_t Half, bool Forward>
inline void shortStage (float* __restrict real, float* __restrict imaginary, const float* sineTable,
                        std::int32_t size) noexcept
{
    const std::int32_t stride = size / (2 * Half), quarter = size / 4;
    float c[Half], s[Half];
    for (std::int32_t j = 0; j < Half; ++j)
    {
        c[j] = sineTable[j * stride + quarter];
        s[j] = sineTable[j * stride];
    }
    for (std::int32_t block = 0; block < size; block += 2 * Half)
        butterflies<Forward> (real + block, imaginary + block, real + block + Half, imaginary + block + Half, c, s,
                              Half);
}
} // namespace

// The butterflies of a stage touch distinct pairs, so the order they run in
// changes no value: each stage runs them block by block over runs of
// neighbouring pairs, whose twiddles are gathered first, so that the
// compiler does several at once (the clone with the wider registers where
// the processor has them). Every butterfly does its own arithmetic as
// written, each product and sum rounded (no contraction in this library).
DJ_FMA_CLONES
void fftRadix2 (std::int32_t n, float* real, float* imaginary, const float* sineTable,
                const std::int32_t* bitReversal) noexcept
{
    if (sineTable == nullptr || bitReversal == nullptr)
        return;
    const std::int32_t size = n < 0 ? -n : n;
    if (size < 1)
        return;

    for (std::int32_t i = 0; i < size; ++i)
    {
        const auto j = bitReversal[i];
        if (i < j)
        {
            std::swap (real[i], real[j]);
            std::swap (imaginary[i], imaginary[j]);
        }
    }
    if (size < 2)
        return;

    const bool forward = n >= 0;
    const std::int32_t quarter = size / 4;
    constexpr std::int32_t kRun = 64;
    float c[kRun], s[kRun];
    std::int32_t half = 1;
    for (; half < 8 && half < size; half *= 2)
    {
        if (half == 1)
            forward ? shortStage<1, true> (real, imaginary, sineTable, size)
                    : shortStage<1, false> (real, imaginary, sineTable, size);
        else if (half == 2)
            forward ? shortStage<2, true> (real, imaginary, sineTable, size)
                    : shortStage<2, false> (real, imaginary, sineTable, size);
        else
            forward ? shortStage<4, true> (real, imaginary, sineTable, size)
                    : shortStage<4, false> (real, imaginary, sineTable, size);
    }
    for (; half < size; half *= 2)
    {
        const std::int32_t span = 2 * half;
        const std::int32_t stride = size / span;
        for (std::int32_t first = 0; first < half; first += kRun)
        {
            const std::int32_t count = std::min (kRun, half - first);
            for (std::int32_t t = 0; t < count; ++t)
            {
                const std::int32_t h = (first + t) * stride;
                c[t] = sineTable[h + quarter];
                s[t] = sineTable[h];
            }
            for (std::int32_t block = 0; block < size; block += span)
            {
                const std::int32_t i = block + first;
                if (forward)
                    butterflies<true> (real + i, imaginary + i, real + i + half, imaginary + i + half, c, s, count);
                else
                    butterflies<false> (real + i, imaginary + i, real + i + half, imaginary + i + half, c, s, count);
            }
        }
    }
}

void fillFftTables (std::int32_t n, float* sineTable, std::int32_t* bitReversal) noexcept
{
    const std::int32_t entries = n + n / 4;
    for (std::int32_t k = 0; k < entries; ++k)
        sineTable[k] = static_cast<float> (std::sin (2.0 * M_PI * k / n));

    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    for (std::int32_t i = 0; i < n; ++i)
    {
        std::int32_t reversed = 0;
        for (int b = 0; b < bits; ++b)
            if ((i >> b) & 1)
                reversed |= 1 << (bits - 1 - b);
        bitReversal[i] = reversed;
    }
}

void sortFloatsDescending (float* values, std::int32_t* companion, std::int32_t left,
                           std::int32_t right) noexcept
{
    while (left < right)
    {
        const float pivot = values[(left + right) / 2];
        std::int32_t i = left, j = right;
        for (;;)
        {
            while (values[i] > pivot)
                ++i;
            while (pivot > values[j])
                --j;
            if (i >= j)
                break;
            std::swap (values[i], values[j]);
            std::swap (companion[i], companion[j]);
            ++i;
            --j;
        }
        if (left < i - 1)
            sortFloatsDescending (values, companion, left, i - 1);
        left = j + 1;
    }
}

void sortIntsQuick (std::int32_t* values, std::int32_t left, std::int32_t right) noexcept
{
    while (left < right)
    {
        const std::int32_t pivot = values[(left + right) / 2];
        std::int32_t i = left, j = right;
        for (;;)
        {
            while (values[i] < pivot)
                ++i;
            while (pivot < values[j])
                --j;
            if (i >= j)
                break;
            std::swap (values[i], values[j]);
            ++i;
            --j;
        }
        if (left < i - 1)
            sortIntsQuick (values, left, i - 1);
        left = j + 1;
    }
}
