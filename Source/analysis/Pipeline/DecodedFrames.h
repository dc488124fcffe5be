#pragma once

#include "Source/Audio/AudioSource/reader/PcmReader/AbstractPcmReader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace analyzer
{

// Frames are read from the worker's reader 512 at a time.
constexpr std::int32_t kReadSubBlock = 512;

// A sample on the 16-bit scale as the analysis passes keep it: times 32768,
// limited and truncated towards zero.
inline float sixteenBit (float sample) noexcept
{
    const float scaled = std::clamp (sample * 32768.0f, -32768.0f, 32767.0f);
    return (float) (std::int16_t) scaled;
}

// The overview's mono sample of a frame on the 16-bit scale: the mean, or
// the louder side when the two have (nearly) the same magnitude so that
// opposite sides do not cancel; times 32768, truncated, limited.
inline std::int16_t monoSixteenBit (float l, float r) noexcept
{
    float mono;
    if (std::abs (std::abs (l) - std::abs (r)) >= 0.001f)
        mono = (l + r) * 0.5f;
    else
        mono = std::abs (l) <= std::abs (r) ? r : l;
    const float scaled = std::trunc (mono * 32768.0f);
    return (std::int16_t) std::clamp (scaled, -32768.0f, 32767.0f);
}

// Both sides of `count` frames as sixteenBit, and (when `mono` is given) the
// frames' monoSixteenBit / 32768, the same values as those functions give,
// four frames at a time where the processor has SSE2 (the read loops of
// the analysis spent more time here than on anything else in them).
inline void toSixteenBit (const vqxfrm::Float2* frames, std::int32_t count, float* left, float* right,
                          double* mono) noexcept
{
    constexpr double kMonoScale = 3.0517578125e-05; // 1 / 32768
    std::int32_t i = 0;
#if defined(__SSE2__)
    static_assert (sizeof (vqxfrm::Float2) == 2 * sizeof (float), "frames lie side by side");
    const __m128 scale = _mm_set1_ps (32768.0f), lowest = _mm_set1_ps (-32768.0f), highest = _mm_set1_ps (32767.0f);
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF));
    const __m128 nearlyEqual = _mm_set1_ps (0.001f), half = _mm_set1_ps (0.5f);
    const __m128d monoScale = _mm_set1_pd (kMonoScale);
    auto select = [] (__m128 mask, __m128 a, __m128 b) { return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b)); };
    // std::clamp's comparisons in its order, then the conversion to int16
    // as the scalar cast makes it (truncated to 32 bits, the low 16 kept).
    auto sixteen = [&] (__m128 v) {
        v = select (_mm_cmplt_ps (v, lowest), lowest, v);
        v = select (_mm_cmplt_ps (highest, v), highest, v);
        const __m128i whole = _mm_cvttps_epi32 (v);
        return _mm_srai_epi32 (_mm_slli_epi32 (whole, 16), 16);
    };
    for (; i + 4 <= count; i += 4)
    {
        const __m128 a = _mm_loadu_ps (&frames[i].left), b = _mm_loadu_ps (&frames[i + 2].left);
        const __m128 l = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 r = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
        _mm_storeu_ps (left + i, _mm_cvtepi32_ps (sixteen (_mm_mul_ps (l, scale))));
        _mm_storeu_ps (right + i, _mm_cvtepi32_ps (sixteen (_mm_mul_ps (r, scale))));
        if (mono != nullptr)
        {
            // Truncating before or after the limits gives the same integer.
            const __m128 al = _mm_and_ps (l, magnitude), ar = _mm_and_ps (r, magnitude);
            const __m128 louder = select (_mm_cmple_ps (al, ar), r, l);
            const __m128 differ = _mm_cmpge_ps (_mm_and_ps (_mm_sub_ps (al, ar), magnitude), nearlyEqual);
            const __m128i m = sixteen (_mm_mul_ps (select (differ, _mm_mul_ps (_mm_add_ps (l, r), half), louder), scale));
            _mm_storeu_pd (mono + i, _mm_mul_pd (_mm_cvtepi32_pd (m), monoScale));
            _mm_storeu_pd (mono + i + 2, _mm_mul_pd (_mm_cvtepi32_pd (_mm_shuffle_epi32 (m, _MM_SHUFFLE (1, 0, 3, 2))), monoScale));
        }
    }
#endif
    for (; i < count; ++i)
    {
        const float l = frames[i].left, r = frames[i].right;
        left[i] = sixteenBit (l);
        right[i] = sixteenBit (r);
        if (mono != nullptr)
            mono[i] = (double) monoSixteenBit (l, r) * kMonoScale;
    }
}

// Waits until `count` frames from `frame` on are decoded: up to 1000 checks
// 10 ms apart, then throws the timeout `number`. Returns early (false) when
// `exitAsked()` says so.
template <typename ExitAsked>
bool waitForDecodedFrames (vqxfrm::AbstractPcmReader& reader, std::int32_t frame, std::int32_t count, int number,
                           ExitAsked&& exitAsked)
{
    constexpr int kChecks = 1000;
    constexpr auto kSleep = std::chrono::milliseconds (10);
    for (int check = 0; check < kChecks; ++check)
    {
        if (exitAsked())
            return false;
        if (reader.isBuffered (frame, count))
            return true;
        std::this_thread::sleep_for (kSleep);
    }
    throw std::runtime_error ("Timeout at BeatAnalyzeThread (" + std::to_string (number) + ")");
}

} // namespace analyzer
