#pragma once

#include "IirFilter.h"

// Four second-order sections in the four 64-bit lanes of one AVX register,
// stepped together on four inputs: each lane does exactly
// SecondOrderSection::step (the same products, fused multiply-adds and
// subtraction in the same order, each exactly rounded), so every output is
// the one the section alone gives, while one instruction does the work of
// four. A lane loaded with no section has all-zero coefficients and state
// and answers 0 for any finite input.
//
// Only for functions built with DJ_SECTION_LANES_TARGET, and only called
// where sectionLanesAvailable() says the processor has the instructions.
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define DJ_SECTION_LANES 1
#define DJ_SECTION_LANES_TARGET __attribute__ ((target ("avx2,fma")))
#else
#define DJ_SECTION_LANES 0
#define DJ_SECTION_LANES_TARGET
#endif

namespace balib
{

// Whether this processor runs the SectionLanes code (AVX2 and FMA).
inline bool sectionLanesAvailable() noexcept
{
#if DJ_SECTION_LANES
    static const bool available = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return available;
#else
    return false;
#endif
}

#if DJ_SECTION_LANES
struct SectionLanes
{
    __m256d b0, b1, b2, a1, a2, x1, x2, y1, y2;

    // Lane s takes sections[s] where given (nullptr: an empty lane).
    DJ_SECTION_LANES_TARGET void load (const SecondOrderSection* const (&sections)[4]) noexcept
    {
        double v[9][4];
        for (int s = 0; s < 4; ++s)
        {
            const auto* f = sections[s];
            v[0][s] = f != nullptr ? f->b0 : 0.0;
            v[1][s] = f != nullptr ? f->b1 : 0.0;
            v[2][s] = f != nullptr ? f->b2 : 0.0;
            v[3][s] = f != nullptr ? f->a1 : 0.0;
            v[4][s] = f != nullptr ? f->a2 : 0.0;
            v[5][s] = f != nullptr ? f->x1 : 0.0;
            v[6][s] = f != nullptr ? f->x2 : 0.0;
            v[7][s] = f != nullptr ? f->y1 : 0.0;
            v[8][s] = f != nullptr ? f->y2 : 0.0;
        }
        b0 = _mm256_loadu_pd (v[0]);
        b1 = _mm256_loadu_pd (v[1]);
        b2 = _mm256_loadu_pd (v[2]);
        a1 = _mm256_loadu_pd (v[3]);
        a2 = _mm256_loadu_pd (v[4]);
        x1 = _mm256_loadu_pd (v[5]);
        x2 = _mm256_loadu_pd (v[6]);
        y1 = _mm256_loadu_pd (v[7]);
        y2 = _mm256_loadu_pd (v[8]);
    }

    // The state back into the sections given (empty lanes are skipped).
    DJ_SECTION_LANES_TARGET void store (SecondOrderSection* const (&sections)[4]) const noexcept
    {
        double v[4][4];
        _mm256_storeu_pd (v[0], x1);
        _mm256_storeu_pd (v[1], x2);
        _mm256_storeu_pd (v[2], y1);
        _mm256_storeu_pd (v[3], y2);
        for (int s = 0; s < 4; ++s)
            if (auto* f = sections[s])
            {
                f->x1 = v[0][s];
                f->x2 = v[1][s];
                f->y1 = v[2][s];
                f->y2 = v[3][s];
            }
    }

    // One sample per lane: y = fma (b2, x2, fma (b1, x1, b0 * x)) - fma (a2, y2, a1 * y1).
    [[gnu::always_inline]] DJ_SECTION_LANES_TARGET inline __m256d step (__m256d x) noexcept
    {
        const __m256d forward = _mm256_fmadd_pd (b2, x2, _mm256_fmadd_pd (b1, x1, _mm256_mul_pd (b0, x)));
        const __m256d feedback = _mm256_fmadd_pd (a2, y2, _mm256_mul_pd (a1, y1));
        const __m256d y = _mm256_sub_pd (forward, feedback);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};
#endif

} // namespace balib
