#include "IirPassFilter.h"

#include "SectionLanes.h"

#include <cmath>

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

// The two recursions overlap in the processor (SectionBank).
DJ_FMA_CLONES
void SecondOrderSection::runPair (SecondOrderSection& first, SecondOrderSection& second, const double* input,
                                  double* output, std::int32_t n) noexcept
{
    SectionBank<2> bank;
    bank.load (0, first);
    bank.load (1, second);
    for (std::int32_t i = 0; i < n; ++i)
        output[i] = bank.step (1, bank.step (0, input[i]));
    bank.store (0, first);
    bank.store (1, second);
}

void IirPassFilter::setSectionCount (std::int32_t count)
{
    sections.assign ((std::size_t) (count > 0 ? count : 0), IirFilter {});
}

namespace
{
// Runs a cascade of N sections sample by sample (SectionBank): the result
// equals the section-by-section run.
template <int N>
DJ_FMA_CLONES
void runCascade (IirFilter* sections, const float* input, float* output, std::int32_t n) noexcept
{
    SectionBank<N> bank;
    for (int s = 0; s < N; ++s)
        bank.load (s, sections[s]);
    for (std::int32_t i = 0; i < n; ++i)
    {
        double v = input[i];
        for (int s = 0; s < N; ++s)
            v = bank.step (s, v);
        output[i] = (float) v;
    }
    for (int s = 0; s < N; ++s)
        bank.store (s, sections[s]);
}

#if DJ_SECTION_LANES
// The first two sections of four cascades in lanes, the outputs in 64-bit
// into work[0..3] (each at least n long).
DJ_SECTION_LANES_TARGET
void firstTwoInLanes (IirPassFilter* filters, const float* input, double* const (&work)[4], std::int32_t n) noexcept
{
    SectionLanes first, second;
    first.load ({ &filters[0].section (0), &filters[1].section (0), &filters[2].section (0), &filters[3].section (0) });
    second.load ({ &filters[0].section (1), &filters[1].section (1), &filters[2].section (1), &filters[3].section (1) });
    alignas (32) double y[4];
    for (std::int32_t i = 0; i < n; ++i)
    {
        _mm256_store_pd (y, second.step (first.step (_mm256_set1_pd ((double) input[i]))));
        work[0][i] = y[0];
        work[1][i] = y[1];
        work[2][i] = y[2];
        work[3][i] = y[3];
    }
    first.store ({ &filters[0].section (0), &filters[1].section (0), &filters[2].section (0), &filters[3].section (0) });
    second.store ({ &filters[0].section (1), &filters[1].section (1), &filters[2].section (1), &filters[3].section (1) });
}

// The beat sensor's shape of the four cascades (one of four sections, the
// others of two) in one pass: the first two sections of all four in lanes,
// then the third and fourth of cascade `longer` one by one on its lane's
// output of the same sample, each output turned to 32-bit as it comes.
// Every value is the one the cascades give section after section, while
// the pair's recursions overlap the lanes' instead of taking a pass (and
// the 64-bit work memory) of their own.
DJ_SECTION_LANES_TARGET
void fourInLanes (IirPassFilter* filters, const float* input, float* const (&outputs)[4], int longer,
                  std::int32_t n) noexcept
{
    SectionLanes first, second;
    first.load ({ &filters[0].section (0), &filters[1].section (0), &filters[2].section (0), &filters[3].section (0) });
    second.load ({ &filters[0].section (1), &filters[1].section (1), &filters[2].section (1), &filters[3].section (1) });
    SectionBank<2> rest;
    rest.load (0, filters[longer].section (2));
    rest.load (1, filters[longer].section (3));
    float* const out0 = outputs[0];
    float* const out1 = outputs[1];
    float* const out2 = outputs[2];
    float* const out3 = outputs[3];
    alignas (32) double y[4];
    for (std::int32_t i = 0; i < n; ++i)
    {
        _mm256_store_pd (y, second.step (first.step (_mm256_set1_pd ((double) input[i]))));
        y[longer] = rest.step (1, rest.step (0, y[longer]));
        out0[i] = (float) y[0];
        out1[i] = (float) y[1];
        out2[i] = (float) y[2];
        out3[i] = (float) y[3];
    }
    first.store ({ &filters[0].section (0), &filters[1].section (0), &filters[2].section (0), &filters[3].section (0) });
    second.store ({ &filters[0].section (1), &filters[1].section (1), &filters[2].section (1), &filters[3].section (1) });
    rest.store (0, filters[longer].section (2));
    rest.store (1, filters[longer].section (3));
}
#endif
} // namespace

void IirPassFilter::processFour (IirPassFilter* filters, const float* input, float* const (&outputs)[4], std::int32_t n)
{
    bool lanes = n > 0 && sectionLanesAvailable();
    for (int f = 0; f < 4; ++f)
        lanes = lanes && filters[f].getSectionCount() >= 2;
#if DJ_SECTION_LANES
    int longer = -1, twoSections = 0;
    for (int f = 0; f < 4; ++f)
    {
        if (filters[f].getSectionCount() == 2)
            ++twoSections;
        else if (filters[f].getSectionCount() == 4)
            longer = f;
    }
    if (lanes && twoSections == 3 && longer >= 0)
        return fourInLanes (filters, input, outputs, longer, n);
    if (lanes)
    {
        for (int f = 0; f < 4; ++f)
            if ((std::int32_t) filters[f].workA.size() < n)
            {
                filters[f].workA.assign ((std::size_t) n, 0.0);
                filters[f].workB.assign ((std::size_t) n, 0.0);
            }
        double* const work[4] = { filters[0].workA.data(), filters[1].workA.data(), filters[2].workA.data(),
                                  filters[3].workA.data() };
        firstTwoInLanes (filters, input, work, n);
        for (int f = 0; f < 4; ++f)
        {
            auto& sections = filters[f].sections;
            double* signal = work[f];
            std::size_t s = 2;
            // The rest of the cascade, two sections at a time where it can.
            for (; s + 1 < sections.size(); s += 2)
                SecondOrderSection::runPair (sections[s], sections[s + 1], signal, signal, n);
            for (; s < sections.size(); ++s)
                sections[s].runDouble (signal, signal, n);
            float* output = outputs[f];
            for (std::int32_t i = 0; i < n; ++i)
                output[i] = (float) signal[i];
        }
        return;
    }
#endif
    for (int f = 0; f < 4; ++f)
        filters[f].process (input, outputs[f], n);
}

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
