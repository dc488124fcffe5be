#include "KeyDetector.h"

#include "SignalHelpers.h"

#include "Source/analysis/Beat/AnalysisStop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define DJ_KEY_LANES 1
#else
#define DJ_KEY_LANES 0
#endif

namespace
{

constexpr float kPi = 3.14159265358979323846f;
constexpr float kSmallestNormal = 1.1754944e-38f;
constexpr float kEpsilon = 1.1920929e-07f;

// 2^(p/12) for p = 1 .. 24.
constexpr float kSemitoneRatio[25] = { 1.0f,      1.0594631f, 1.122462f,  1.1892071f, 1.2599211f,
                                       1.3348398f, 1.4142135f, 1.4983071f, 1.587401f,  1.6817929f,
                                       1.7817975f, 1.8877486f, 2.0f,       2.1189263f, 2.2449243f,
                                       2.3784142f, 2.5198421f, 2.6696799f, 2.828427f,  2.9966142f,
                                       3.1748023f, 3.3635857f, 3.563595f,  3.7754974f, 4.0f };

// Indexed [long = 0, short = 1][rank].
constexpr float kMajorPrior[2][5] = { { 3.2f, 2.7f, 2.1f, 1.6f, 1.1f }, { 3.2f, 2.7f, 2.1f, 1.6f, 1.1f } };
constexpr float kMinorPrior[2][5] = { { 3.781f, 2.7f, 2.1f, 1.6f, 1.1f }, { 3.67f, 2.7f, 2.1f, 1.6f, 1.1f } };
constexpr float kThirdWeight[2][7] = { { 2.4f, 1.92f, 1.42f, 1.229f, 0.84f, 0.4f, 0.0f },
                                       { 2.4f, 2.0f, 1.6f, 1.2f, 0.8f, 0.4f, 0.0f } };
constexpr float kFourthWeight[2][7] = { { 0.2f, 0.16f, 0.128f, 0.102f, 0.072f, 0.043f, 0.0f },
                                        { 0.2f, 0.17f, 0.13f, 0.1f, 0.07f, 0.03f, 0.0f } };
constexpr float kFifthWeight[2][7] = { { 2.4f, 1.92f, 1.536f, 1.229f, 0.8f, 0.48f, 0.0f },
                                       { 2.4f, 2.0f, 1.6f, 1.2f, 0.8f, 0.4f, 0.0f } };

const char* const kKeyNames[24] = { "A",  "Bb",  "B",  "C",  "Db",  "D",  "Eb",  "E",  "F",  "F#",  "G",  "Ab",
                                    "Am", "Bbm", "Bm", "Cm", "Dbm", "Dm", "Ebm", "Em", "Fm", "F#m", "Gm", "Abm" };

// Pitch classes of key k's scale, each stored as class + 1 (A = 1).
// Entries 2, 3 and 4 are the third, the fourth and the fifth.
void keyTemplate (int key, int out[7])
{
    static constexpr int major[7] = { 0, 2, 4, 5, 7, 9, 11 };
    static constexpr int minor[7] = { 0, 2, 3, 5, 7, 8, 10 };
    const bool isMinor = key >= 12;
    const int root = isMinor ? key - 12 : key;
    for (int i = 0; i < 7; ++i)
        out[i] = (root + (isMinor ? minor[i] : major[i])) % 12 + 1;
}

// Sorts `values` largest first carrying `order`, then puts every run of equal
// values in ascending order of index, so ties keep the lower index first.
void rankDescending (float* values, std::int32_t* order, std::int32_t count)
{
    sortFloatsDescending (values, order, 0, count - 1);
    std::int32_t start = 0;
    for (std::int32_t i = 1; i <= count; ++i)
    {
        if (i == count || values[i] != values[start])
        {
            if (i - 1 > start)
                sortIntsQuick (order, start, i - 1);
            start = i;
        }
    }
}

float hann (std::int32_t i, std::int32_t length)
{
    return 0.5f - 0.5f * std::cos (2.0f * kPi * (float) (i + 1) / (float) (length + 1));
}

#if DJ_KEY_LANES
bool keyLanesAvailable() noexcept
{
    static const bool available = __builtin_cpu_supports ("avx");
    return available;
}

// One group of four pitches for groupSumsInLanes: its kernels interleaved
// as [i][cosine 0..3, sine 0..3] over its longest pitch, the samples all its
// pitches use, its longest pitch's length and each lane's pitch length.
struct KernelGroup
{
    const float* kernels = nullptr;
    std::int32_t common = 0, longest = 0;
    const float* laneLengths = nullptr;
};

// whenSet in the lanes where `mask` is all ones, otherwise elsewhere.
[[gnu::always_inline]] __attribute__ ((target ("avx"))) inline __m256 laneSelect (__m256 mask, __m256 whenSet,
                                                                                  __m256 otherwise) noexcept
{
    return _mm256_or_ps (_mm256_and_ps (mask, whenSet), _mm256_andnot_ps (mask, otherwise));
}

// The sums of two groups of four pitches (a and b; b may be absent: longest
// 0): lane k of a group's first four takes sumC of its pitch k, of its last
// four sumS, each summing y[i] * kernel[i] for i = 0, 1, 2, ... up to its
// pitch's length in turn, as the scalar loop does; past the group's common
// samples a lane whose pitch has ended keeps its sums. The two groups'
// chains, and each group's pitches, overlap in the processor.
__attribute__ ((target ("avx"))) void groupSumsInLanes (const float* y, const KernelGroup& a, const KernelGroup& b,
                                                        float sumsA[8], float sumsB[8]) noexcept
{
    __m256 accA = _mm256_setzero_ps(), accB = _mm256_setzero_ps();
    const std::int32_t both = std::min (a.common, b.common);
    std::int32_t i = 0;
    for (; i < both; ++i)
    {
        const __m256 v = _mm256_broadcast_ss (y + i);
        accA = _mm256_add_ps (accA, _mm256_mul_ps (v, _mm256_loadu_ps (a.kernels + 8 * i)));
        accB = _mm256_add_ps (accB, _mm256_mul_ps (v, _mm256_loadu_ps (b.kernels + 8 * i)));
    }
    const __m256 lengthsA = a.longest > i ? _mm256_loadu_ps (a.laneLengths) : _mm256_setzero_ps();
    const __m256 lengthsB = b.longest > i ? _mm256_loadu_ps (b.laneLengths) : _mm256_setzero_ps();
    const std::int32_t end = std::max (a.longest, b.longest);
    __m256 at = _mm256_set1_ps ((float) i);
    const __m256 one = _mm256_set1_ps (1.0f);
    for (; i < end; ++i, at = _mm256_add_ps (at, one))
    {
        const __m256 v = _mm256_broadcast_ss (y + i);
        if (i < a.longest)
            accA = laneSelect (_mm256_cmp_ps (at, lengthsA, _CMP_LT_OQ),
                               _mm256_add_ps (accA, _mm256_mul_ps (v, _mm256_loadu_ps (a.kernels + 8 * i))), accA);
        if (i < b.longest)
            accB = laneSelect (_mm256_cmp_ps (at, lengthsB, _CMP_LT_OQ),
                               _mm256_add_ps (accB, _mm256_mul_ps (v, _mm256_loadu_ps (b.kernels + 8 * i))), accB);
    }
    _mm256_storeu_ps (sumsA, accA);
    _mm256_storeu_ps (sumsB, accB);
}

// One pitch's sums over sixteen frames at once, from the frames' samples
// laid out side by side (rows[16 * j + k] is frame k's sample j): lane k of
// the sums takes y[i] * c[i] and y[i] * s[i] of frame k for i = 0, 1, 2, ...
// in turn, as FilterBank::level does for each frame on its own; the four
// registers' chains overlap in the processor.
__attribute__ ((target ("avx"))) void frameSumsInLanes (const float* rows, const float* c, const float* s,
                                                        std::int32_t length, float sumC[16], float sumS[16]) noexcept
{
    __m256 c0 = _mm256_setzero_ps(), c1 = _mm256_setzero_ps();
    __m256 s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps();
    for (std::int32_t i = 0; i < length; ++i)
    {
        const __m256 first = _mm256_loadu_ps (rows + 16 * i), second = _mm256_loadu_ps (rows + 16 * i + 8);
        const __m256 cosine = _mm256_broadcast_ss (c + i), sine = _mm256_broadcast_ss (s + i);
        c0 = _mm256_add_ps (c0, _mm256_mul_ps (first, cosine));
        c1 = _mm256_add_ps (c1, _mm256_mul_ps (second, cosine));
        s0 = _mm256_add_ps (s0, _mm256_mul_ps (first, sine));
        s1 = _mm256_add_ps (s1, _mm256_mul_ps (second, sine));
    }
    _mm256_storeu_ps (sumC, c0);
    _mm256_storeu_ps (sumC + 8, c1);
    _mm256_storeu_ps (sumS, s0);
    _mm256_storeu_ps (sumS + 8, s1);
}
#endif

// Windowed complex kernels of a bank of pitch filters, stored at a fixed
// stride (the longest length) per pitch.
struct FilterBank
{
    static constexpr std::int32_t kGroup = 4;

    std::int32_t stride = 0;
    std::vector<std::int32_t> lengths;
    std::vector<float> gains, cosine, sine;
    // Per group of kGroup pitches: the samples all of them use (the
    // shortest length), its longest length, where its interleaved kernels
    // (over the longest) start in `lanes`, and at 8 * g its lanes' pitch
    // lengths in `laneLengths`.
    std::vector<std::int32_t> groupCommon, groupLongest;
    std::vector<std::size_t> groupStart;
    std::vector<float> lanes, laneLengths;

    // `interleaved`: also lays out each group's kernels for levels() in
    // lanes (where the processor has AVX).
    void build (const float* frequencies, std::int32_t pitches, float rate, bool interleaved = false)
    {
        lengths.resize ((std::size_t) pitches);
        gains.resize ((std::size_t) pitches);
        for (std::int32_t p = 0; p < pitches; ++p)
            lengths[(std::size_t) p] = (std::int32_t) (2.0f * rate / (frequencies[p + 1] - frequencies[p]));
        stride = std::max<std::int32_t> (lengths[0], 1);
        cosine.assign ((std::size_t) stride * (std::size_t) pitches, 0.0f);
        sine.assign (cosine.size(), 0.0f);
        for (std::int32_t p = 0; p < pitches; ++p)
        {
            const auto length = std::min (lengths[(std::size_t) p], stride);
            lengths[(std::size_t) p] = length;
            gains[(std::size_t) p] = length > 0 ? (float) lengths[0] / (float) length : 0.0f;
            for (std::int32_t i = 0; i < length; ++i)
            {
                const float v = hann (i, length);
                const float phase = 2.0f * kPi * frequencies[p] * (float) (i + 1) / rate;
                cosine[(std::size_t) (p * stride + i)] = v * std::cos (phase);
                sine[(std::size_t) (p * stride + i)] = v * std::sin (phase);
            }
        }
        groupCommon.clear();
        groupLongest.clear();
        groupStart.clear();
        lanes.clear();
        laneLengths.clear();
#if DJ_KEY_LANES
        if (interleaved && keyLanesAvailable())
        {
            std::size_t size = 0;
            for (std::int32_t p = 0; p + kGroup <= pitches; p += kGroup)
            {
                std::int32_t common = stride, longest = 0;
                for (std::int32_t k = 0; k < kGroup; ++k)
                {
                    common = std::min (common, lengths[(std::size_t) (p + k)]);
                    longest = std::max (longest, lengths[(std::size_t) (p + k)]);
                }
                common = std::max (common, 0);
                groupCommon.push_back (common);
                groupLongest.push_back (longest);
                groupStart.push_back (size);
                size += (std::size_t) longest * 2 * kGroup;
                for (std::int32_t half = 0; half < 2; ++half)
                    for (std::int32_t k = 0; k < kGroup; ++k)
                        laneLengths.push_back ((float) lengths[(std::size_t) (p + k)]);
            }
            lanes.assign (size, 0.0f);
            for (std::size_t g = 0; g < groupCommon.size(); ++g)
            {
                float* group = lanes.data() + groupStart[g];
                for (std::int32_t k = 0; k < kGroup; ++k)
                {
                    const auto row = ((std::size_t) g * kGroup + (std::size_t) k) * (std::size_t) stride;
                    for (std::int32_t i = 0; i < groupLongest[g]; ++i)
                    {
                        group[(std::size_t) i * 2 * kGroup + (std::size_t) k] = cosine[row + (std::size_t) i];
                        group[(std::size_t) i * 2 * kGroup + kGroup + (std::size_t) k] = sine[row + (std::size_t) i];
                    }
                }
            }
        }
#endif
    }

    // Level of pitch p over y[start .. start + length).
    float level (std::int32_t p, const float* y) const
    {
        const auto length = lengths[(std::size_t) p];
        if (length < 1)
            return 0.0f;
        const float* c = cosine.data() + (std::size_t) p * (std::size_t) stride;
        const float* s = sine.data() + (std::size_t) p * (std::size_t) stride;
        float sumC = 0.0f, sumS = 0.0f;
        for (std::int32_t i = 0; i < length; ++i)
        {
            sumC += y[i] * c[i];
            sumS += y[i] * s[i];
        }
        return gains[(std::size_t) p] * std::sqrt (sumC * sumC + sumS * sumS);
    }

    static constexpr int kFrameGroup = 4;

    // level (p, windows[k]) for kFrameGroup windows into out[k]: the sums of
    // each window run in level()'s order, so every value is the same, while
    // the windows' sums overlap in the processor.
    void levelsOfFrames (std::int32_t p, const float* const (&windows)[kFrameGroup], float (&out)[kFrameGroup]) const
    {
        const auto length = lengths[(std::size_t) p];
        if (length < 1)
        {
            for (auto& value : out)
                value = 0.0f;
            return;
        }
        const float* c = cosine.data() + (std::size_t) p * (std::size_t) stride;
        const float* s = sine.data() + (std::size_t) p * (std::size_t) stride;
        float sumC[kFrameGroup] = {}, sumS[kFrameGroup] = {};
        for (std::int32_t i = 0; i < length; ++i)
            for (int k = 0; k < kFrameGroup; ++k)
            {
                sumC[k] += windows[k][i] * c[i];
                sumS[k] += windows[k][i] * s[i];
            }
        for (int k = 0; k < kFrameGroup; ++k)
            out[k] = gains[(std::size_t) p] * std::sqrt (sumC[k] * sumC[k] + sumS[k] * sumS[k]);
    }

#if DJ_KEY_LANES
    static constexpr int kWideFrameGroup = 16;

    // level (p, ...) of kWideFrameGroup frames whose samples `rows` lays out
    // side by side (rows[16 * j + k] is frame k's sample `start` + j, where
    // `start` is where pitch p's window begins), into out[k]: each frame's
    // sums in level()'s order, so every value is the same.
    void levelsOfWideFrames (std::int32_t p, const float* rows, float (&out)[kWideFrameGroup]) const
    {
        const auto length = lengths[(std::size_t) p];
        if (length < 1)
        {
            for (auto& value : out)
                value = 0.0f;
            return;
        }
        float sumC[kWideFrameGroup], sumS[kWideFrameGroup];
        frameSumsInLanes (rows, cosine.data() + (std::size_t) p * (std::size_t) stride,
                          sine.data() + (std::size_t) p * (std::size_t) stride, length, sumC, sumS);
        for (int k = 0; k < kWideFrameGroup; ++k)
            out[k] = gains[(std::size_t) p] * std::sqrt (sumC[k] * sumC[k] + sumS[k] * sumS[k]);
    }
#endif

#if DJ_KEY_LANES
    KernelGroup kernelGroup (std::int32_t g) const
    {
        const auto at = (std::size_t) g;
        return { lanes.data() + groupStart[at], groupCommon[at], groupLongest[at], laneLengths.data() + 8 * at };
    }
#endif

    // level (p, y) of every pitch into `out`. Each pitch's sums run in the
    // order level() runs them, so every value is the same; four pitches at a
    // time interleave their sums, which then overlap in the processor
    // instead of each waiting on its own additions.
    void levels (const float* y, float* out) const
    {
        const auto pitches = (std::int32_t) lengths.size();
        std::int32_t p = 0;
#if DJ_KEY_LANES
        // With the interleaved kernels: each group's shared samples in the
        // lanes of a register, two groups at a time, then each pitch's own
        // last samples after them, in order.
        if (! groupCommon.empty())
        {
            const auto groups = (std::int32_t) groupCommon.size();
            for (std::int32_t g = 0; g < groups; g += 2)
            {
                const bool pair = g + 1 < groups;
                float sums[2][2 * kGroup];
                groupSumsInLanes (y, kernelGroup (g), pair ? kernelGroup (g + 1) : KernelGroup {}, sums[0], sums[1]);
                // The sums are complete: finishGroup only works out the levels.
                for (std::int32_t h = 0; h < (pair ? 2 : 1); ++h)
                    finishGroup ((g + h) * kGroup, groupLongest[(std::size_t) (g + h)], sums[h], sums[h] + kGroup, y,
                                 out);
            }
            for (p = groups * kGroup; p < pitches; ++p)
                out[p] = level (p, y);
            return;
        }
#endif
        for (; p + kGroup <= pitches; p += kGroup)
        {
            const float* c[kGroup];
            const float* s[kGroup];
            std::int32_t common = stride;
            for (std::int32_t k = 0; k < kGroup; ++k)
            {
                c[k] = cosine.data() + (std::size_t) (p + k) * (std::size_t) stride;
                s[k] = sine.data() + (std::size_t) (p + k) * (std::size_t) stride;
                common = std::min (common, lengths[(std::size_t) (p + k)]);
            }
            float sumC[kGroup] = {}, sumS[kGroup] = {};
            for (std::int32_t i = 0; i < common; ++i)
                for (std::int32_t k = 0; k < kGroup; ++k)
                {
                    sumC[k] += y[i] * c[k][i];
                    sumS[k] += y[i] * s[k][i];
                }
            finishGroup (p, common, sumC, sumS, y, out);
        }
        for (; p < pitches; ++p)
            out[p] = level (p, y);
    }

    // The group of pitches from p on, summed over their first `common`
    // samples: each pitch's sums go on over its own remaining samples, in
    // order, and give its level.
    void finishGroup (std::int32_t p, std::int32_t common, float* sumC, float* sumS, const float* y, float* out) const
    {
        for (std::int32_t k = 0; k < kGroup; ++k)
        {
            const float* c = cosine.data() + (std::size_t) (p + k) * (std::size_t) stride;
            const float* s = sine.data() + (std::size_t) (p + k) * (std::size_t) stride;
            const auto length = lengths[(std::size_t) (p + k)];
            for (std::int32_t i = std::max (common, 0); i < length; ++i)
            {
                sumC[k] += y[i] * c[i];
                sumS[k] += y[i] * s[i];
            }
            out[p + k] = length < 1 ? 0.0f
                                    : gains[(std::size_t) (p + k)] * std::sqrt (sumC[k] * sumC[k] + sumS[k] * sumS[k]);
        }
    }
};

// Each bin's magnitude and the cosine and sine of its phase (the sign of
// the real part, and no sine, where the real part is within kEpsilon of 0).
// Where SSE is there, four bins at a time: the lanes' square roots,
// products, sums and quotients are exactly rounded as the scalar ones, and
// both cases are worked out and the right one chosen for each lane.
void binsToPolar (const float* re, const float* im, float* magnitude, float* cosPhase, float* sinPhase,
                  std::int32_t bins) noexcept
{
    std::int32_t k = 0;
#if defined(__SSE__)
    const __m128 one = _mm_set1_ps (1.0f), minusOne = _mm_set1_ps (-1.0f), zero = _mm_setzero_ps();
    const __m128 epsilon = _mm_set1_ps (kEpsilon), signBit = _mm_set1_ps (-0.0f);
    const auto select = [] (__m128 mask, __m128 whenTrue, __m128 whenFalse) {
        return _mm_or_ps (_mm_and_ps (mask, whenTrue), _mm_andnot_ps (mask, whenFalse));
    };
    for (; k + 4 <= bins; k += 4)
    {
        const __m128 r = _mm_loadu_ps (re + k), j = _mm_loadu_ps (im + k);
        _mm_storeu_ps (magnitude + k, _mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (r, r), _mm_mul_ps (j, j))));
        const __m128 sign = select (_mm_cmpge_ps (r, zero), one, minusOne);
        const __m128 nearZero = _mm_cmple_ps (_mm_andnot_ps (signBit, r), epsilon);
        const __m128 ratio = _mm_div_ps (j, r);
        const __m128 q = _mm_sqrt_ps (_mm_add_ps (one, _mm_mul_ps (ratio, ratio)));
        _mm_storeu_ps (cosPhase + k, select (nearZero, sign, _mm_div_ps (sign, q)));
        _mm_storeu_ps (sinPhase + k, select (nearZero, zero, _mm_div_ps (_mm_mul_ps (sign, ratio), q)));
    }
#endif
    for (; k < bins; ++k)
    {
        const float r = re[k], j = im[k];
        magnitude[k] = std::sqrt (r * r + j * j);
        const float sign = r >= 0.0f ? 1.0f : -1.0f;
        if (std::fabs (r) <= kEpsilon)
        {
            cosPhase[k] = sign;
            sinPhase[k] = 0.0f;
        }
        else
        {
            const float ratio = j / r;
            const float q = std::sqrt (1.0f + ratio * ratio);
            cosPhase[k] = sign / q;
            sinPhase[k] = sign * ratio / q;
        }
    }
}

// Stage 1: keeps the spectral peaks// Stage 1: keeps the spectral peaks that stand out from their neighbourhood,
// damps bursts in the lowest bins and resynthesises. Runs frame by frame:
// only the burst damping carries state across frames. False when memory
// runs out.
bool tonalFilter (const float* x, std::int64_t length, float rate, std::vector<float>& out)
{
    constexpr std::int32_t N = 512, bins = 256, dampedBins = 20, firstPeakBin = 4;
    const std::int32_t hop = length < (std::int64_t) (30.0f * rate) ? 64 : 128;
    const std::int64_t frames = (length - N) / hop;

    try
    {
        out.assign ((std::size_t) length, 0.0f);
        std::vector<float> window (N), sineTable (N + N / 4), re (N + 1), im (N + 1);
        std::vector<std::int32_t> bitReversal (N);
        std::vector<float> magnitude (bins), cosPhase (bins), sinPhase (bins), neighbourhood (bins);
        std::vector<double> runningSum (bins + 1);
        for (std::int32_t i = 0; i < N; ++i)
            window[(std::size_t) i] = hann (i, N);
        fillFftTables (N, sineTable.data(), bitReversal.data());

        std::int32_t lo[bins], hi[bins];
        float weight[bins];
        for (std::int32_t k = 0; k < bins; ++k)
        {
            lo[k] = (std::int32_t) ((float) k * 0.70711356f);
            hi[k] = std::min<std::int32_t> ((std::int32_t) ((float) k * 1.4142f), bins - 1);
            const float logWeight = std::log10 ((float) (k + 1));
            weight[k] = hi[k] == lo[k] ? logWeight : logWeight / (float) (hi[k] - lo[k]);
        }

        const float decay = std::exp (-2.0f * kPi * 5.0f * ((float) N / (float) hop) / rate);
        float burst[dampedBins] = {};
        const float outputScale = (1.0f / (float) (N * N)) * ((float) hop * 2.6666667f);

        // One frame's spectrum in real / imaginary (bins 0 .. bins - 1
        // read): keeps the peaks, damps the bursts and writes the kept bins
        // and their mirror images back for the inverse transform (real[N]
        // and imaginary[N] included, which the transform does not read).
        auto shapeSpectrum = [&] (float* real, float* imaginary) {
            binsToPolar (real, imaginary, magnitude.data(), cosPhase.data(), sinPhase.data(), bins);

            // Neighbourhood sums over lo[k] .. hi[k] from running sums (in
            // 64-bit, so the differences lose nothing).
            runningSum[0] = 0.0;
            for (std::int32_t k = 0; k < bins; ++k)
                runningSum[(std::size_t) k + 1] = runningSum[(std::size_t) k] + magnitude[(std::size_t) k];
            for (std::int32_t k = firstPeakBin; k < bins; ++k)
                neighbourhood[(std::size_t) k] =
                    (float) (runningSum[(std::size_t) hi[k] + 1] - runningSum[(std::size_t) lo[k]]);
            for (std::int32_t k = firstPeakBin; k < bins; ++k)
                if (magnitude[(std::size_t) k] < weight[k] * neighbourhood[(std::size_t) k])
                    magnitude[(std::size_t) k] = 0.0f;

            for (std::int32_t k = 0; k < dampedBins; ++k)
            {
                burst[k] += (1.0f - decay) * magnitude[(std::size_t) k];
                magnitude[(std::size_t) k] = std::min (magnitude[(std::size_t) k], burst[k]);
                burst[k] *= decay;
            }

            for (std::int32_t k = 0; k < bins; ++k)
            {
                const float r = magnitude[(std::size_t) k] * cosPhase[(std::size_t) k];
                const float j = magnitude[(std::size_t) k] * sinPhase[(std::size_t) k];
                real[k] = r;
                imaginary[k] = j;
                real[N - k] = r;
                imaginary[N - k] = -j;
            }
            // The Nyquist bin is not among the kept bins.
            real[bins] = 0.0f;
            imaginary[bins] = 0.0f;
        };

        std::int64_t t = 0;
        if (decimateLanesAvailable())
        {
            // Eight frames' transforms at a time, frame c in lane c: the
            // frames' spectra are still shaped one after the other (the burst
            // damping runs from frame to frame) and added into the output in
            // their order, so every value is the one frame by frame gives.
            constexpr std::int32_t kFrames = kDecimateLanes;
            std::vector<float> laneRe ((std::size_t) N * kFrames), laneIm ((std::size_t) N * kFrames);
            std::vector<float> rowRe ((std::size_t) (N + 1) * kFrames), rowIm ((std::size_t) (N + 1) * kFrames);
            // Frame c's spectrum in row c (N + 1 values, as shapeSpectrum
            // writes them), read from the rows as the shaped spectra.
            float* reRows[kFrames];
            float* imRows[kFrames];
            const float* reShaped[kFrames];
            const float* imShaped[kFrames];
            for (std::int32_t c = 0; c < kFrames; ++c)
            {
                reShaped[c] = reRows[c] = rowRe.data() + (std::size_t) c * (N + 1);
                imShaped[c] = imRows[c] = rowIm.data() + (std::size_t) c * (N + 1);
            }
            for (; t + kFrames <= frames; t += kFrames)
            {
                stopIfRequested();
                const float* input[kFrames];
                for (std::int32_t c = 0; c < kFrames; ++c)
                    input[c] = x + (t + c) * hop;
                rowsToLanes (input, window.data(), N, laneRe.data());
                std::fill (laneIm.begin(), laneIm.end(), 0.0f);
                fftRadix2Lanes (N, laneRe.data(), laneIm.data(), sineTable.data(), bitReversal.data());
                lanesToRows (laneRe.data(), N, reRows);
                lanesToRows (laneIm.data(), N, imRows);
                for (std::int32_t c = 0; c < kFrames; ++c)
                    shapeSpectrum (reRows[c], imRows[c]);
                rowsToLanes (reShaped, nullptr, N, laneRe.data());
                rowsToLanes (imShaped, nullptr, N, laneIm.data());
                fftRadix2Lanes (-N, laneRe.data(), laneIm.data(), sineTable.data(), bitReversal.data());
                lanesToRows (laneRe.data(), N, reRows);
                for (std::int32_t c = 0; c < kFrames; ++c)
                {
                    float* target = out.data() + (t + c) * hop;
                    for (std::int32_t i = 0; i < N; ++i)
                        target[i] += outputScale * reRows[c][i] * window[(std::size_t) i];
                }
            }
        }

        for (; t < frames; ++t)
        {
            stopIfRequested();
            const float* frame = x + t * hop;
            for (std::int32_t i = 0; i < N; ++i)
            {
                re[(std::size_t) i] = window[(std::size_t) i] * frame[i];
                im[(std::size_t) i] = 0.0f;
            }
            fftRadix2 (N, re.data(), im.data(), sineTable.data(), bitReversal.data());
            shapeSpectrum (re.data(), im.data());
            fftRadix2 (-N, re.data(), im.data(), sineTable.data(), bitReversal.data());

            float* target = out.data() + t * hop;
            for (std::int32_t i = 0; i < N; ++i)
                target[i] += outputScale * re[(std::size_t) i] * window[(std::size_t) i];
        }
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

// Stage 2: the reference frequency of A (434 .. 446 Hz) whose semitone bank
// gives the steadiest strongest pitch.
float findReference (const std::vector<float>& y, float rate, bool isShort)
{
    const auto length = (std::int64_t) y.size();
    const std::int32_t step = isShort ? 256 : 384;
    float scores[13] = {};
    bool tried[13] = {};

    auto score = [&] (int u)
    {
        if (tried[u])
            return;
        tried[u] = true;
        const float f0 = 434.0f + (float) u;
        float frequencies[25];
        for (int p = 0; p < 25; ++p)
            frequencies[p] = f0 * kSemitoneRatio[p];
        FilterBank bank;
        bank.build (frequencies, 24, rate, true);

        const auto longest = bank.lengths[0];
        int previousPitch = -1;
        for (std::int64_t q = 0; q < length - longest; q += step)
        {
            if ((q / step) % 256 == 0)
                stopIfRequested();
            float best = kSmallestNormal;
            int bestPitch = 0;
            float levels[24];
            bank.levels (y.data() + q, levels);
            for (int p = 0; p < 24; ++p)
            {
                const float a = levels[p];
                if (a > best)
                {
                    best = a;
                    bestPitch = p;
                }
            }
            const float largest = best > kSmallestNormal ? best : 0.0f;
            if (q == 0 || bestPitch == previousPitch)
                scores[u] += largest;
            previousPitch = bestPitch;
        }
    };

    if (isShort)
    {
        for (int u : { 2, 4, 6, 8, 10 })
            score (u);
        float sorted[13];
        std::int32_t order[13];
        for (int u = 0; u < 13; ++u)
        {
            sorted[u] = scores[u];
            order[u] = u;
        }
        rankDescending (sorted, order, 13);
        const int b0 = order[0], b1 = order[1];
        if (b0 == 2)
        {
            score (0);
            score (1);
        }
        else if (b0 == 10)
        {
            score (11);
            score (12);
        }
        else
        {
            const int lo = std::min (b0, b1), hi = std::max (b0, b1);
            for (int u = lo + 1; u < hi; u += 2)
                score (u);
        }
    }
    else
    {
        for (int u = 0; u < 13; ++u)
            score (u);
    }

    int best = 0;
    for (int u = 1; u < 13; ++u)
        if (scores[u] > scores[best])
            best = u;
    return 434.0f + (float) best;
}

// Stage 3: strengths of the twelve pitch classes (0 = A on the tuned scale),
// ranked strongest first into `rank`.
void rankPitchClasses (const std::vector<float>& y, float rate, bool isShort, float reference,
                       std::int32_t rank[12])
{
    constexpr int pitches = 72;
    const std::int32_t hop = isShort ? 256 : 2048;
    float frequencies[pitches + 1];
    for (int m = 0; m < pitches; ++m)
        frequencies[m] = (reference * 0.0625f) * std::pow (2.0f, (float) m * 0.083333336f);
    frequencies[pitches] = 4.0f * reference;
    FilterBank bank;
    bank.build (frequencies, pitches, rate);

    const auto longest = bank.lengths[0];
    const auto frames = (std::int64_t) (((float) y.size() - (float) longest) / (float) hop);
    std::vector<float> profile ((std::size_t) std::max<std::int64_t> (frames, 0) * pitches);
    float largest = 0.0f;
    // Four frames at a time: each pitch's four levels are summed together
    // (FilterBank::levelsOfFrames), then the largest is taken in frame
    // order as one frame after the other would. Where the processor has
    // AVX, sixteen at a time while as many are left, from their samples
    // laid out side by side once for all the pitches.
    constexpr std::int64_t kFrames = FilterBank::kFrameGroup;
    std::int64_t t0 = 0;
#if DJ_KEY_LANES
    if (keyLanesAvailable() && longest > 0)
    {
        constexpr std::int64_t kWide = FilterBank::kWideFrameGroup;
        std::vector<float> rows ((std::size_t) longest * kWide);
        for (; t0 + kWide <= frames; t0 += kWide)
        {
            for (std::int64_t t = t0; t < t0 + kWide; ++t)
                stopIfRequested();
            for (std::int64_t j = 0; j < longest; ++j)
                for (std::int64_t k = 0; k < kWide; ++k)
                    rows[(std::size_t) (j * kWide + k)] = y[(std::size_t) ((t0 + k) * hop + j)];
            for (int m = 0; m < pitches; ++m)
            {
                const auto start = longest / 2 - bank.lengths[(std::size_t) m] / 2;
                float levels[kWide];
                bank.levelsOfWideFrames (m, rows.data() + start * kWide, levels);
                for (std::int64_t k = 0; k < kWide; ++k)
                    profile[(std::size_t) (m * frames + t0 + k)] = levels[k];
            }
            for (std::int64_t t = t0; t < t0 + kWide; ++t)
                for (int m = 0; m < pitches; ++m)
                    largest = std::max (largest, profile[(std::size_t) (m * frames + t)]);
        }
    }
#endif
    for (; t0 < frames; t0 += kFrames)
    {
        const auto group = std::min (kFrames, frames - t0);
        for (std::int64_t t = t0; t < t0 + group; ++t)
            stopIfRequested();
        for (int m = 0; m < pitches; ++m)
        {
            const auto start = longest / 2 - bank.lengths[(std::size_t) m] / 2;
            if (group == kFrames)
            {
                const float* windows[kFrames];
                for (std::int64_t k = 0; k < kFrames; ++k)
                    windows[k] = y.data() + start + (t0 + k) * hop;
                float levels[kFrames];
                bank.levelsOfFrames (m, windows, levels);
                for (std::int64_t k = 0; k < kFrames; ++k)
                    profile[(std::size_t) (m * frames + t0 + k)] = levels[k];
            }
            else
                for (std::int64_t t = t0; t < t0 + group; ++t)
                    profile[(std::size_t) (m * frames + t)] = bank.level (m, y.data() + start + t * hop);
        }
        for (std::int64_t t = t0; t < t0 + group; ++t)
            for (int m = 0; m < pitches; ++m)
                largest = std::max (largest, profile[(std::size_t) (m * frames + t)]);
    }
    if (largest >= kEpsilon)
        for (auto& value : profile)
            value /= largest;

    // First-order low-pass at 1 Hz over each pitch's frame sequence.
    const float k1 = std::tan (kPi * (float) hop / rate);
    const float feedback = (k1 - 1.0f) / (k1 + 1.0f);
    float octaveSums[6][12] = {};
    for (int m = 0; m < pitches; ++m)
    {
        float previous = 0.0f;
        float sum = 0.0f;
        for (std::int64_t t = 0; t < frames; ++t)
        {
            float& value = profile[(std::size_t) (m * frames + t)];
            const float v = value - feedback * previous;
            value = k1 * (v + previous) / (k1 + 1.0f);
            previous = v;
            sum += value;
        }
        octaveSums[m / 12][m % 12] = sum;
    }

    float strength[12];
    for (int c = 0; c < 12; ++c)
    {
        const float s = 0.65f * octaveSums[0][c] + 0.5f * octaveSums[1][c] + octaveSums[2][c]
                        + octaveSums[3][c] + octaveSums[4][c] + octaveSums[5][c];
        strength[c] = s * s;
        rank[c] = c;
    }
    rankDescending (strength, rank, 12);
}

// Stage 4: tries the five strongest pitch classes as roots of a major and a
// minor key, scored by where their third, fourth and fifth rank.
std::int32_t decideKey (const std::int32_t rank[12], bool isShort)
{
    const int s = isShort ? 1 : 0;
    float scores[10];
    std::int32_t order[10];
    for (int i = 0; i < 5; ++i)
    {
        for (int minor = 0; minor < 2; ++minor)
        {
            int scale[7];
            keyTemplate (rank[i] + 12 * minor, scale);
            float score = minor ? kMinorPrior[s][i] : kMajorPrior[s][i];
            for (int j = 0; j < 7; ++j)
            {
                const int pitch = rank[j] + 1;
                if (pitch == scale[2])
                    score += kThirdWeight[s][j];
                else if (pitch == scale[3])
                    score += kFourthWeight[s][j];
                else if (pitch == scale[4])
                    score += kFifthWeight[s][j];
            }
            scores[2 * i + minor] = score;
            order[2 * i + minor] = 2 * i + minor;
        }
    }
    rankDescending (scores, order, 10);
    auto keyOf = [&] (int z) { return rank[z / 2] + (z % 2 == 1 ? 12 : 0); };
    std::int32_t key = keyOf (order[0]);

    if (isShort)
    {
        const auto second = keyOf (order[1]);
        if (std::abs (key - second) == 12)
        {
            const int majorKey = std::min (key, second), minorKey = std::max (key, second);
            int major[7], minor[7];
            keyTemplate (majorKey, major);
            keyTemplate (minorKey, minor);
            auto position = [&] (int storedPitch)
            {
                for (int j = 0; j < 12; ++j)
                    if (rank[j] + 1 == storedPitch)
                        return j;
                return 12;
            };
            if (rank[0] + 1 == minor[2])
                return minorKey;
            const int a = position (major[2]) + 2;
            const int b = position (minor[2]);
            if (a < b)
                key = position (minor[5]) + b + position (minor[6]) > a + position (major[5]) + position (major[6])
                          ? majorKey
                          : minorKey;
            else
                key = minorKey;
        }
    }
    return key;
}

} // namespace

bool KeyDetector::prepare (std::int64_t totalFrames, std::int32_t rate, std::int32_t channels)
{
    analysisRate = rate;
    channelCount = channels;
    writeIndex = 0;
    if (totalFrames < 30LL * rate)
    {
        mixLeft = 0.999f;
        mixRight = 0.0009999871f;
    }
    else
    {
        mixLeft = 0.99f;
        mixRight = 0.0099999905f;
    }

    // Longer tracks than this keep only the first 3,600,000 values (about 11
    // minutes), which bounds the memory of the detection.
    constexpr std::int64_t kWholeTrackLimit = 10'800'000, kLongTrackCapacity = 3'600'000;
    const auto decimated = std::max<std::int64_t> (totalFrames, 0) / kDecimation;
    capacity = decimated > kWholeTrackLimit ? kLongTrackCapacity : decimated;
    laneBlocks = laneFrames = 0;
    try
    {
        keySignal.assign ((std::size_t) capacity, 0.0f);
        decimationWork.assign ((std::size_t) (2 * rate), 0.0f);
        laneInput.clear();
        if (decimateLanesAvailable())
            laneInput.resize ((std::size_t) kLanes * (std::size_t) ((2 * rate + 7) / 8 * 8));
    }
    catch (const std::bad_alloc&)
    {
        keySignal = {};
        decimationWork = {};
        laneInput = {};
        capacity = 0;
        return false;
    }
    return true;
}

void KeyDetector::queueForLanes (std::int32_t n, std::int32_t outputCount)
{
    const auto c = laneBlocks;
    laneLengths[c] = n;
    laneCounts[c] = outputCount;
    laneOffsets[c] = writeIndex;
    laneFrames = std::max (laneFrames, n);
    if (++laneBlocks == kLanes)
        runQueuedLanes();
}

void KeyDetector::runQueuedLanes() noexcept
{
    static_assert (kLanes == kDecimateLanes, "a queued chunk for each lane");
    if (laneBlocks == 0)
        return;
    // Silence after each shorter chunk's end and in the lanes with none, up
    // to the eight samples the low-pass reads at a time.
    const std::int32_t rowFrames = laneRowFrames();
    const std::int32_t readFrames = (laneFrames + 7) / 8 * 8;
    const float* rows[kLanes];
    for (std::int32_t c = 0; c < kLanes; ++c)
    {
        float* row = laneInput.data() + (std::size_t) c * (std::size_t) rowFrames;
        const std::int32_t from = c < laneBlocks ? laneLengths[c] : 0;
        if (from < readFrames)
            std::fill (row + from, row + readFrames, 0.0f);
        if (c >= laneBlocks)
        {
            laneCounts[c] = 0;
            laneOffsets[c] = 0;
        }
        rows[c] = row;
    }
    float* destinations[kLanes];
    for (std::int32_t c = 0; c < kLanes; ++c)
        destinations[c] = keySignal.data() + laneOffsets[c];
    decimateLowpass8Lanes (destinations, laneCounts, rows, laneFrames, kDecimation);
    laneBlocks = 0;
    laneFrames = 0;
}

void KeyDetector::collect (float* left, const float* right, std::int32_t n, const Analyzer* analyzer)
{
    if (writeIndex >= capacity || n <= 0)
        return;
    const bool mixed = channelCount == 2 && right != nullptr;
    const std::int32_t produced = n / kDecimation;
    const auto count = (std::int32_t) std::min<std::int64_t> (produced, capacity - writeIndex);
    if (analyzer != nullptr && count > 0 && (std::int64_t) n * kLanes <= (std::int64_t) laneInput.size())
    {
        // The mix goes straight into the chunk's row of the lanes' input.
        float* row = laneInput.data() + (std::size_t) laneBlocks * (std::size_t) laneRowFrames();
        if (mixed)
            for (std::int32_t i = 0; i < n; ++i)
                row[i] = mixLeft * left[i] + mixRight * right[i];
        else
            std::copy (left, left + n, row);
        queueForLanes (n, count);
        writeIndex += produced;
        return;
    }
    if (mixed)
        for (std::int32_t i = 0; i < n; ++i)
            left[i] = mixLeft * left[i] + mixRight * right[i];
    if ((std::int64_t) decimationWork.size() < n)
        decimationWork.resize ((std::size_t) n);
    decimateLowpass8 (analyzer, keySignal.data() + writeIndex, count, left, n, kDecimation, analysisRate,
                      decimationWork.data());
    writeIndex += produced;
}

std::int32_t KeyDetector::detect (const Analyzer* analyzer, const std::function<void (int)>& progress)
{
    runQueuedLanes();
    if (capacity <= 0 || analyzer == nullptr)
        return kNoKey;
    if (std::none_of (keySignal.begin(), keySignal.end(), [] (float v) { return v > 0.0f; }))
        return kNoKey;

    const float rate = getDecimatedRate();
    std::vector<float> tiled;
    const float* signal = keySignal.data();
    std::int64_t length = capacity;
    if ((float) capacity < 3.43f * rate)
    {
        const float goal = (float) capacity < 0.0375f * rate ? 1.5f * rate : 3.43f * rate;
        const auto repeats = (std::int64_t) (goal / (float) capacity);
        try
        {
            tiled.resize ((std::size_t) (repeats * capacity));
        }
        catch (const std::bad_alloc&)
        {
            return kNoKey;
        }
        for (std::int64_t r = 0; r < repeats; ++r)
            std::memcpy (tiled.data() + r * capacity, keySignal.data(), (std::size_t) capacity * sizeof (float));
        signal = tiled.data();
        length = repeats * capacity;
    }

    auto report = [&] (int percent)
    {
        if (progress)
            progress (percent);
    };

    std::vector<float> tonal;
    const bool filtered = tonalFilter (signal, length, rate, tonal);
    tiled = {};
    report (97);
    if (! filtered)
        return kNoKey;

    const bool isShort = (float) length < 30.0f * rate;
    std::int32_t key = kNoKey;
    try
    {
        const float reference = findReference (tonal, rate, isShort);
        report (98);
        std::int32_t rank[12];
        rankPitchClasses (tonal, rate, isShort, reference, rank);
        key = decideKey (rank, isShort);
    }
    catch (const std::bad_alloc&)
    {
        key = kNoKey;
    }
    report (99);
    return key;
}

const char* KeyDetector::keyName (std::int32_t keyCode) noexcept
{
    return keyCode >= 0 && keyCode < 24 ? kKeyNames[keyCode] : "";
}
