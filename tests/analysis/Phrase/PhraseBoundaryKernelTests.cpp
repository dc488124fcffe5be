/*
 * Checks the phrase boundary kernels one at a time on small series built so that the right answer
 * is known beforehand. The transform is compared with a directly summed Fourier transform and with
 * a plain rewrite of its own butterflies. The other tests mostly run a table of cases, where
 * neighbouring cases differ in one property that turns the result on or off. Beats and bars are
 * counted from 1 in arguments and results, while the series are indexed from 0, so much of the
 * arithmetic here converts between the two. Outputs often start at -1 to show that the call wrote
 * them.
 */
#include "Source/analysis/Phrase/PhraseBoundaryKernels.h"
#include "Source/analysis/Phrase/PhraseFilters.h"

#include "PhraseSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <utility>
#include <vector>

namespace boundarykernels
{
using namespace phraseseries;

// A per-beat series of `beats` zeros with 1.0 at the given beats.
std::vector<double> beatMarks (int beats, std::initializer_list<int> at, double value = 1.0)
{
    // Beats run from 1 to the length of the series; a beat of 0 would index before its start.
    std::vector<double> v ((std::size_t) beats, 0.0);
    for (int beat : at)
        v[(std::size_t) beat - 1] = value;
    return v;
}
} // namespace boundarykernels

using namespace boundarykernels;

TEST (PhraseTransform, MatchesTheDiscreteFourierTransform)
{
    for (std::int32_t n : { 8, 256, 2048 })
    {
        FftPlan plan;
        ASSERT_TRUE (initFftPlan (plan, n));
        // Real and imaginary parts alternate, so point t sits at 2t and 2t + 1 and the buffer
        // holds 2n values.
        std::vector<double> buffer (2 * (std::size_t) n);
        std::vector<std::complex<double>> x ((std::size_t) n);
        for (std::int32_t t = 0; t < n; ++t)
        {
            x[(std::size_t) t] = { std::sin (0.37 * t * t + 1.0), std::cos (1.3 * t) * 0.5 };
            buffer[2 * (std::size_t) t] = x[(std::size_t) t].real();
            buffer[2 * (std::size_t) t + 1] = x[(std::size_t) t].imag();
        }
        ASSERT_TRUE (fftRadix2Complex (plan, buffer.data()));
        // The bins are the ones at the edges and around the middle, where an ordering mistake
        // shows. For n = 8 they are 0, 1, 3, 3, 4 and 7.
        for (std::int32_t k : { 0, 1, 3, n / 2 - 1, n / 2, n - 1 })
        {
            std::complex<double> sum = 0.0;
            // The exponent is negative and the sum is not divided by n, which fixes both the
            // direction and the scale of the transform. The product is built up in double from the
            // left, so k * t is never formed as an integer.
            for (std::int32_t t = 0; t < n; ++t)
                sum += x[(std::size_t) t] * std::polar (1.0, -2.0 * std::numbers::pi * k * t / n);
            // The tolerance grows with the number of terms summed: 8e-9 for 8 points, about 2e-6
            // for 2048.
            EXPECT_NEAR (buffer[2 * (std::size_t) k], sum.real(), 1e-9 * n) << n << " bin " << k;
            EXPECT_NEAR (buffer[2 * (std::size_t) k + 1], sum.imag(), 1e-9 * n) << n << " bin " << k;
        }
    }
    // A plan that was never initialised must be refused, and the buffer must come back unchanged.
    FftPlan unusable;
    std::vector<double> buffer { 1.0, 2.0, 3.0, 4.0 };
    EXPECT_FALSE (fftRadix2Complex (unusable, buffer.data()));
    EXPECT_EQ (buffer, (std::vector<double> { 1.0, 2.0, 3.0, 4.0 }));
}

TEST (PhraseTransform, EqualsItsButterfliesRunInTwiddleOrder)
{
    // The transform as the textbook writes it, stage by stage, each twiddle's
    // pairs in turn: every value must be the same to the bit.
    for (std::int32_t n : { 8, 256, 2048, 4096 })
    {
        FftPlan plan;
        ASSERT_TRUE (initFftPlan (plan, n));
        std::vector<double> buffer (2 * (std::size_t) n);
        for (std::int32_t t = 0; t < n; ++t)
        {
            buffer[2 * (std::size_t) t] = std::sin (0.37 * t * t + 1.0) * 3000.0;
            buffer[2 * (std::size_t) t + 1] = t % 3 == 0 ? 0.0 : std::cos (1.3 * t);
        }
        auto expected = buffer;
        // The reordering comes from the plan's own swap list and must be finished before the first
        // butterfly. Both halves of each complex value move together.
        for (std::int32_t k = 0; k < plan.swapCount; ++k)
        {
            const auto a = (std::size_t) plan.swapFrom[(std::size_t) k], b = (std::size_t) plan.swapTo[(std::size_t) k];
            std::swap (expected[2 * a], expected[2 * b]);
            std::swap (expected[2 * a + 1], expected[2 * b + 1]);
        }
        // h is the distance between the two points of a pair and doubles with each stage: 1, 2 and
        // 4 for n = 8. Pairs within a stage share no points, so their order cannot change the
        // values, but the stages must stay in sequence.
        for (std::int32_t h = 1; h < n; h *= 2)
            for (std::int32_t i = 0; i < h; ++i)
            {
                // The cosine is read from the sine table a quarter turn further on. For n = 8, h =
                // 2 and i = 1 the sine is entry 2 and the cosine entry 4. The highest entry used
                // is 3n / 4 - 1, reached in the last stage.
                const double cs = plan.sineTable[(std::size_t) (i * (n / (2 * h)) + n / 4)];
                const double sn = plan.sineTable[(std::size_t) (i * (n / (2 * h)))];
                for (std::int32_t p = i; p < n; p += 2 * h)
                {
                    double* a = expected.data() + 2 * p;
                    double* b = expected.data() + 2 * (p + h);
                    const double r = b[0] * cs + b[1] * sn;
                    const double s = b[1] * cs - b[0] * sn;
                    // b is written first because it needs the old a; updating a before it would
                    // spoil the difference.
                    b[0] = a[0] - r;
                    b[1] = a[1] - s;
                    a[0] += r;
                    a[1] += s;
                }
            }
        ASSERT_TRUE (fftRadix2Complex (plan, buffer.data()));
        // Exact equality means that a kernel may regroup the pairs, but not rearrange the
        // arithmetic inside a butterfly, since that changes the rounding.
        for (std::size_t i = 0; i < buffer.size(); ++i)
            ASSERT_EQ (buffer[i], expected[i]) << n << " points, value " << i;
    }
}

TEST (PhraseBoundaryWalk, LandsOnCandidatesAndFlaggedBarsInItsStepOrder)
{
    struct Case
    {
        const char* what;
        std::vector<double> series;
        std::vector<std::uint8_t> barFlags;
        std::vector<std::int32_t> boundaries;
        // Kept apart from the list because the list is padded with zeros and its length does not
        // tell how many boundaries were found.
        std::int32_t count;
    };
    std::vector<double> every32 ((std::size_t) 256, 0.0);
    // Marks beats 33, 65 and so on up to 225, seven in all. With beat 1, which every expected list
    // starts with, that makes eight boundaries.
    for (int beat = 33; beat <= 256; beat += 32)
        every32[(std::size_t) beat - 1] = 1.0;
    std::vector<std::int32_t> landed { 1, 33, 65, 97, 129, 161, 193, 225 };
    landed.resize (16, 0);
    auto withRoom = [] (std::vector<std::int32_t> v) {
        v.resize (16, 0);
        return v;
    };
    std::vector<std::uint8_t> flagged (64, 0);
    flagged[24] = 1; // bar 25: beats 97 to 100
    // A list for 64 bars has 16 entries, the unused ones zero. In the second case beat 65 is taken
    // and beat 17 passed over, although 17 is nearer. A mark on beat 32 still gives boundary 33,
    // and marks of 0.999 or 2.0 count for nothing. In the flagged cases the series is all zeros,
    // so the flags alone decide: bar 25 gives beat 97, bar 5 beat 17.
    const Case cases[] = {
        { "every 32 beats", every32, std::vector<std::uint8_t> (64, 0), landed, 8 },
        { "32 beats ahead before 16", beatMarks (256, { 17, 65 }), std::vector<std::uint8_t> (64, 0), withRoom ({ 1, 65 }), 2 },
        { "the beat before", beatMarks (256, { 32 }), std::vector<std::uint8_t> (64, 0), withRoom ({ 1, 33 }), 2 },
        { "0.999 is none", beatMarks (256, { 33 }, 0.999), std::vector<std::uint8_t> (64, 0), withRoom ({ 1 }), 1 },
        { "2.0 is none", beatMarks (256, { 33 }, 2.0), std::vector<std::uint8_t> (64, 0), withRoom ({ 1 }), 1 },
        { "a flagged bar", std::vector<double> (256, 0.0), flagged, withRoom ({ 1, 97 }), 2 },
        // Five bars leave room for one boundary; the walk lands two.
        { "more than its room", std::vector<double> (20, 0.0), std::vector<std::uint8_t> (5, 1), { 1, 17 }, 2 },
    };
    for (const auto& c : cases)
    {
        DoubleSeries series (c.series);
        ByteSeries flags (c.barFlags);
        AnalysisIntArray boundaries;
        std::int32_t count = -1;
        ASSERT_TRUE (phraseBoundaryWalk (1, series, 1, flags, count, boundaries)) << c.what;
        EXPECT_EQ (count, c.count) << c.what;
        EXPECT_EQ (asVector (boundaries), c.boundaries) << c.what;
    }
}

TEST (PhraseSectionLevels, LeaveOutTheLastBarsOfEachSection)
{
    struct Case
    {
        std::int32_t length;
        // Beats left out at the section's end: none at 11 beats, a whole number of bars from 12
        // on.
        std::int32_t trimmed;
    };
    for (const Case c : { Case { 11, 0 }, Case { 12, 4 }, Case { 56, 12 }, Case { 78, 16 } })
    {
        // Beat k holds k: a mean over beats 1 .. m is (m + 1) / 2.
        std::vector<double> series ((std::size_t) c.length);
        for (std::int32_t k = 1; k <= c.length; ++k)
            series[(std::size_t) k - 1] = k;
        // Seven values hold one full group of four, whose mean is (1 + 2 + 3 + 4) / 4 = 2.5. The
        // remaining three must not produce a second mean.
        DoubleSeries second (series), quarters (std::vector<double> { 1, 2, 3, 4, 5, 6, 7 });
        // A single boundary at beat 1 makes the whole series one section.
        IntSeries boundaries (std::vector<std::int32_t> { 1 });
        AnalysisDoubleArray means1, means2, beatMeans;
        ASSERT_TRUE (phraseSectionLevels (boundaries, series.data(), c.length, second, 1, quarters, means1, means2,
                                          beatMeans));
        // 12 beats lose 4, so beats 1 to 8 average 4.5; 78 lose 16, so 1 to 62 average 31.5.
        // Trimming one bar too many or too few would move the mean by 2.
        const double expected = (c.length - c.trimmed + 1) / 2.0;
        EXPECT_DOUBLE_EQ (means1.data[0], expected) << c.length;
        EXPECT_DOUBLE_EQ (means2.data[0], expected) << c.length;
        EXPECT_EQ (asVector (beatMeans), (std::vector<double> { 2.5 }));
    }
}

TEST (PhraseDropAndReturn, ReportsTheBarAfterAJointDropThatComesBack)
{
    struct Case
    {
        const char* what;
        // Index from 0, four values to a bar: bar 8 is 28 to 31, so 30 lies in its second half and
        // 28 at its very start.
        int dropAt;
        double returnTo;
        std::vector<std::int32_t> bars;
    };
    // A hit gives a list with just the bar, while no hit gives sixteen zeros, one for each bar.
    const Case cases[] = { { "drop in the second half of bar 8", 30, 1.0, { 9 } },
                           { "drop before the middle of bar 8", 28, 1.0, std::vector<std::int32_t> (16, 0) },
                           { "return to exactly 2.5 times", 30, 0.25, std::vector<std::int32_t> (16, 0) } };
    for (const auto& c : cases)
    {
        std::vector<double> a (64), b (64);
        for (std::size_t i = 0; i < 64; ++i)
        {
            a[i] = i % 2 == 0 ? 1.0 : 0.9;
            b[i] = i % 2 == 0 ? 0.6 : 0.54;
        }
        // Both series fall at the same index, since the drop has to be a joint one.
        a[(std::size_t) c.dropAt] = b[(std::size_t) c.dropAt] = 0.1;
        // Caps the four values after the drop in the first series only. With 1.0 nothing changes;
        // with 0.25 the return is exactly 2.5 times the 0.1 of the drop, which is not enough, even
        // though the second series comes back in full.
        for (int i = 1; i <= 4; ++i)
            a[(std::size_t) (c.dropAt + i)] = std::min (a[(std::size_t) (c.dropAt + i)], c.returnTo);
        DoubleSeries first (a), second (b);
        AnalysisIntArray bars;
        ASSERT_TRUE (phraseDropAndReturn (first, second, 64, 16, bars)) << c.what;
        EXPECT_EQ (asVector (bars), c.bars) << c.what;
    }
}

TEST (PhraseActivityChanges, FindsABarWhereTheHighBandDoublesAndHolds)
{
    struct Case
    {
        std::int32_t bars;
        std::int32_t first;
    };
    for (const Case c : { Case { 40, 21 }, Case { 24, 0 } })
    {
        // Eight-value-per-beat peaks: a peak every other value, twice as
        // high from bar 21; the threshold for 24 bars is the largest rise.
        std::vector<double> eighths (32 * (std::size_t) c.bars, 0.0);
        // Peaks stand at the odd places 1 to 29, 15 in each bar, with zeros between them. Only
        // their height changes at bar 21, not their number or spacing.
        for (std::int32_t bar = 0; bar < c.bars; ++bar)
            for (int i = 1; i < 31; i += 2)
                eighths[32 * (std::size_t) bar + (std::size_t) i] = bar >= 20 ? 0.4 : 0.2;
        DoubleSeries series (eighths);
        AnalysisIntArray found;
        ASSERT_TRUE (phraseActivityChanges (series, 4 * c.bars, c.bars, found)) << c.bars;
        // Checked with ASSERT because the lines below read the array. It has one entry per bar,
        // and a zero in the second shows that no further bar was reported.
        ASSERT_EQ (found.count, c.bars);
        EXPECT_EQ (found.data[0], c.first) << c.bars;
        EXPECT_EQ (found.data[1], 0) << c.bars;
    }
}

TEST (PhraseOnsetPattern, CountsTheFigureOnlyWhenItRepeatsTwice)
{
    // Both series have an onset at p and p + 16, and only the second has one at p + 8. With starts
    // 16 apart, the end of one figure is the beginning of the next.
    auto figureAt = [] (std::vector<std::uint8_t>& a, std::vector<std::uint8_t>& b, int p) {
        a[(std::size_t) p] = b[(std::size_t) p] = 1;
        b[(std::size_t) p + 8] = 1;
        a[(std::size_t) p + 16] = b[(std::size_t) p + 16] = 1;
    };
    struct Case
    {
        std::vector<int> starts;
        std::int32_t found;
    };
    // Three figures in a row give 0 and a fourth gives 1. The last one ends at 64 + 16 = 80,
    // inside the 128 values.
    for (const auto& c : { Case { { 16, 32, 48 }, 0 }, Case { { 16, 32, 48, 64 }, 1 } })
    {
        std::vector<std::uint8_t> a (128, 0), b (128, 0);
        for (int p : c.starts)
            figureAt (a, b, p);
        ByteSeries first (a), second (b);
        std::int32_t found = -1;
        ASSERT_TRUE (detectOnsetPattern (first, second, found));
        EXPECT_EQ (found, c.found) << c.starts.size();
    }
    AnalysisByteArray empty;
    ByteSeries some (std::vector<std::uint8_t> (40, 0));
    std::int32_t untouched = 7;
    // An empty input is refused, and the caller's result keeps its old value.
    EXPECT_FALSE (detectOnsetPattern (empty, some, untouched));
    EXPECT_EQ (untouched, 7);
}

TEST (PhraseBoundaryLeadIn, FindsAnEvenRunOfPeaksInTheBarBeforeTheBoundary)
{
    struct Case
    {
        const char* what;
        std::vector<int> positions; // 1-based in the bar's second half
        std::vector<double> heights;
        std::int32_t leadIn;
    };
    // Each failing case changes one thing in a passing one. The uneven run keeps the quiet heights
    // but has gaps of 2, 3 and 2; the jump keeps the loud run's places but ends at 0.8 instead of
    // 0.55. The 15 is the beat where the second half of bar 4 begins.
    const Case cases[] = { { "loud run", { 2, 4, 6, 8 }, { 0.5, 0.45, 0.5, 0.55 }, 15 },
                           { "quiet even run", { 2, 4, 6, 8 }, { 0.2, 0.2, 0.21, 0.2 }, 15 },
                           { "quiet uneven run", { 2, 4, 7, 9 }, { 0.2, 0.2, 0.21, 0.2 }, 0 },
                           { "ends in a jump", { 2, 4, 6, 8 }, { 0.5, 0.45, 0.5, 0.8 }, 0 } };
    for (const auto& c : cases)
    {
        // Ten bars; the figure in bar 4 (index 3), before the boundary at beat 17.
        std::vector<double> eighths (320, 0.0);
        // Position 2 lands at 96 + 16 + 2 - 1 = 113: three bars of 32 values, half a bar, then the
        // 1-based place.
        for (std::size_t i = 0; i < c.positions.size(); ++i)
            eighths[32 * 3 + 16 + (std::size_t) c.positions[i] - 1] = c.heights[i];
        DoubleSeries series (eighths);
        const std::int32_t boundaries[] = { 1, 17 };
        std::int32_t leadIn = -1, second = -1;
        ASSERT_TRUE (phraseBoundaryLeadIn (boundaries, series, 40, 1, leadIn, second)) << c.what;
        EXPECT_EQ (leadIn, c.leadIn) << c.what;
        // The second output must be written as 0 in every case, whether or not a lead-in is found.
        EXPECT_EQ (second, 0);
    }
}

TEST (PhraseWindowPeaks, AcceptsALevelChangeThatStandsOutOfTheChangeSeries)
{
    DoubleSeries a (std::vector<double> { 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1 });
    DoubleSeries b (std::vector<double> { 1, 1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1 });
    const std::vector<double> guard (12, 0.0);
    AnalysisIntArray bars;
    ASSERT_TRUE (phraseWindowPeaks (a, b, guard.data(), 10, bars));
    // The raised value is at index 6 and the window starts at bar 10, hence bar 16. The fall back
    // to 1 at the next index must not add an entry.
    EXPECT_EQ (asVector (bars), (std::vector<std::int32_t> { 16 }));

    // Flat series: only the level peak (the first of equal levels, bar 13)
    // passes, on its own; a window shorter than 10 bars leaves the list.
    DoubleSeries flat (std::vector<double> (12, 1.0));
    ASSERT_TRUE (phraseWindowPeaks (flat, flat, guard.data(), 10, bars));
    EXPECT_EQ (asVector (bars), (std::vector<std::int32_t> { 13 }));
    DoubleSeries shortWindow (std::vector<double> (9, 1.0));
    // bars is deliberately the array filled by the call above: a short window still returns true
    // but must not touch it. Had the call written anything, the start at bar 20 would show in the
    // numbers.
    ASSERT_TRUE (phraseWindowPeaks (shortWindow, shortWindow, guard.data(), 20, bars));
    EXPECT_EQ (asVector (bars), (std::vector<std::int32_t> { 13 }));
}
