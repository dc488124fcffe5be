/*
 * Turns level and onset series into decisions, scores and lists through seven independent
 * routines; none calls another, and nothing is kept between calls. Results go into the caller's
 * references and arrays, while the returned bool tells whether they could be computed. Beat and
 * bar numbers start at 1 and are converted where an array is read, hence the many minus 1 terms.
 * Zero divisors go through guarded(), which in phraseEnergyRatio changes the caller's own series
 * but in findBreakBeforeBoundary only a copy. Boundary indices are used unchecked, so k must be at
 * least 1.
 */
#include "PhraseHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace phrase;

namespace
{
// Element i of an array, 0 past either end.
template <typename Array>
double valueAt (const Array& a, std::int64_t i) noexcept
{
    // The 64-bit index takes products such as 16 * t + k without narrowing, and the null test
    // covers an array that has a count but no storage.
    return i >= 0 && i < a.count && a.data != nullptr ? (double) a.data[i] : 0.0;
}

// Bar `bar` (1-based) of 16 steps matches `steps` (1-based set steps, all
// others clear) exactly; a bar past the end matches nothing.
bool barMatches (const AnalysisByteArray& onsets, std::int64_t bar, std::initializer_list<int> steps) noexcept
{
    // Bar 3 begins at element 32 and needs 48 elements, so the length test below turns away an
    // incomplete last bar before anything is read.
    const std::int64_t first = 16 * (bar - 1);
    if (bar < 1 || first + 16 > onsets.count)
        return false;
    for (int k = 1; k <= 16; ++k)
    {
        const bool set = std::find (steps.begin(), steps.end(), k) != steps.end();
        // All 16 steps must agree, so one extra onset, or a stored value other than 0 and 1,
        // rejects the bar. A bar can therefore match at most one of the step lists used below.
        if (onsets.data[first + k - 1] != (set ? 1 : 0))
            return false;
    }
    return true;
}
} // namespace

bool classifyKickPattern (const AnalysisByteArray& onsets, const AnalysisDoubleArray& barEnergy,
                          std::int32_t& fourOnFloor, std::int32_t& classB, std::int32_t& classC,
                          std::int32_t& classD, double bpm) noexcept
{
    if (barEnergy.data == nullptr)
        return false;
    const std::int32_t count = barEnergy.count;
    double mean = 0.0;
    for (std::int32_t i = 0; i < count; ++i)
        mean += barEnergy.data[i];
    mean = count > 0 ? mean / count : 0.0;

    // With 17 bars or more the search for the first bar above the mean leaves out the first 16.
    // Without a hit, loud stays at start.
    const std::int32_t start = count >= 17 ? 17 : 1;
    std::int32_t loud = start;
    for (std::int32_t j = start; j <= count - 3; ++j)
        if (barEnergy.data[j - 1] > mean)
        {
            loud = j;
            break;
        }

    // The factor is slightly above 1/16, so on long inputs the total can exceed the real number of
    // bars; barMatches rejects the surplus. With 1600 steps and loud = 17, the product 100.8 gives
    // 100 bars, after = 83 and, through the cap, 8 groups.
    const std::int32_t after = (std::int32_t) (0.063 * onsets.count) - loud;
    const std::int32_t groups = after >= 1 ? std::min (after / 8, 8) : 0;
    int counts[4] = {}; // four on the floor, B, C, D
    for (std::int32_t g = 1; g <= groups; ++g)
    {
        bool found[4] = {};
        // With loud = 17 the first group looks at bars 18, 19, 22 and 23. One match is enough, and
        // a group can count for several classes through different bars.
        for (int offset : { 1, 2, 5, 6 })
        {
            const std::int64_t bar = loud + 8 * (g - 1) + offset;
            found[0] = found[0] || barMatches (onsets, bar, { 1, 5, 9, 13 }) || barMatches (onsets, bar, { 3, 7, 11, 15 });
            found[1] = found[1] || barMatches (onsets, bar, { 1, 7, 9 });
            found[2] = found[2] || barMatches (onsets, bar, { 1, 9 });
            found[3] = found[3] || barMatches (onsets, bar, { 1, 9, 11 });
        }
        for (int f = 0; f < 4; ++f)
            counts[f] += found[f] ? 1 : 0;
    }
    const int t = after > 63 ? 1 : 0;
    fourOnFloor = classB = classC = classD = 0;
    // The order decides when several classes qualify. Four on the floor needs two groups whatever
    // t is, and at 165 BPM or faster class B is passed over and the test for class C still runs.
    if (counts[0] > 1)
        fourOnFloor = 1;
    else if (counts[3] > t)
        classD = 1;
    else if (counts[1] > t && bpm < 165.0)
        classB = 1;
    else if (counts[2] > t)
        classC = 1;
    return true;
}

bool compareSeriesSums (const AnalysisDoubleArray& a, const AnalysisDoubleArray& b, std::int32_t beats,
                        double& gain, AnalysisDoubleArray& barRatio, AnalysisDoubleArray& barSumA,
                        double& summaryRatio, double& summarySum) noexcept
{
    if (a.data == nullptr || b.data == nullptr)
        return false;
    double sumA = 0.0, sumB = 0.0;
    for (std::int32_t i = 0; i < a.count; ++i)
        sumA += a.data[i];
    for (std::int32_t i = 0; i < b.count; ++i)
        sumB += b.data[i];
    gain = sumB > 0.0 ? std::sqrt (sumA / sumB) : 1.0;

    // Whole bars only: 130 beats give 32 bars, and values past them enter nothing but the gain.
    const std::int32_t bars = beats / 4;
    if (beats < 4)
    {
        if (AnalysisDoubleArray::setSize (barRatio, 1, true) == nullptr
            || AnalysisDoubleArray::setSize (barSumA, 1, true) == nullptr)
            return false;
        summaryRatio = summarySum = 0.0;
        return true;
    }
    auto* ratio = AnalysisDoubleArray::setSize (barRatio, bars, true);
    auto* sums = AnalysisDoubleArray::setSize (barSumA, bars, true);
    if (ratio == nullptr || sums == nullptr)
        return false;
    for (std::int32_t t = 0; t < bars; ++t)
    {
        double sa = 0.0, sb = 0.0;
        for (int k = 0; k < 16; ++k)
        {
            sa += valueAt (a, 16 * (std::int64_t) t + k);
            sb += valueAt (b, 16 * (std::int64_t) t + k);
        }
        sums[t] = sa;
        ratio[t] = sb > 0.0 ? sa / sb : 0.0;
    }
    auto mean = [] (const double* v, std::int32_t from, std::int32_t n) {
        double s = 0.0;
        for (std::int32_t i = from; i < from + n; ++i)
            s += v[i];
        return n > 0 ? s / n : 0.0;
    };
    if (beats >= 128)
    {
        // Windows start 16 bars apart without overlap. 256 beats give three, from bars 0, 16 and
        // 32; 128 beats give one, so there is always a window to replace the infinity below.
        const std::int32_t windows = beats / 64 - 1;
        summaryRatio = summarySum = -std::numeric_limits<double>::infinity();
        for (std::int32_t w = 0; w < windows; ++w)
        {
            summaryRatio = std::max (summaryRatio, mean (ratio, 16 * w, 16));
            summarySum = std::max (summarySum, mean (sums, 16 * w, 16));
        }
    }
    else
    {
        summaryRatio = mean (ratio, 0, bars);
        summarySum = mean (sums, 0, bars);
    }
    return true;
}

bool pickLocalMaxima (const double* x, std::int32_t n, AnalysisDoubleArray& values, AnalysisIntArray& positions,
                      AnalysisDoubleArray& widths, AnalysisDoubleArray& prominences) noexcept
{
    if (x == nullptr)
        return false;
    if (AnalysisIntArray::setSize (positions, std::max (n, 1), true) == nullptr
        || AnalysisDoubleArray::setSize (values, std::max (n, 1), true) == nullptr)
        return false;
    // X(t): 1-based.
    auto at = [x] (std::int32_t t) { return x[t - 1]; };
    // A rise into t and no rise out of it: the first element of a plateau
    // reached by a rise counts, the two ends never do.
    std::int32_t found = 0;
    // In 1, 2, 2, 1 position 2 is kept and position 3 is not. In 1, 2, 2, 3 position 2 is kept as
    // well, but ends up with prominence 0.
    for (std::int32_t t = 2; t <= n - 1; ++t)
        if (at (t - 1) < at (t) && ! (at (t) < at (t + 1)))
        {
            values.data[found] = at (t);
            positions.data[found] = t;
            ++found;
        }
    if (found == 0)
    {
        return AnalysisDoubleArray::setSize (values, 1, true) != nullptr
               && AnalysisIntArray::setSize (positions, 1, true) != nullptr
               && AnalysisDoubleArray::setSize (widths, 1, true) != nullptr
               && AnalysisDoubleArray::setSize (prominences, 1, true) != nullptr;
    }
    if (AnalysisDoubleArray::resize (values, found, false) == nullptr
        || AnalysisIntArray::resize (positions, found, false) == nullptr
        || AnalysisDoubleArray::setSize (prominences, found, true) == nullptr
        || AnalysisDoubleArray::setSize (widths, found, true) == nullptr)
        return false;
    for (std::int32_t i = 0; i < found; ++i)
    {
        const std::int32_t p = positions.data[i];
        const double v = values.data[i];
        std::int32_t l = p - 1;
        // The walk passes equal values and stops at the first strictly higher one or at the end.
        // In 0, 4, 2, 6, 1 the peak 4 has the minimum 0 on its left and 2 on its right; the higher
        // of them gives the prominence 4 - 2 = 2.
        while (l >= 1 && ! (at (l) > v))
            --l;
        l = std::max (l, 1);
        double leftMin = v;
        for (std::int32_t j = l; j <= p; ++j)
            leftMin = std::min (leftMin, at (j));
        std::int32_t r = p + 1;
        while (r <= n && ! (at (r) > v))
            ++r;
        r = std::min (r, n);
        double rightMin = v;
        for (std::int32_t j = p; j <= r; ++j)
            rightMin = std::min (rightMin, at (j));
        const double prominence = v - std::max (leftMin, rightMin);
        prominences.data[i] = prominence;

        const double h = v - 0.5 * prominence;
        std::int32_t wl = p;
        while (wl >= 1 && ! (at (wl) < h))
            --wl;
        if (wl < 1)
            wl = 1;
        std::int32_t wr = p;
        while (wr <= n && ! (at (wr) < h))
            ++wr;
        if (wr > n)
            wr = n;
        // Interpolates between the first sample below h and its neighbour nearer the peak. In the
        // example above h = 3, wl = 1 and wr = 3 give xl = 1.75, xr = 2.5 and the width 0.75. A
        // peak is never the first or last sample, so wl + 1 and wr - 1 stay inside x.
        const double xl = wl + (h - at (wl)) / (at (wl + 1) - at (wl));
        const double xr = (wr - 1) + (h - at (wr - 1)) / (at (wr) - at (wr - 1));
        widths.data[i] = xr - xl;
    }
    return true;
}

// The beat must be at least 5, because marks[beat - 5] is read, and the bar series must reach
// element e.
bool phraseEnergyRatio (std::int32_t beat, double* beatLevelA, double* barLevelB, double* barLevelC,
                        double* beatLevelD, double* barLevelE, const double* marks, double& score,
                        double weight) noexcept
{
    if (beatLevelA == nullptr || barLevelB == nullptr || barLevelC == nullptr || beatLevelD == nullptr
        || barLevelE == nullptr || marks == nullptr)
        return false;
    const std::int32_t i = beat;
    // Beats 14 to 17 give e = 4. For beat 17, the first of bar 5, the bar ratios thus compare bar
    // 5 (element 4) with bar 4 (element 3).
    const auto e = (std::int32_t) (i / 4.0 + 0.5);
    auto guard = [] (double* series, std::int32_t element) { series[element] = guarded (series[element]); };
    // Dividends are guarded as well as divisors, since fold inverts a ratio below 1 and a 0 there
    // would be divided by. This must come before the first ratio.
    for (std::int32_t k : { i - 1, i - 2, i - 3 })
        guard (beatLevelA, k);
    for (double* series : { barLevelB, barLevelC, barLevelE })
    {
        guard (series, e - 1);
        guard (series, e);
    }
    guard (beatLevelD, i - 1);
    guard (beatLevelD, i - 2);

    double ratio, w;
    // When this beat has no mark but the one before has, ratio and mark are both taken one beat
    // earlier.
    if (marks[i - 1] == 0.0 && marks[i - 2] != 0.0)
    {
        ratio = beatLevelA[i - 2] / beatLevelA[i - 3];
        w = marks[i - 2];
    }
    else
    {
        ratio = beatLevelA[i - 1] / beatLevelA[i - 2];
        w = marks[i - 1];
    }
    // Applied before the fold, the factor shrinks a rise but enlarges a fall: 2.0 becomes 1.4,
    // while 0.5 becomes 0.35 and folds to about 2.86.
    if (w == 0.8 || w == 0.4)
        ratio *= 0.7;
    double beatTerm = fold (ratio);
    if (marks[i - 5] + marks[i - 4] + marks[i - 3] + marks[i - 2] == 3.0)
        beatTerm *= 1.2;
    // The brackets fix the order of the additions; regrouping them can change the last bits of the
    // score.
    score = weight
            * (((fold (barLevelB[e] / barLevelB[e - 1]) + beatTerm)
                + (fold (barLevelC[e] / barLevelC[e - 1]) + fold (beatLevelD[i - 1] / beatLevelD[i - 2])))
               + fold (barLevelE[e] / barLevelE[e - 1]));
    return true;
}

bool findBreakBeforeBoundary (const std::int32_t* bounds, std::int32_t k, const AnalysisDoubleArray& levelX,
                              const AnalysisDoubleArray& levelY, std::int32_t& breakBeat,
                              std::int32_t& lastBeat) noexcept
{
    if (bounds == nullptr)
        return false;
    // The beat rule overwrites zeros, so it works on a copy and leaves levelY as it was.
    std::vector<double> y;
    try
    {
        if (levelY.count > 0 && levelY.data != nullptr)
            y.assign (levelY.data, levelY.data + levelY.count);
    }
    catch (...)
    {
        return false;
    }
    breakBeat = lastBeat = 0;
    const std::int32_t b = bounds[k];
    const std::int32_t a = bounds[k - 1];
    if (b - a < 16)
        return true;

    // Bar rule: a bar mean below half of the one before.
    auto barMean = [&] (std::int32_t first) {
        if (first < 1 || first + 3 > levelX.count)
            return 0.0;
        double s = 0.0;
        for (std::int32_t j = first; j < first + 4; ++j)
            s += levelX.data[j - 1];
        return s / 4.0;
    };
    // With b = 65 the bars begin at beats 49, 53, 57 and 61. If the third is the first to fall
    // below half of its predecessor, breakBeat is 57 and lastBeat 64.
    double m[4] = { barMean (b - 16), barMean (b - 12), barMean (b - 8), barMean (b - 4) };
    for (int bar = 1; bar < 4; ++bar)
    {
        m[bar - 1] = guarded (m[bar - 1]);
        if (m[bar] / m[bar - 1] < 0.5)
        {
            lastBeat = b - 1;
            breakBeat = b - 16 + 4 * bar;
            return true;
        }
    }

    // Beat rule on the copy; guarded values stay guarded for later uses.
    const auto yCount = (std::int32_t) y.size();
    auto inside = [&] (std::int32_t j) { return j >= 1 && j <= yCount; };
    auto raw = [&] (std::int32_t j) { return inside (j) ? y[(std::size_t) j - 1] : 0.0; };
    auto guardedAt = [&] (std::int32_t j) {
        if (! inside (j))
            return kZeroGuard;
        auto& v = y[(std::size_t) j - 1];
        v = guarded (v);
        return v;
    };
    // The beats b - 11 to b - 5 must run evenly before a later change counts as a break. raw
    // leaves a zero beat at ratio 0, which fails, and the negated test also turns NaN away.
    for (std::int32_t j = b - 11; j <= b - 5; ++j)
    {
        const double r = raw (j) / guardedAt (j - 1);
        if (! (r >= 0.7 && r <= 1.5))
            return true;
    }
    for (std::int32_t j = b - 4; j <= b - 1; ++j)
    {
        const double p = guardedAt (j - 1);
        const double v = j == b - 4 ? raw (j) : guardedAt (j);
        const double q = guardedAt (j + 1);
        double mean = 0.0;
        if (inside (j - 4) && inside (j - 1))
        {
            for (std::int32_t t = j - 4; t <= j - 1; ++t)
                mean += guardedAt (t);
            mean /= 4.0;
        }
        // The next beat has to confirm the change. With p and mean at 1 and v = 0.5, q = 0.7 makes
        // a drop, but q = 0.9 means a single weak beat and is passed over. At the last j, q is the
        // boundary beat itself.
        const bool drop = v / p < 0.66 && v / mean < 0.66 && q / p < 0.8;
        const bool jump = v / p > 2.0 && v / mean > 2.0 && q / p > 2.0;
        if (drop || jump)
        {
            breakBeat = j;
            lastBeat = b - 1;
            return true;
        }
    }
    return true;
}

bool isSteadySection (const AnalysisIntArray& bounds, std::int32_t k, const AnalysisDoubleArray& level,
                      const AnalysisDoubleArray& accents, std::int32_t& steady) noexcept
{
    if (bounds.data == nullptr || accents.data == nullptr)
        return false;
    steady = 0;
    const std::int32_t a = bounds.data[k - 1];
    const std::int32_t b = bounds.data[k];
    if (b < a)
        return false;

    // Stays 0 when level does not cover the section, and the last test then forces steady to 0.
    double meanLevel = 0.0;
    if (b > a && a >= 1 && b - 1 <= level.count)
    {
        for (std::int32_t j = a; j < b; ++j)
            meanLevel += level.data[j - 1];
        meanLevel /= (b - a);
    }
    // Counted in quarter beats, so 32 takes eight beats off the end. A 32-beat section that is not
    // the last gives length = 96 and e = 23, and beats a + 1 to a + 22 are scored.
    std::int32_t length = 4 * (b - a);
    if (b - a >= 13 && k != bounds.count - 1)
        length -= 32;
    const std::int32_t d = length - 1;
    if (d < -3)
        return false;
    const std::int32_t e = d / 4;

    auto accent = [&] (std::int64_t element) { return valueAt (accents, element); };
    std::vector<double> maxima;
    double h = e == 0 ? std::numeric_limits<double>::quiet_NaN() : 0.0;
    if (e >= 2)
    {
        try
        {
            maxima.resize ((std::size_t) e + 1);
        }
        catch (...)
        {
            return false;
        }
        int previous = 0;
        double sum = 0.0;
        for (std::int32_t j = a + 1; j <= a + e - 1; ++j)
        {
            const std::int64_t base = 4 * (std::int64_t) (j - 1);
            int place = 1;
            double top = accent (base);
            for (int c = 2; c <= 4; ++c)
                if (accent (base + c - 1) > top)
                {
                    top = accent (base + c - 1);
                    place = c;
                }
            maxima[(std::size_t) (j - a)] = top;
            double s;
            // Quarters 4 and 1 count as neighbours, hence distance 3 beside 1; such a move scores
            // what is left at the old place relative to the new peak. On the first beat previous
            // is 0, so the element read is the last quarter of the beat before.
            const int distance = std::abs (place - previous);
            if (place == previous)
                s = 1.0;
            else if (distance == 1 || distance == 3)
                s = accent (base + previous - 1) / guarded (top);
            else if (distance == 2)
                s = 0.0;
            else
                s = 0.0; // four places apart: only the first beat, whose place before is 0
            sum += s;
            previous = place;
        }
        h = sum / e;
    }
    if (h > 0.8)
        steady = 1;
    else if (e >= 7)
    {
        // Second chance for sections whose accents wander: their beat peaks may change by less
        // than 12 percent on average. With e = 23, t runs from 2 to 18, which is the 17 = e - 6
        // ratios divided by.
        double sum = 0.0;
        for (std::int32_t t = 2; t <= e - 5; ++t)
            sum += fold (guarded (maxima[(std::size_t) t]) / guarded (maxima[(std::size_t) t - 1]));
        if (sum / (e - 6) < 1.12)
            steady = 1;
    }
    // Must stay last, as a quiet section overrides both tests above.
    if (meanLevel < 0.22)
        steady = 0;
    return true;
}

bool makeHannWindow (std::int32_t n, AnalysisDoubleArray& window) noexcept
{
    if (n < 0)
        return false;
    auto* w = AnalysisDoubleArray::setSize (window, n, true);
    if (w == nullptr)
        return false;
    for (std::int32_t k = 1; k <= (n + 1) / 2; ++k)
    {
        // Dividing by n + 1 keeps the ends above 0: n = 3 gives 0.5, 1, 0.5. Storing one value at
        // both mirrored places makes the symmetry exact.
        const double v = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * k / (n + 1));
        w[k - 1] = v;
        w[n - k] = v;
    }
    return true;
}
