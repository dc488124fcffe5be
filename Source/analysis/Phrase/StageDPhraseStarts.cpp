/*
 * Finds the beats on which phrases start and stores them, ascending and distinct, in w.starts.
 * phraseStarts first derives the peak level of each beat, which scoreSections needs to choose the
 * anchor, the score boundaries and the route flag. Without the flag the first phrase beat is the
 * only start; otherwise mood 1 chains phrases from anchors, while the other moods merge bar
 * candidates from several series. Beats and bars are 1-based, with bar 1 beginning at w.startBeat,
 * and 0 marks a dropped entry. The mood and the first phrase beat must be set in w beforehand. A
 * kernel that fails inside a route throws, and phraseStarts does not catch it.
 */
#include "BoundaryExtension.h"
#include "FirstPhraseEstimate.h"
#include "PhraseBoundaryKernels.h"
#include "PhraseHelpers.h"
#include "StageDWork.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace phrase;

namespace staged
{
namespace
{
// The largest spectral peak above the lowest 111 bins of each beat's
// spectrum, smoothed along the bins.
bool beatPeakLevels (Work& w)
{
    const auto& table = w.in.beatSpectra;
    w.beatPeakLevel.assign ((std::size_t) std::max (table.rows, 0), 0.0);
    Doubles smooth ((std::size_t) std::max (table.columns, 0));
    AnalysisDoubleArray values, widths, prominences;
    AnalysisIntArray positions;
    for (std::int32_t r = 0; r < table.rows; ++r)
    {
        const double* x = table.row (r);
        // The filter state starts from zero for each beat, so no spectrum leaks into the next row.
        // The coefficients give unit gain at rest: a long constant stretch of bins keeps its
        // value.
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (std::int32_t k = 0; k < table.columns; ++k)
        {
            const double y = 0.00172187487524411 * x[k] + 0.00344374975048822 * x1 + 0.00172187487524411 * x2
                             + 1.879239842234226 * y1 - 0.8861273417352027 * y2;
            x2 = x1;
            x1 = x[k];
            y2 = y1;
            y1 = y;
            smooth[(std::size_t) k] = y;
        }
        if (! pickLocalMaxima (smooth.data(), table.columns, values, positions, widths, prominences))
            return false;
        double best = 0.0;
        bool any = false;
        // The flag lets the first peak in range count whatever its value. A beat without a peak in
        // range gets 0, which the run search for moods 2 and 3 reads as inactive.
        for (std::int32_t k = 0; k < positions.count; ++k)
            if (positions.data[k] >= 112 && (! any || values.data[k] > best))
            {
                best = values.data[k];
                any = true;
            }
        w.beatPeakLevel[(std::size_t) r] = any ? best : 0.0;
    }
    return true;
}

// Returns exactly n values: a longer series is truncated and a shorter one is filled up with
// zeros, so the tiled inputs of scoreSections keep matching lengths.
Doubles cut (const Doubles& v, std::size_t n)
{
    Doubles out (n, 0.0);
    std::copy_n (v.begin(), std::min (n, v.size()), out.begin());
    return out;
}

Doubles tiled (const Doubles& v, std::int32_t copies)
{
    Doubles out;
    for (std::int32_t k = 0; k < copies; ++k)
        out.insert (out.end(), v.begin(), v.end());
    return out;
}

// A bar series normalised by its maximum, its bar-to-bar ratios and their
// folds (element 0 of both is 0).
struct BarTriple
{
    Doubles level, folded, ratio;
};

BarTriple barTriple (const Doubles& series)
{
    BarTriple t;
    t.level = normalisedByMaximum (series);
    // The guards go into this working copy, so t.level keeps its true zeros while the ratios have
    // a usable divisor. Levels 0.5, 1 and 0.25 give the ratios 0, 2 and 0.25.
    Doubles x = t.level;
    t.folded.assign (x.size(), 0.0);
    t.ratio.assign (x.size(), 0.0);
    for (std::size_t k = 1; k < x.size(); ++k)
    {
        x[k - 1] = guarded (x[k - 1]);
        x[k] = guarded (x[k]);
        t.ratio[k] = x[k] / x[k - 1];
        t.folded[k] = fold (t.ratio[k]);
    }
    return t;
}

struct Candidates
{
    BarTriple level, a, c;
};

Candidates candidateSeries (const Work& w)
{
    const auto level = valuesOf (w.in.level);
    // Counts the full bars from the start beat on and leaves out an incomplete last one. With 103
    // levels and start beat 4 there are 100 / 4 = 25 bars, and the first averages indices 3 to 6.
    const auto bars = std::max<std::int32_t> (((std::int32_t) level.size() - w.startBeat + 1) / 4, 0);
    Doubles levelBars ((std::size_t) bars, 0.0);
    for (std::int32_t b = 0; b < bars; ++b)
        for (std::int32_t e = w.startBeat - 1 + 4 * b; e < w.startBeat + 3 + 4 * b; ++e)
            levelBars[(std::size_t) b] += 0.25 * at (level, e);
    return { barTriple (levelBars), barTriple (w.barA), barTriple (w.barC) };
}

// Hands the kernel three triples in the fixed order level, folded, ratio, for the beat level, barA
// and barC in turn. It starts from the boundaries and anchor that scoreSections left in w, so it
// must run after it; the selector passed in is the mood.
Ints boundaryExtension (const Work& w, const Candidates& k, std::int32_t selector)
{
    AnalysisDoubleArray s[9];
    const Doubles* from[9] = { &k.level.level, &k.level.folded, &k.level.ratio, &k.a.level, &k.a.folded,
                               &k.a.ratio,     &k.c.level,      &k.c.folded,     &k.c.ratio };
    for (int i = 0; i < 9; ++i)
        fill (s[i], *from[i]);
    AnalysisIntArray candidates, result;
    fill (candidates, w.scoreBoundaries);
    if (! phraseBoundaryExtend (s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], candidates, w.anchor,
                                w.startBeat, selector, result))
        throw std::runtime_error ("boundary extension");
    return valuesOf (result);
}

// Rounds to the nearest bar, halves away from zero: beat s and s + 1 give bar 1, s + 2 already
// gives bar 2. The way back, s - 4 + 4 * bar, lands on the first beat of the bar, so a round trip
// moves a beat onto the bar grid.
std::int32_t barOfBeat (std::int32_t x, std::int32_t s) noexcept { return (std::int32_t) std::round ((x - s) / 4.0) + 1; }

// Section scoring: the first phrase beat voted over the (tiled) bars, as the
// anchor of the walk, with the route the track takes.
bool scoreSections (Work& w)
{
    const std::int32_t s = w.startBeat;
    const auto level = valuesOf (w.in.level);
    // M is the number of whole bars that all four series can supply, so the cuts below take only
    // values that are there, except for the density, which is padded if short.
    const auto M = (std::int32_t) std::min<std::size_t> ({ level.size() / 4, w.barA.size(), w.barC.size(),
                                                            w.beatPeakLevel.size() / 4 });
    w.scoreBoundaries = { 0 };
    w.anchor = 0;
    w.routeFlag = 0;
    if (M >= 2)
    {
        // A track under 28 bars is repeated until the copies hold at least 28 bars plus one more
        // round. For M = 10 that is 37 / 10 + 1 = 4 copies, or 40 bars.
        const std::int32_t copies = M >= 28 ? 1 : (M + 27) / M + 1;
        Doubles densityBars = cut (w.density, (std::size_t) M);
        AnalysisDoubleArray A, B, C, D;
        fill (A, tiled (cut (level, 4 * (std::size_t) M), copies));
        fill (B, tiled (densityBars, copies));
        fill (C, tiled (cut (w.barC, (std::size_t) M), copies));
        fill (D, tiled (cut (w.beatPeakLevel, 4 * (std::size_t) M), copies));
        AnalysisIntArray boundaries;
        std::int32_t anchor = 0, found = 0;
        if (! songStructureFindFirstPhrase (A, B, C, s, D, boundaries, anchor, found))
            return false;
        w.scoreBoundaries = valuesOf (boundaries);
        w.anchor = anchor;
        w.routeFlag = found;
    }
    // This has to be read before the branches below overwrite the boundaries. It separates a
    // search that found nothing from one with at least one usable beat.
    const bool allZero = std::all_of (w.scoreBoundaries.begin(), w.scoreBoundaries.end(), [] (std::int32_t b) { return b == 0; });
    // Up to seven bars the result is discarded, whatever the search gave, and the track takes the
    // route with a single start. A failed search has already returned false by then.
    if (M <= 7)
    {
        w.scoreBoundaries = { 0 };
        w.anchor = 0;
        w.routeFlag = 0;
    }
    else if (M >= 28)
    {
        // A long track without any boundary still takes the full route, with the start beat
        // standing in as boundary and anchor. A track of 8 to 27 bars in the same case has its
        // flag cleared instead.
        if (allZero)
        {
            w.routeFlag = 1;
            w.scoreBoundaries = { s };
            w.anchor = s;
        }
    }
    else if (allZero)
        w.routeFlag = 0;
    else
    {
        // Estimates past the track's last bar come from the tiled copies.
        const std::int32_t lastBar = s - 4 + 4 * M;
        w.routeFlag = 1;
        std::int32_t anchor = 0;
        // The anchor becomes the last kept boundary in the order the search gave them, so this
        // loop must run before the sort. For M = 10 and s = 1 the limit is beat 37, and later
        // entries turn into 0.
        for (auto& b : w.scoreBoundaries)
            if (b > lastBar)
                b = 0;
            else if (b != 0)
                anchor = b;
        if (anchor == 0)
        {
            w.scoreBoundaries = { s };
            anchor = s;
        }
        w.anchor = anchor;
    }
    std::sort (w.scoreBoundaries.begin(), w.scoreBoundaries.end());
    return true;
}

// The series of the mood-1 route read per beat: element j - s is the bar
// that holds beat j.
struct BeatExpanded
{
    Doubles values;
    double outside = 0.0; // what a read past either end sees

    // Returns a reference, so callers can write into the series. Reads outside share one slot that
    // is cleared on each call, so a value written there is lost at the next access.
    double& operator() (std::int32_t j, std::int32_t s)
    {
        const std::int64_t i = (std::int64_t) j - s;
        outside = 0.0;
        return i >= 0 && i < (std::int64_t) values.size() ? values[(std::size_t) i] : outside;
    }
};

template <typename Value>
Doubles expand (const std::vector<Value>& bars, std::size_t count)
{
    Doubles out;
    for (std::size_t b = 0; b < std::min (count, bars.size()); ++b)
        out.insert (out.end(), 4, (double) bars[b]);
    return out;
}

// Divides beat j by the beat before it. A zero divisor is replaced inside the series itself, so
// later reads of that beat see the guard. The second test is needed because a divisor outside the
// series lives in the shared slot, which reading beat j may clear again.
double ratioAt (BeatExpanded& x, std::int32_t j, std::int32_t s, double zero = kZeroGuard)
{
    double& below = x (j - 1, s);
    if (below == 0.0)
        below = zero;
    return x (j, s) / (below == 0.0 ? zero : below);
}

// Builds the mood-1 phrase list. run walks from the section anchor, looks for a long gap, a drop
// with its return and sudden jumps, and turns them into extra anchors. chain then fills the space
// between anchors with phrase steps, and prune removes weak or late starts. The object keeps a
// reference to the Work and copies its flags and levels once, so both should stay unchanged while
// it lives.
class MoodOneRoute
{
public:
    explicit MoodOneRoute (Work& work) : w (work), s (work.startBeat)
    {
        flags = valuesOf (w.in.beatFlags);
        nf = (std::int32_t) flags.size();
        fill (flagArray, flags);
        fill (changeArray, w.changeA);
        level = valuesOf (w.in.level);
    }

    // Gives the number of boundaries a walk from beat b yields. run uses it as a score for
    // comparing possible anchors, and each call is a complete walk.
    std::int32_t count (std::int32_t b)
    {
        AnalysisIntArray list;
        std::int32_t n = 0;
        if (! phraseBoundaryWalk (b, flagArray, s, changeArray, n, list))
            throw std::runtime_error ("walk");
        return n;
    }

    Ints run()
    {
        AnalysisIntArray walkList;
        std::int32_t n = 0;
        if (! phraseBoundaryWalk (w.anchor, flagArray, s, changeArray, n, walkList))
            throw std::runtime_error ("walk");
        Ints e (walkList.data, walkList.data + std::min (n, walkList.count));
        n = (std::int32_t) e.size();
        // L is the first boundary followed by more than 112 beats without another one, with the
        // number of flags closing the last gap. It stays 0 when there is no such gap.
        std::int32_t L = 0;
        for (std::int32_t k = 0; k < n && L == 0; ++k)
            if ((k + 1 < n ? e[(std::size_t) k + 1] : nf) - e[(std::size_t) k] > 112)
                L = e[(std::size_t) k];

        const std::size_t common = std::min ({ w.barA.size(), w.barB.size(), w.barD.size() });
        std::int32_t dropBoundary = 0, dropPoint = 0;
        bool softMark = false;
        if (n >= 3)
        {
            BeatExpanded xA { expand (w.barA, common) }, xB { expand (w.barB, common) }, xD { expand (w.barD, common) };
            bool softNoted = false;
            for (std::int32_t k = 1; k + 1 < n && dropBoundary == 0; ++k)
            {
                const std::int32_t j = e[(std::size_t) k];
                const double rA = ratioAt (xA, j, s), rB = ratioAt (xB, j, s), rD = ratioAt (xD, j, s);
                // A fall must show in all three bar series at once, for example barA from 100 to
                // 30 (ratio 0.3). Only a fall followed by a strong return one to three bars later
                // sets dropBoundary and ends the search.
                if (! (rA < 0.35 && rB < 0.65 && rD < 0.8))
                    continue;
                // softNoted outlives this boundary, so a deep fall in barB at an earlier one still
                // lets a weak return here clear softMark.
                if (rB < 0.3)
                    softMark = softNoted = true;
                for (const std::int32_t r : { j + 4, j + 8, j + 12 })
                {
                    const double qA = ratioAt (xA, r, s), qB = ratioAt (xB, r, s), qD = ratioAt (xD, r, s);
                    if (qA > 2.7 && qB > 1.3 && qD > 1.2)
                    {
                        dropBoundary = j;
                        dropPoint = r;
                        if (softNoted && qB < 2.5)
                            softMark = false;
                        break;
                    }
                }
            }
        }

        std::int32_t J1 = 0, J2 = 0;
        if (n >= 1)
        {
            BeatExpanded xA { expand (w.barA, common) }, xB { expand (w.barB, common) }, xD { expand (w.barD, common) };
            BeatExpanded y { Doubles (level.begin() + std::min<std::size_t> ((std::size_t) s - 1, level.size()), level.end()) };
            BeatExpanded z { w.expandedDensity };
            const std::int32_t e1 = e[0];
            // U counts the bars from the first walk boundary to the end of the shortest series.
            // The loop stops at U - 8, which keeps jumps out of the closing bars.
            const auto U = (std::int32_t) std::min<std::int64_t> ({ (std::int64_t) common,
                                                                    (std::int64_t) (y.values.size() / 4.0 + 0.5),
                                                                    (std::int64_t) (z.values.size() / 4.0 + 0.5) })
                           - (std::int32_t) ((e1 - s + 1) / 4.0 + 0.5);
            for (std::int32_t k = 1; k <= U - 8 && J2 == 0; ++k)
            {
                const std::int32_t j = e1 + 4 * k;
                const double RA = ratioAt (xA, j, s), RB = ratioAt (xB, j, s), RD = ratioAt (xD, j, s);
                const double Rl = ratioAt (y, j, s);
                // Two silent beats in a row would otherwise give 0 against the guard. Setting both
                // to 0.018 makes their ratio 1, which means no change.
                if (z (j, s) == 0.0 && z (j - 1, s) == 0.0)
                    z (j, s) = z (j - 1, s) = 0.018;
                const double Rd = ratioAt (z, j, s);
                // Each line is one profile of change across the level, the density and the three
                // bar series. Most describe a rise; the fifth accepts a collapse of level and barA
                // while barB grows.
                const bool qualifies = (RA > 20 && RB > 1.4 && RD > 1.3)
                                       || (Rl > 1.2 && RA > 2.5 && RB > 2.5 && RD > 1.7 && Rd > 3)
                                       || (Rl > 6.5 && RA > 8.5 && RB < 0.95 && Rd > 1)
                                       || (RB > 2.7 && RD > 2.5 && Rd > 1.5)
                                       || (Rl < 0.1 && RA < 0.1 && RB > 1 && RD < 0.8 && Rd < 0.8)
                                       || (Rl > 4 && RA > 2.5 && RB > 1.3 && RD < 1 && Rd < 1);
                if (! qualifies)
                    continue;
                if (J1 == 0)
                {
                    // The first jump must lie off the 16-beat grid of the walk and off its later
                    // boundaries. With a walk of only one boundary nothing counts as covered. The
                    // second jump is the next qualifying bar and is not tested against the walk.
                    const bool onWalk = n > 1
                                        && ((j - e1) % 16 == 0
                                            || std::find (e.begin() + 1, e.end(), j) != e.end());
                    if (! onWalk)
                        J1 = j;
                }
                else
                    J2 = j;
            }
        }
        const std::int32_t e1 = n >= 1 ? e[0] : 0;
        // S1 and S2 move the jumps back onto the 16-beat grid from e1, as rivals in the comparison
        // below. With e1 = 5 and J1 = 29 the result is 5 + 16 * 1 = 21.
        const std::int32_t S1 = J1 != 0 ? e1 + 16 * ((J1 - e1) / 16) : 0;
        const std::int32_t S2 = J2 != 0 ? e1 + 16 * ((J2 - e1) / 16) : 0;

        Ints anchors { w.anchor };
        if (! (L < 2 && dropBoundary < 2 && S1 < 2))
        {
            // c is the main extra anchor and x a second one. c begins as L, so c == L means that
            // nothing better has been found yet. A jump takes c while it is free and x otherwise,
            // and it must yield at least as many boundaries as its grid beat.
            std::int32_t c = L, x = 0;
            if (dropBoundary != 0 && count (dropBoundary) <= count (dropPoint) + 2 * (softMark ? 1 : 0))
                c = dropPoint;
            if (S1 != 0 && c != J1 && count (J1) >= count (S1))
                (c == L ? c : x) = J1;
            if (x == 0 && S2 != 0 && c != J2 && count (J2) >= count (S2))
                (c == L ? c : x) = J2;
            if (L != 0 && c == L)
            {
                // With only the long gap to go on, L and the beats one to three bars later
                // compete, provided they are flagged. The comparison is strict, so the earliest
                // wins a tie: counts of 3 at L and 5 at L + 8 choose L + 8.
                std::int32_t best = L, bestCount = flaggedForTrial (L) ? count (L) : 0;
                for (const std::int32_t b : { L + 4, L + 8, L + 12 })
                    if (flaggedForTrial (b))
                        if (const std::int32_t k = count (b); k > bestCount)
                        {
                            best = b;
                            bestCount = k;
                        }
                c = best;
            }
            // L itself is not added, because the walk from the anchor has already reached it. Only
            // a different beat gives chain a new place to restart.
            if (c != L)
            {
                anchors.push_back (c);
                if (x != 0)
                    anchors.push_back (x);
            }
        }
        // chain treats neighbouring anchors as the ends of a segment, so they must be ascending
        // and distinct.
        std::sort (anchors.begin(), anchors.end());
        anchors.erase (std::unique (anchors.begin(), anchors.end()), anchors.end());
        return prune (chain (anchors));
    }

private:
    Work& w;
    const std::int32_t s;
    Doubles flags, level;
    std::int32_t nf = 0;
    AnalysisDoubleArray flagArray;
    AnalysisByteArray changeArray;

    // Accepts a mark on beat b, on the beat just before it, or a change in the bar that holds b.
    // It takes a position in track beats, while flagged takes one relative to the start beat and
    // consults more change series.
    bool flaggedForTrial (std::int32_t b) const
    {
        return at (flags, b - 1) > 0.0 || at (flags, b - 2) > 0.0 || at (w.changeA, (b - s) / 4) == 1;
    }

    // Flags of a position relative to the start beat (1 = the start beat).
    bool flagged (std::int32_t q) const
    {
        const std::int32_t beat = q + s - 1;
        const auto bar = (std::int64_t) (q - 1) / 4;
        return at (flags, beat - 1) == 1.0 || at (flags, beat - 2) == 1.0 || at (w.changeA, bar) == 1
               || at (w.changeB, bar) == 1 || at (w.classChange, bar) == 1;
    }

    double score (std::int32_t q, double weight)
    {
        // Below position 5 there is no full bar before the position to compare with, so the score
        // is 0.
        if (q < 5)
            return 0.0;
        const auto e = (std::size_t) (q / 4.0 + 0.5);
        auto padded = [] (Doubles v, std::size_t n) {
            if (v.size() < n)
                v.resize (n, 0.0);
            return v;
        };
        // All inputs are padded with zeros to eight entries beyond the position, so a position
        // near the end does not hand the kernel short arrays. For q = 17 that means 25 beats and
        // 12 bars.
        const std::size_t beats = (std::size_t) q + 8, bars = e + 8;
        auto A = padded (level, beats), B = padded (w.barA, bars), C = padded (w.barB, bars);
        auto D = padded (w.expandedDensity, beats), E = padded (w.barD, bars);
        auto marks = padded (Doubles (flags.begin() + std::min<std::size_t> ((std::size_t) s - 1, flags.size()), flags.end()), beats);
        double result = 0.0;
        if (! phraseEnergyRatio (q, A.data(), B.data(), C.data(), D.data(), E.data(), marks.data(), result, weight))
            throw std::runtime_error ("energy ratio");
        return result;
    }

    Ints chain (const Ints& absolute)
    {
        Ints rel;
        for (const auto a : absolute)
            rel.push_back (a - (s - 1));
        // The last beat of the track closes the final segment. It serves only as a limit and is
        // not itself added as a start.
        rel.push_back (nf - s + 1);
        static constexpr std::int32_t kSteps[8] = { 32, 64, 16, 96, 48, 80, 128, 112 };
        Ints chained;
        std::int32_t q = 1;
        for (std::size_t k = 0; k + 1 < rel.size(); ++k)
        {
            const std::int32_t a = rel[k], b = rel[k + 1];
            chained.push_back (a);
            // q still holds the last position tried in the segment before. If that already reaches
            // the end of this one, the anchor is kept without any steps after it.
            if (! (q < b - 4))
                continue;
            std::int32_t cur = a, t = 1;
            do
            {
                // The table order is the order of preference: 32 beats first, then 64, 16 and so
                // on, then 144 to 176 for t = 9 to 11. A trial at or past b ends the segment, even
                // if a shorter step later in the table would fit.
                q = cur + (t <= 8 ? kSteps[t - 1] : 16 * t);
                if (q < b && flagged (q))
                {
                    // A flagged 64 competes with a flagged 48, which the table would reach only
                    // later. The higher score wins, and a tie goes to the longer phrase, which
                    // also has the slightly larger weight.
                    if (t == 2 && flagged (cur + 48))
                        q = score (cur + 48, 1.0) <= score (cur + 64, 1.02) ? cur + 64 : cur + 48;
                    else if (t == 1 && flagged (cur + 16))
                    {
                        // The choice between 32 and 16 beats leans clearly towards 32, a little
                        // more in the first half of the track than in the second.
                        const double weight = cur + 32 + s - 1 <= 0.5 * (nf - s + 1) ? 1.25 : 1.23;
                        q = score (cur + 16, 1.0) <= score (cur + 32, weight) ? cur + 32 : cur + 16;
                    }
                    chained.push_back (q);
                    cur = q;
                    // An accepted start becomes the new base, and the preferences begin again from
                    // 32 beats.
                    t = 1;
                }
                else if (q < b)
                    ++t;
            } while (q < b - 4 && t < 12);
        }
        for (auto& x : chained)
            x += s - 1;
        return chained;
    }

    Ints prune (Ints list)
    {
        const auto W = (std::int32_t) (4 * w.barD.size());
        const auto D4 = expand (w.barD, w.barD.size());
        const auto A4 = expand (w.barA, w.barA.size());
        // The passes mark starts in the last 16 beats, then those where barD is at most 0.32 on
        // the beat and the one before, then those with middling barD and low barA. The inner loop
        // stops before index 0, so the first start is exempt from these tests.
        for (std::int32_t pass = 0; pass < 3; ++pass)
            for (std::size_t k = list.size(); k-- > 1;)
            {
                auto& x = list[k];
                const double d1 = at (D4, x - 1), d2 = at (D4, x - 2), a1 = at (A4, x - 1), a2 = at (A4, x - 2);
                if (pass == 0 && x > W - 16)
                    x = 0;
                else if (pass == 1 && x > 0 && x <= W && d1 <= 0.32 && d2 <= 0.32)
                    x = 0;
                else if (pass == 2 && x > 0 && x <= W && d1 >= 0.32 && d1 < 0.56 && d2 >= 0.32 && d2 < 0.56
                         && a1 <= 300 && a2 <= 300)
                    x = 0;
            }
        Ints kept;
        for (const auto x : list)
            if (x > 0 && x <= W)
                kept.push_back (x);
        if (kept.empty())
            kept = { 0 };
        return kept;
    }
};

// Entries 32 beats after their predecessor whose step onsets repeat those
// a bar earlier more than the list's mean are dropped.
Ints dropRepeats (const Work& w, Ints list)
{
    const Bytes& O = w.stepsA;
    const auto N = (std::int64_t) O.size();
    // Steps outside the track read as -1, so they match each other but no step value of 0 or 1.
    auto o = [&O, N] (std::int64_t u) { return u >= 0 && u < N ? (int) O[(std::size_t) u] : -1; };
    struct Repeat
    {
        std::int32_t beat;
        double similarity;
        bool mark;
    };
    std::vector<Repeat> repeats;
    const auto n = (std::int32_t) list.size();
    for (std::int32_t i = 2; i <= n; ++i)
    {
        const std::int64_t p = list[(std::size_t) i - 1];
        // The list is ascending, so once fewer than 32 beats of steps follow a start, the later
        // ones have no full phrase to compare either.
        if (N / 4 - p < 32)
            break;
        if (p - list[(std::size_t) i - 2] != 32)
            continue;
        std::int32_t same = 0;
        // The two ranges hold 40 steps each and are compared with the steps 128 earlier, which is
        // 32 beats. All 80 matching gives 0.0125 * 80 = 1.
        for (std::int64_t u = 4 * p + 7; u <= 4 * p + 46; ++u)
            same += o (u) == o (u - 128) ? 1 : 0;
        for (std::int64_t u = 4 * p + 71; u <= 4 * p + 110; ++u)
            same += o (u) == o (u - 128) ? 1 : 0;
        std::int32_t near = 0, far = 0;
        for (std::int64_t k = 0; k < 16; ++k)
        {
            near += o (4 * p - 49 + k) == o (4 * p - 17 + k) ? 1 : 0;
            far += o (4 * p - 113 + k) == o (4 * p - 49 + k) ? 1 : 0;
        }
        // The steps leading into the start are compared with those 32 steps earlier, and those in
        // turn with the ones 64 steps before them. Fewer matches in the first pair hint at a fill,
        // which makes the start harder to drop; the list's ends get no mark.
        const bool mark = i != 2 && i != n && near < far;
        repeats.push_back ({ (std::int32_t) p, 0.0125 * same, mark });
    }
    if (repeats.empty())
        return list;
    double mean = 0.0;
    for (const auto& r : repeats)
        mean += r.similarity;
    // The divisor is the length of the whole list, so starts that were not compared count as 0.
    // Five similarities of 0.8 in a list of ten give a mean of 0.4.
    mean /= n;
    for (std::size_t k = 0; k < repeats.size(); ++k)
    {
        const auto& r = repeats[k];
        const auto at = std::find (list.begin(), list.end(), r.beat);
        if (at == list.end() || at == list.begin())
            continue;
        // After the first repeat, the distance is measured again on the shortened list. If 65 was
        // dropped from 33, 65, 97, then 97 follows 33 by 64 beats and stays, so two successive
        // starts are not both lost.
        const bool remove = k == 0 ? ! r.mark && r.similarity > mean
                                   : *at - *(at - 1) == 32 && r.similarity > mean * (r.mark ? 1.06 : 1.02);
        if (remove)
            list.erase (at);
    }
    return list;
}

Ints bars (const AnalysisIntArray& a)
{
    auto v = valuesOf (a);
    return v;
}

// The count of non-zero entries in seriesC serves as the track length in beats for the candidate
// kernels, and a quarter of it as the length in bars.
std::int32_t nonZeroC (const Work& w)
{
    std::int32_t n = 0;
    for (std::int32_t k = 0; k < w.in.seriesC.count; ++k)
        n += w.in.seriesC.data[k] != 0.0 ? 1 : 0;
    return n;
}

// Rise candidates (bars) from the per-beat series A and C.
Ints riseCandidates (const Work& w, std::int32_t n, std::int32_t m)
{
    AnalysisIntArray out;
    if (! phraseDropAndReturn (w.in.seriesA, w.in.seriesC, n, m, out))
        throw std::runtime_error ("rise candidates");
    return bars (out);
}

Ints densityCandidates (const Work& w, std::int32_t n, std::int32_t m)
{
    AnalysisDoubleArray E;
    fill (E, w.normE);
    AnalysisIntArray out;
    if (! phraseActivityChanges (E, n, m, out))
        throw std::runtime_error ("density candidates");
    return bars (out);
}

// Joins the chained starts with three further sources, working in bars so that entries can be
// matched by distance. The chained starts have priority: extension bars beside them may be moved
// onto them, and the rest add only bars not yet present.
Ints moodOneCandidates (Work& w, const Candidates& series, Ints list)
{
    const std::int32_t s = w.startBeat;
    Ints P = list;
    P.insert (P.begin(), w.firstPhraseBeat);
    Ints Q = boundaryExtension (w, series, 1);
    for (auto& x : P)
        x = barOfBeat (x, s);
    for (auto& x : Q)
        x = barOfBeat (x, s);
    const auto& A = series.a;
    for (auto& x : Q)
    {
        bool moved = false;
        for (const auto y : P)
        {
            if (std::abs (x - y) != 1)
                continue;
            // An extension bar next to a chained one gives way when barA changes little there or
            // is quiet. The other case needs a fall at x and a rise in the following bar: ratios
            // of 0.4 at bar 9 and 2.0 at bar 10 move 9 to 10.
            if (fold (at (A.ratio, x - 1)) < 1.5 || at (A.level, x - 1) < 0.5)
            {
                x = y;
                moved = true;
            }
            else if (! moved && y == x + 1 && at (A.ratio, x - 1) <= 0.5 && at (A.ratio, y - 1) >= 1.8)
                x = y;
        }
    }
    const std::int32_t n = nonZeroC (w), m = n / 4;
    Ints joined = Q;
    for (const auto& more : { riseCandidates (w, n, m), densityCandidates (w, n, m) })
        joined.insert (joined.end(), more.begin(), more.end());
    std::sort (joined.begin(), joined.end());
    // Going backwards, each bar that also occurs earlier is zeroed, so one copy of each value
    // remains. Bars already in P are zeroed next, and removeZeros takes them all out together.
    for (std::size_t k = joined.size(); k-- > 1;)
        if (std::find (joined.begin(), joined.begin() + (std::ptrdiff_t) k, joined[k]) != joined.begin() + (std::ptrdiff_t) k)
            joined[k] = 0;
    for (auto& x : joined)
        if (std::find (P.begin(), P.end(), x) != P.end())
            x = 0;
    P.insert (P.end(), joined.begin(), joined.end());
    std::sort (P.begin(), P.end());
    removeZeros (P);
    for (auto& x : P)
        x = s - 4 + 4 * x;
    return P;
}

// Collects bar candidates from rises, density changes and runs of beat peaks, thins them, and
// merges them with the extended boundaries. Those boundaries take precedence over nearby
// candidates.
Ints moodsTwoAndThreeRoute (Work& w, const Candidates& series)
{
    const std::int32_t s = w.startBeat;
    const Ints L1 = boundaryExtension (w, series, w.mood);
    const std::int32_t n = nonZeroC (w), m = n / 4;
    Ints Z = riseCandidates (w, n, m);

    const Doubles& density = w.expandedDensity;
    const auto N = (std::int32_t) density.size();
    const std::int32_t K = N / 4;
    Doubles x ((std::size_t) K + 2, 0.0), f ((std::size_t) K + 2, 0.0);
    if (N >= 8)
        for (std::int32_t k = 1; k <= K - 1; ++k)
            for (std::int32_t i = 4 * (k - 1); i <= 4 * (k - 1) + 3; ++i)
                x[(std::size_t) k] += 0.25 * density[(std::size_t) i];
    if (N >= 12)
        for (std::int32_t k = 2; k <= K - 1; ++k)
        {
            x[(std::size_t) k - 1] = guarded (x[(std::size_t) k - 1]);
            x[(std::size_t) k] = guarded (x[(std::size_t) k]);
            f[(std::size_t) k] = fold (x[(std::size_t) k] / x[(std::size_t) k - 1]);
        }
    Ints ratioCandidates ((std::size_t) std::max (K, 0), 0);
    if (N >= 20)
        for (std::int32_t k = 2; k <= K - 3; ++k)
        {
            const double after = k + 2 >= K ? 0.0 : (f[(std::size_t) k + 2] + f[(std::size_t) k + 3]) / 2.0;
            // The density must jump at bar k and then hold: the two folds after the next bar may
            // average at most 1.11. Bar k + 1 itself is not tested, so a jump may take two bars to
            // settle.
            if (f[(std::size_t) k] >= 1.8 && after <= 1.11)
                ratioCandidates[(std::size_t) k - 1] = k;
        }
    Z.insert (Z.end(), ratioCandidates.begin(), ratioCandidates.end());
    const auto changes = densityCandidates (w, n, m);
    Z.insert (Z.end(), changes.begin(), changes.end());

    const auto v = normalisedByMaximum (w.beatPeakLevel);
    const auto Nv = (std::int32_t) v.size();
    const std::int32_t G = Nv / 4;
    Doubles S ((std::size_t) std::max (G, 1) + 1, 0.0), R ((std::size_t) std::max (G, 1) + 2, 0.0);
    if (Nv >= 8)
        for (std::int32_t g = 0; g <= G - 2; ++g)
            for (std::int32_t i = 4 * g; i <= 4 * g + 3; ++i)
                S[(std::size_t) g] += v[(std::size_t) i];
    if (Nv >= 12)
        for (std::int32_t g = 1; g <= G - 2; ++g)
            R[(std::size_t) g] = S[(std::size_t) g - 1] != 0.0 ? S[(std::size_t) g] / S[(std::size_t) g - 1] : 0.0;
    // i is 1-based and the last four beats count as inactive, so the look-ahead to i + 2 below
    // stays within the series.
    auto active = [&v, Nv] (std::int32_t i) { return i >= 1 && i <= Nv - 4 && v[(std::size_t) i - 1] > 0.0; };
    std::int32_t activeCount = 0;
    for (std::int32_t i = 1; i <= Nv - 4; ++i)
        activeCount += active (i) ? 1 : 0;
    const bool dense = Nv > 4 && (double) activeCount / (Nv - 4) >= 0.6;
    Ints runs;
    if (Nv >= 5)
    {
        std::int32_t quiet = 0;
        bool armed = false;
        for (std::int32_t i = 1; i <= Nv - 4; ++i)
        {
            if (! active (i))
            {
                // quiet is tested before it is raised, so the eighth silent beat in a row arms the
                // search. The next active beat then starts a run if at least one of the two after
                // it is active as well.
                if (quiet >= 7)
                    armed = true;
                ++quiet;
                continue;
            }
            quiet = 0;
            if (armed && (active (i) + active (i + 1) + active (i + 2)) >= 2)
                runs.push_back (i);
            armed = false;
        }
    }
    if (! dense && Nv >= 9)
    {
        std::int32_t quiet = 0;
        bool armed = false;
        for (std::int32_t i = 1; i <= Nv - 8; ++i)
        {
            if (! active (i))
            {
                // Here silences of three to seven beats arm the search, and the eighth disarms it
                // again, since the first scan handles longer ones. Short silences need more proof:
                // three active beats, a level of at least 0.7 and a clear rise in this bar or the
                // next.
                if (quiet >= 2 && quiet <= 6)
                    armed = true;
                else if (quiet >= 7)
                    armed = false;
                ++quiet;
                continue;
            }
            quiet = 0;
            const std::int32_t g = (i - 1) / 4;
            if (armed && active (i) && active (i + 1) && active (i + 2) && v[(std::size_t) i - 1] >= 0.7
                && (at (R, g) >= 1.8 || at (R, g + 1) >= 3.0))
                runs.push_back (i);
            armed = false;
        }
    }
    std::sort (runs.begin(), runs.end());
    // The last beat of a bar counts towards the next one, so a run starting on a pickup lands on
    // the bar it leads into: beats 4 to 7 all give bar 2.
    for (const auto i : runs)
        Z.push_back (i / 4 + 1);

    sortDistinctNonZero (Z);
    Ints thin = Z;
    // Of bars in direct succession only the last stays. The test reads the unchanged Z, so 8, 9,
    // 10 leaves just 10.
    for (std::size_t k = 0; k + 1 < Z.size(); ++k)
        if (Z[k + 1] == Z[k] + 1)
            thin[k] = 0;
    removeZeros (thin);
    Ints B1;
    for (const auto beat : L1)
        B1.push_back ((beat - s) / 4 + 1);
    // Candidates within one bar of an extended boundary are dropped in its favour. The loop starts
    // at 1, so the first boundary does not displace its neighbours.
    for (std::size_t k = 1; k < B1.size(); ++k)
        for (auto& c : thin)
            if (std::abs (c - B1[k]) <= 1)
                c = 0;
    Ints joined = B1;
    joined.insert (joined.end(), thin.begin(), thin.end());
    std::sort (joined.begin(), joined.end());
    removeZeros (joined);
    // Starts in the last four bars are cut, which relies on the list being sorted.
    while (! joined.empty() && joined.back() > m - 4)
        joined.pop_back();
    for (auto& b : joined)
        b = s - 4 + 4 * b;
    return joined;
}
} // namespace

bool phraseStarts (Work& w)
{
    if (w.in.level.data == nullptr || w.in.beatFlags.data == nullptr)
        return false;
    // The order matters: scoreSections reads the peak levels that beatPeakLevels stores in w.
    if (! beatPeakLevels (w) || ! scoreSections (w))
        return false;
    const auto series = candidateSeries (w);
    Ints list;
    if (w.routeFlag != 1)
        list = { w.firstPhraseBeat };
    else if (w.mood == 1)
    {
        list = MoodOneRoute (w).run();
        // The limit grows with the length in seconds, at 0.052 starts for each. A track of 240
        // seconds allows 12.48, so repeats are thinned from 13 starts on.
        const double allowed = w.context.totalFrames * 0.052 / w.context.sampleRate;
        if ((double) list.size() > allowed)
            list = dropRepeats (w, list);
        list = moodOneCandidates (w, series, list);
    }
    else
        list = moodsTwoAndThreeRoute (w, series);

    // Clean-up: nothing starts within the first bar after the first phrase
    // beat except that beat itself.
    const std::int32_t first = w.firstPhraseBeat;
    Ints kept;
    // Starts before the first phrase beat go as well. With first = 5, beats 6 to 8 are dropped and
    // 9 is kept. The first beat is not inserted here; it only steps in when nothing is left.
    for (const auto x : list)
        if (x == first || x > first + 3)
            kept.push_back (x);
    removeZeros (kept);
    std::sort (kept.begin(), kept.end());
    if (kept.empty())
        kept = { first };
    // A start given twice would make a phrase without beats.
    kept.erase (std::unique (kept.begin(), kept.end()), kept.end());
    w.starts = kept;
    return true;
}
} // namespace staged
