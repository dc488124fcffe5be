/*
 * Extends a short list of candidate phrase starts across the rest of a track, working in bars and
 * returning beats. The candidates are cleaned and ordered first, because the last of them decides
 * where the sliding windows begin. Peaks from the windows join the candidates, runs of neighbours
 * collapse, and a score built from the change series settles which of two close boundaries goes.
 * The exported function packs the nine series into one array and turns a failed allocation into
 * false.
 */
#include "BoundaryExtension.h"

#include "PhraseBoundaryKernels.h"
#include "PhraseHelpers.h"

#include <algorithm>
#include <new>
#include <vector>

using namespace phrase;

namespace
{
void removeZeros (std::vector<std::int32_t>& v) { v.erase (std::remove (v.begin(), v.end(), 0), v.end()); }

bool extend (const AnalysisDoubleArray* series[9], const AnalysisIntArray& candidateBeats, std::int32_t startBeat,
             std::int32_t firstBeat, std::int32_t selector, AnalysisIntArray& boundaries)
{
    if (candidateBeats.data == nullptr && candidateBeats.count != 0)
        return false;
    for (std::int32_t k = 0; k < 9; ++k)
        if (series[k]->data == nullptr && series[k]->count > 0)
            return false;
    // x is the number of bars covered by the level series; the check below makes it a valid length
    // for the other six as well, so later reads up to bar x stay in range.
    const std::int32_t x = std::min ({ series[0]->count, series[3]->count, series[6]->count });
    for (std::int32_t k = 0; k < 9; ++k)
        if (series[k]->count < x)
            return false;
    if (AnalysisIntArray::setSize (boundaries, std::max ((std::int32_t) (x * 0.25 + 0.5), 1), true) == nullptr)
        return false;
    // Rounds to the nearest bar, with halves going up. For firstBeat 1, beats 1 and 2 give bar 1,
    // while beats 3 to 6 give bar 2.
    auto barOf = [firstBeat] (std::int64_t beat) { return (std::int32_t) ((double) (beat - firstBeat) * 0.25 + 1.5); };
    const std::int32_t s = barOf (startBeat);

    std::vector<std::int32_t> bars;
    for (std::int32_t k = 0; k < std::max (candidateBeats.count, 0); ++k)
    {
        const std::int32_t b = barOf (candidateBeats.data[k]);
        bars.push_back (b > x ? 0 : b);
    }
    std::stable_sort (bars.begin(), bars.end());
    // The earlier copy of a duplicate becomes 0, and the second sort brings all the unusable
    // entries to the front, where the next loop strips them.
    for (std::size_t k = 1; k < bars.size(); ++k)
        if (bars[k] == bars[k - 1])
            bars[k - 1] = 0;
    std::stable_sort (bars.begin(), bars.end());
    std::int32_t removed = 0;
    if (! bars.empty())
        for (; removed < 4; ++removed)
        {
            // A list that runs out before four entries are stripped is a failure, whereas exactly
            // four unusable entries leave N at 0 and go on with the single placeholder 0.
            if (bars.empty())
                return false;
            if (bars.front() >= 1)
                break;
            bars.erase (bars.begin());
        }
    const std::int32_t N = 4 - removed;
    if (N == 0)
        bars = { 0 };
    if (N >= 2 && ! bars.empty() && s - bars.front() == 1)
        bars.erase (bars.begin());

    std::int32_t last = bars.empty() ? 0 : bars.back();
    // Without a candidate at bar 4 or later, the first window starts at bar 1, since P is last -
    // 2.
    if (last < 4)
        last = 3;
    std::int32_t u = std::min (last + 19, x);
    std::int32_t P = last - 2 > u ? x : last - 2;
    // With x = 100 and last = 20 there are five windows: 18 to 39, 34 to 55, 50 to 71, 66 to 87
    // and 82 to 99.
    const std::int32_t windows = (x - last - 1) / 16 + 1;
    std::vector<std::int32_t> newBars[3] = { { 0 }, { 0 }, { 0 } };
    AnalysisIntArray peaks;
    for (std::int32_t w = 1; w <= windows; ++w)
    {
        const std::int32_t R = u - P + 1;
        if (R < 0 || P < 1)
            return false;
        for (std::int32_t t = 0; t < 3; ++t)
        {
            AnalysisDoubleArray A, B;
            if (AnalysisDoubleArray::assign (A, series[3 * t]->data + P - 1, R) == nullptr && R > 0)
                return false;
            if (AnalysisDoubleArray::assign (B, series[3 * t + 1]->data + P - 1, R) == nullptr && R > 0)
                return false;
            if (A.data == nullptr || B.data == nullptr)
                continue; // an empty window finds nothing
            if (! phraseWindowPeaks (A, B, series[3 * t + 2]->data + P - 1, P, peaks))
                return false;
            for (std::int32_t k = 0; k < peaks.count; ++k)
                newBars[t].push_back (peaks.data[k]);
            // With selector 1 the other two triples are still computed, so a kernel failure in
            // them still fails the call; just their peaks are discarded.
            if (selector == 1 && t != 1)
                newBars[t] = { 0 };
        }
        if (x - u < 10)
            break;
        P += 16;
        u = u + 16 < x ? u + 16 : x - 1;
    }
    std::vector<std::int32_t> merged;
    for (const auto& list : newBars)
        merged.insert (merged.end(), list.begin(), list.end());
    sortDistinctNonZero (merged);
    std::vector<std::int32_t> result = bars;
    result.insert (result.end(), merged.begin(), merged.end());

    std::vector<std::int32_t> runs = result;
    // Bars 9, 10 and 11 in a row become 0, 0 and 11, so the last bar of a run survives.
    for (std::size_t m = 1; m < result.size(); ++m)
        if (result[m - 1] != 0 && result[m] == result[m - 1] + 1)
            runs[m - 1] = 0;
    std::stable_sort (runs.begin(), runs.end());
    removeZeros (runs);
    result = runs;
    if (result.empty() || result.front() != 1)
        result.insert (result.begin(), 1);

    auto value = [x] (const AnalysisDoubleArray* a, std::int32_t b) { return b >= 1 && b <= x ? a->data[b - 1] : 0.0; };
    std::vector<double> score (result.size(), 0.0);
    for (std::size_t k = 0; k < result.size(); ++k)
    {
        const std::int32_t b = result[k];
        // The weights add up to 3, which the divisors 3 and 4 match: if every change value were 1,
        // any bar after the first would score 1.
        const double e = (value (series[1], b) + value (series[4], b)) * 1.05 + 0.9 * value (series[7], b);
        score[k] = b > 2 ? (value (series[4], b - 1) + e) / 4.0 : b == 1 ? 0.0 : e / 3.0;
    }
    std::vector<bool> drop (result.size(), false);
    for (std::size_t k = 2; k < result.size(); ++k)
    {
        score[k] = guarded (score[k]);
        const double prev = guarded (score[k - 1]), cur = score[k];
        const double ratio = std::max (cur / prev, prev / cur);
        if (ratio >= 1.07 && result[k] - result[k - 1] <= 3)
        {
            // The weaker of the two goes: scores of 1.2 and 1.0 two bars apart drop the 1.0. Bars
            // 5 and 9, the start bar and scores of 1.6 or more are exempt.
            const std::size_t weaker = cur > prev ? k - 1 : k;
            const std::int32_t b = result[weaker];
            if (b != 5 && b != 9 && b != s && score[weaker] < 1.6)
                drop[weaker] = true;
        }
    }
    std::vector<std::int32_t> beats;
    for (std::size_t k = 0; k < result.size(); ++k)
        if (! drop[k])
            beats.push_back (firstBeat - 4 + 4 * result[k]);
    return AnalysisIntArray::assign (boundaries, beats.data(), (std::int32_t) beats.size()) != nullptr;
}
} // namespace

bool phraseBoundaryExtend (const AnalysisDoubleArray& a1, const AnalysisDoubleArray& b1, const AnalysisDoubleArray& c1,
                           const AnalysisDoubleArray& a2, const AnalysisDoubleArray& b2, const AnalysisDoubleArray& c2,
                           const AnalysisDoubleArray& a3, const AnalysisDoubleArray& b3, const AnalysisDoubleArray& c3,
                           const AnalysisIntArray& candidateBeats, std::int32_t startBeat, std::int32_t firstBeat,
                           std::int32_t selector, AnalysisIntArray& boundaries) noexcept
{
    const AnalysisDoubleArray* series[9] = { &a1, &b1, &c1, &a2, &b2, &c2, &a3, &b3, &c3 };
    try
    {
        return extend (series, candidateBeats, startBeat, firstBeat, selector, boundaries);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
