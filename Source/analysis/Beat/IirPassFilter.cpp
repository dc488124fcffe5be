#include "IirPassFilter.h"

#include <cmath>

// Clones with fused multiply-add instructions, chosen at load time where the
// processor has them. Not under ThreadSanitizer, whose runtime is not ready
// when the loader runs the clone resolvers.
#if defined(__GNUC__) && defined(__x86_64__) && ! defined(__clang__) && ! defined(__SANITIZE_THREAD__)
#define DJ_FMA_CLONES __attribute__ ((target_clones ("fma", "default")))
#else
#define DJ_FMA_CLONES
#endif

namespace balib
{

// The block recursion is the analysis's hot loop. Where the processor has
// fused multiply-add instructions a clone uses them in place of the library
// call; std::fma is exactly rounded either way, so the results are the same.
DJ_FMA_CLONES
void SecondOrderSection::runDouble (const double* input, double* output, std::int32_t n) noexcept
{
    // The state lives in locals for the loop: the output may alias nothing
    // of ours, but the compiler cannot know that.
    double sx2 = x2, sx1 = x1, sy2 = y2, sy1 = y1;
    for (std::int32_t i = 0; i < n; ++i)
    {
        const double x = input[i];
        const double y = std::fma (b2, sx2, std::fma (b1, sx1, b0 * x)) - std::fma (a2, sy2, a1 * sy1);
        sx2 = sx1;
        sx1 = x;
        sy2 = sy1;
        sy1 = y;
        output[i] = y;
    }
    x2 = sx2;
    x1 = sx1;
    y2 = sy2;
    y1 = sy1;
}

void IirPassFilter::setSectionCount (std::int32_t count)
{
    sections.assign ((std::size_t) (count > 0 ? count : 0), IirFilter {});
}

namespace
{
// Runs a cascade of N sections sample by sample. Each section does exactly
// the arithmetic of its block recursion, so the result equals the
// section-by-section run; the sections' dependency chains then overlap in
// the processor instead of waiting on one another.
template <int N>
DJ_FMA_CLONES
void runCascade (IirFilter* sections, const float* input, float* output, std::int32_t n) noexcept
{
    double b0[N], b1[N], b2[N], a1[N], a2[N], x1[N], x2[N], y1[N], y2[N];
    for (int s = 0; s < N; ++s)
    {
        b0[s] = sections[s].b0;
        b1[s] = sections[s].b1;
        b2[s] = sections[s].b2;
        a1[s] = sections[s].a1;
        a2[s] = sections[s].a2;
        x1[s] = sections[s].x1;
        x2[s] = sections[s].x2;
        y1[s] = sections[s].y1;
        y2[s] = sections[s].y2;
    }
    for (std::int32_t i = 0; i < n; ++i)
    {
        double v = input[i];
        for (int s = 0; s < N; ++s)
        {
            const double y = std::fma (b2[s], x2[s], std::fma (b1[s], x1[s], b0[s] * v)) - std::fma (a2[s], y2[s], a1[s] * y1[s]);
            x2[s] = x1[s];
            x1[s] = v;
            y2[s] = y1[s];
            y1[s] = y;
            v = y;
        }
        output[i] = (float) v;
    }
    for (int s = 0; s < N; ++s)
    {
        sections[s].x1 = x1[s];
        sections[s].x2 = x2[s];
        sections[s].y1 = y1[s];
        sections[s].y2 = y2[s];
    }
}
} // namespace

void IirPassFilter::process (const float* input, float* output, std::int32_t n)
{
    if (n > 0 && sections.size() == 2)
        return runCascade<2> (sections.data(), input, output, n);
    if (n > 0 && sections.size() == 4)
        return runCascade<4> (sections.data(), input, output, n);

    if (n <= 0)
        return;
    if ((std::int32_t) workA.size() < n)
    {
        workA.assign ((std::size_t) n, 0.0);
        workB.assign ((std::size_t) n, 0.0);
    }
    for (std::int32_t i = 0; i < n; ++i)
        workA[(std::size_t) i] = input[i];

    for (std::size_t i = 0; i < sections.size(); ++i)
    {
        const double* from = (i % 2 == 0) ? workA.data() : workB.data();
        double* to = (i % 2 == 0) ? workB.data() : workA.data();
        sections[i].runDouble (from, to, n);
    }

    const double* result = (sections.size() % 2 == 0) ? workA.data() : workB.data();
    for (std::int32_t i = 0; i < n; ++i)
        output[i] = (float) result[i];
}

} // namespace balib
