/*
 * Gives each phrase of a track a numeric code, with beats for breaks and build-up steps, and finds
 * the song's end. One entry point serves mood one, starting from labelSections and refining its
 * codes; the other serves moods two and three, deriving codes from levels and beat-by-beat
 * similarity. Both work on the arrays in Work and finish in foldCodes, which needs songEnd to be
 * set. The passes rewrite the same codes and test for exact values, so their order matters.
 * Refusals by the helpers are thrown as std::runtime_error.
 */
#include "PhraseBoundaryKernels.h"
#include "PhraseHelpers.h"
#include "SectionLabels.h"
#include "StageDWork.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace phrase;

namespace staged
{
namespace
{
void check (bool ok, const char* what)
{
    if (! ok)
        throw std::runtime_error (what);
}

// The codes are built up in parts. In mood one, 100, 300 or 400 is added to a code of the 10, 30
// or 40 family when extraBeat receives a beat, and 1 is added to 10, 110, 40 or 440 when
// steadyBefore holds. So 441 is 40 with a marked beat and a steady section.
bool inGroup40 (std::int32_t c) noexcept { return c == 40 || c == 41 || c == 440 || c == 441; }
bool familyThree (std::int32_t c) noexcept { return (c >= 30 && c <= 33) || (c >= 330 && c <= 333); }

struct Means
{
    Doubles meanA, meanB;
    AnalysisDoubleArray accentMeans;
};

void sectionMeans (const Work& w, const AnalysisIntArray& starts, Means& m)
{
    AnalysisDoubleArray a, b;
    check (phraseSectionLevels (starts, w.expandedDensity.data(), (std::int32_t) w.expandedDensity.size(), w.in.level,
                                w.startBeat, w.in.accents, a, b, m.accentMeans),
           "section means");
    m.meanA = valuesOf (a);
    m.meanB = valuesOf (b);
}

Ints labelled (const Work& w, const AnalysisIntArray& starts, const Means& m, std::int32_t& fewSwings)
{
    AnalysisDoubleArray P, Q, R;
    fill (P, m.meanA);
    fill (Q, m.meanB);
    fill (R, w.expandedDensity);
    AnalysisIntArray codes;
    check (labelSections (starts, P, Q, R, w.in.seriesB, codes, fewSwings), "labels");
    return valuesOf (codes);
}

// The break or roll before boundary k: its beat, 0 when there is none.
std::int32_t breakBefore (const Work& w, const AnalysisIntArray& starts, std::int32_t k,
                          const AnalysisDoubleArray& accentMeans, const AnalysisDoubleArray& E)
{
    // A break takes precedence, and the roll is looked for only when there is none. The last
    // phrase has no boundary after it and gets 0. E holds eight values per row, hence the division
    // of its count.
    std::int32_t breakBeat = 0, lastBeat = 0;
    if (k < starts.count)
    {
        check (findBreakBeforeBoundary (starts.data, k, w.in.level, accentMeans, breakBeat, lastBeat), "break");
        if (breakBeat != 0)
            return breakBeat;
        std::int32_t roll = 0, second = 0;
        check (phraseBoundaryLeadIn (starts.data, E, E.count / 8, k, roll, second), "roll");
        return roll;
    }
    return 0;
}

bool steadyBefore (const Work& w, const AnalysisIntArray& starts, std::int32_t k)
{
    std::int32_t steady = 0;
    check (isSteadySection (starts, k, w.in.level, w.in.accents, steady), "steady");
    return steady != 0;
}

std::int32_t songEndOf (const Work& w, const AnalysisIntArray& starts, const Ints& codes, Ints* codesOut)
{
    AnalysisIntArray in, out, ends;
    fill (in, codes);
    AnalysisByteArray onsets;
    fill (onsets, w.stepsB);
    check (phraseSongEnd (starts, in, w.in.level, onsets, w.in.accents, w.startBeat, out, ends), "song end");
    // A null codesOut means that the caller wants only the end and keeps its own codes.
    if (codesOut != nullptr)
        *codesOut = valuesOf (out);
    return ends.count > 0 ? ends.data[ends.count - 1] : 0;
}

// The rise of the loudness over the phrase from a to b: its peak 8-beat
// mean and whether the rise looks like a build-up.
struct Rise
{
    double peak = 0.0;
    bool found = false;
};

Rise riseTest (const Doubles& L1, const Doubles& L2, std::int32_t a, std::int32_t b, double meanB)
{
    // A phrase of fewer than 16 beats gives no rise and a peak of 0.
    Rise r;
    if (b <= a + 15)
        return r;
    auto mean8 = [] (const Doubles& v, std::int32_t t) {
        // t is a 1-based beat. A window that does not fit whole in v counts as 0, so it can pull
        // the low down but not lift the peak above a positive value.
        if (t < 1 || t + 7 > (std::int32_t) v.size())
            return 0.0;
        double s = 0.0;
        for (std::int32_t k = t - 1; k <= t + 6; ++k)
            s += v[(std::size_t) k];
        return 0.125 * s;
    };
    // From 32 beats on, the peak is sought in the second half and the low in the first: a = 1 and
    // b = 65 give h = 33, peaks from 33 to 57 and lows from 1 to 32. Shorter phrases search the
    // same range for both.
    const std::int32_t h = b - a >= 32 ? a + (b - a) / 2 : a;
    double peak = mean8 (L1, h);
    std::int32_t tp = h;
    for (std::int32_t t = h; t <= b - 8; ++t)
        if (mean8 (L1, t) > peak)
        {
            peak = mean8 (L1, t);
            tp = t;
        }
    double low = peak;
    std::int32_t tl = a;
    const std::int32_t lowEnd = b - a >= 32 ? h - 1 : b - 8;
    for (std::int32_t t = a; t <= lowEnd; ++t)
        if (mean8 (L1, t) < low)
        {
            low = mean8 (L1, t);
            tl = t;
        }
    const double rise = peak - low, rJ = mean8 (L2, tp) - mean8 (L2, tl);
    // This is the rise per beat. In a short phrase the peak may come before the low, which makes
    // the slope negative; only the second of the three conditions below can then still hold.
    const double slope = tp != tl ? rise / (tp - tl) : 0.0;
    r.peak = peak;
    // A low of 40 at beat 10 and a peak of 140 at beat 30 give rise 100 and slope 5. With rJ = 5
    // the first condition holds; with rJ = 50 none does, since 100 - 50 is not above 150 and 5 is
    // not above 6. A meanB of 0.16 or more rules out a rise in each case.
    r.found = meanB < 0.16
              && ((rJ < 10 && rise > 85 && slope > 3.5 && slope < 22) || (rise - rJ > 150 && rise > 85 && slope < 22)
                  || (rise > 85 && slope > 6 && slope < 22));
    return r;
}

// Whether the spectral peak of the 512 fine rows (16 beats) before beat b
// sweeps steadily up or down over more than 50 rows.
bool sweepBefore (const Work& w, std::int32_t b, std::int32_t& lastStartRow)
{
    const auto& table = w.in.fineSpectra;
    if (table.columns < 1)
        throw std::runtime_error ("fine spectra");
    // Rows are counted from the start beat.
    const std::int64_t row0 = (128 * (std::int64_t) (b - 1) < 2044 ? -1 : 32 * (std::int64_t) (b - 1) - 513)
                              - 32 * (std::int64_t) (w.startBeat - 1);
    AnalysisDoubleArray values, widths, prominences;
    AnalysisIntArray positions;
    // Both lists run from 1 to 512 with entry 0 unused. recorded holds up to 100 peak positions
    // per row for the tracing below, and P the strongest; 0 in P means no peak, which is why
    // position 0 is skipped.
    std::vector<std::vector<std::int32_t>> recorded (513);
    std::vector<std::int32_t> P (513, 0);
    for (std::int32_t k = 1; k <= 512; ++k)
    {
        // There are 32 rows to a beat and k = 512 is the last row before beat b. With a start beat
        // of 1, b = 33 covers rows 512 to 1023. Up to b = 16 there are not 512 rows before it, so
        // the window begins at the track's first row instead.
        const std::int64_t row = row0 + k;
        // Rows past the table (the unfinished last bar) hold no peak.
        if (row < 0 || row >= table.rows)
            continue;
        check (pickLocalMaxima (table.row ((std::int32_t) row), table.columns, values, positions, widths, prominences),
               "maxima");
        double best = 0.0;
        for (std::int32_t i = 0; i < positions.count; ++i)
        {
            if (positions.data[i] == 0)
                continue;
            if ((std::int32_t) recorded[(std::size_t) k].size() < 100)
                recorded[(std::size_t) k].push_back (positions.data[i]);
            // The test for 0 accepts the row's first peak whatever its value; without it, peaks
            // with values below zero would never exceed the initial best.
            if (P[(std::size_t) k] == 0 || values.data[i] > best)
            {
                best = values.data[i];
                P[(std::size_t) k] = positions.data[i];
            }
        }
    }
    // e becomes the latest row whose strongest peak sits at the same position as in the row
    // before, which serves as the end of the sweep.
    std::int32_t e = 0;
    for (std::int32_t k = 512; k >= 4 && e == 0; --k)
        if (P[(std::size_t) k] != 0 && P[(std::size_t) k] == P[(std::size_t) k - 1])
            e = k;
    if (e == 0)
        e = lastStartRow;
    // v is the nearest row before e with a lower peak position. Rows without a peak hold 0 and
    // count as lower. If there is none, v stays e, the tracing skips each row and the answer is
    // false.
    std::int32_t v = e;
    for (std::int32_t k = e - 1; k >= 1; --k)
        if (P[(std::size_t) k] < P[(std::size_t) e])
        {
            v = k;
            break;
        }
    lastStartRow = v;
    std::vector<std::int32_t> T (513, 0);
    if (v != e - 1 && v > 1)
    {
        double p = P[(std::size_t) v];
        std::int32_t from = v;
        const double pe = P[(std::size_t) e];
        for (std::int32_t j = v - 1; j >= 1; --j)
        {
            if (p == 0.0 || pe == 0.0 || from == e)
                continue;
            // Extends the exponential curve through rows from and e back to row j. With p = 20 at
            // row 100 and pe = 40 at row 200, row 50 gives 40 * 2^-1.5 = 14.1, so a peak at 14 or
            // 15 is accepted.
            const double c = pe * std::exp (std::log (pe / p) * (j - e) / (e - from));
            if (! std::isfinite (c) || c < 0.0 || c > 1e9)
                continue;
            const auto whole = (std::int32_t) c;
            const auto& list = recorded[(std::size_t) j];
            auto hit = std::find (list.begin(), list.end(), whole);
            if (hit == list.end() && c != whole)
                hit = std::find (list.begin(), list.end(), whole + 1);
            if (hit != list.end())
            {
                // A hit becomes the new anchor, so the curve follows the recorded peaks. After a
                // miss the old anchor stays and the row keeps 0, which breaks the run counted
                // below.
                T[(std::size_t) j] = *hit;
                p = *hit;
                from = j;
            }
        }
    }
    std::int32_t bestStart = 0, bestLength = 0;
    // Finds the longest unbroken run of traced positions above 5.
    for (std::int32_t k = 1; k <= 512;)
    {
        if (T[(std::size_t) k] <= 5)
        {
            ++k;
            continue;
        }
        std::int32_t end = k;
        while (end + 1 <= 512 && T[(std::size_t) end + 1] > 5)
            ++end;
        if (end - k + 1 > bestLength)
        {
            bestLength = end - k + 1;
            bestStart = k;
        }
        k = end + 1;
    }
    if (bestLength <= 50)
        return false;
    const auto lo = *std::min_element (T.begin() + bestStart, T.begin() + bestStart + bestLength);
    const auto hi = *std::max_element (T.begin() + bestStart, T.begin() + bestStart + bestLength);
    // A run that spans 3 positions or fewer is a held tone and not a sweep.
    return hi - lo > 3;
}

std::int32_t stepAt (const Work& w, std::int64_t i) { return at (w.stepsA, i); }

// Eighth-note bars rolling into sixteenths inside phrase i.
void barPatternMarks (Work& w, std::int32_t i, std::int32_t a, std::int32_t b)
{
    const std::int32_t G = (b - a) / 4;
    const std::int32_t bars = std::max (G, 1);
    // Three spare zero entries let the code below read label[k + 2] near the end of the phrase
    // without a range check.
    std::vector<std::int32_t> label ((std::size_t) bars + 3, 0);
    // There are four steps to a beat and sixteen to a bar, and a is a 1-based beat.
    auto steps = [&] (std::int32_t k, std::int32_t j) { return stepAt (w, 4 * (std::int64_t) (a - 1) + 16 * k + j); };
    // All sixteen steps must match: every = 4 needs steps 0, 4, 8 and 12 set and the rest clear,
    // and every = 2 needs the even ones.
    auto is = [&] (std::int32_t k, int every) {
        for (std::int32_t j = 0; j < 16; ++j)
            if (steps (k, j) != (j % every == 0 ? 1 : 0))
                return false;
        return true;
    };
    for (std::int32_t k = 0; k < bars; ++k)
    {
        if (is (k, 4))
            label[(std::size_t) k] = 4;
        else if (is (k, 2))
            label[(std::size_t) k] = 8;
        if ((label[(std::size_t) k] == 0 || label[(std::size_t) k] == 4) && k >= 2 && label[(std::size_t) k - 1] == 8)
        {
            // A roll can only follow an eighth-note bar. After two of them, steps 2 and 3 are
            // enough; after a single one, the first four steps must all be set.
            const bool roll = label[(std::size_t) k - 2] == 8 ? steps (k, 2) == 1 && steps (k, 3) == 1
                                                              : steps (k, 0) == 1 && steps (k, 1) == 1 && steps (k, 2) == 1
                                                                    && steps (k, 3) == 1;
            if (roll)
                label[(std::size_t) k] = 16;
        }
    }
    std::int32_t k = -1;
    for (std::int32_t j = 0; j < bars && k < 0; ++j)
        if (label[(std::size_t) j] == 8)
            k = j;
    if (k < 0 || k + 1 >= G)
        return;
    const std::int32_t f = k + 1;
    std::int32_t r = 0;
    bool counts = true, single = false;
    if (label[(std::size_t) k + 1] == 8)
    {
        // r - 1 is the bar where the roll is expected: after four eighth-note bars if the third
        // bar is one as well, else after two. A single eighth-note bar leads to k + 2 below.
        r = label[(std::size_t) k + 2] == 8 ? k + 5 : k + 3;
        counts = r < G;
    }
    else
    {
        r = k + 2;
        single = k >= 1;
    }
    if (counts && r <= G && r >= 1 && label[(std::size_t) r - 1] == 16)
    {
        // The lead-in is 8, 16 or 32 beats for one, two or four eighth-note bars. With a = 1, k =
        // 4 and a roll in bar 5, f = 5 and r = 6, so y = 17, u = 9 and subD = 21, the roll's first
        // beat.
        const std::int32_t d = r - f;
        const std::int32_t off = d == 1 ? -8 : d == 2 ? -16 : -32;
        const std::int32_t x = a + 4 * f, y = x - 4;
        // Never before the phrase: the first eighth-note bar may be its first.
        const std::int32_t u = y + off >= a ? y + off : std::max (x - 8, a);
        w.codes[(std::size_t) i] = 32;
        w.subA[(std::size_t) i] = w.subB[(std::size_t) i] = u;
        w.subC[(std::size_t) i] = y;
        w.subD[(std::size_t) i] = a + 4 * (r - 1);
    }
    else if (single && k == G - 2 && label[(std::size_t) k - 1] == 4 && b - a - 1 > 34)
    {
        // No roll was found, but a quarter-note bar and an eighth-note bar stand just before the
        // last bar of a phrase of at least 36 beats. The marks are the starts of these three bars.
        const std::int32_t u = a + 4 * (k - 1);
        w.codes[(std::size_t) i] = 32;
        w.subA[(std::size_t) i] = w.subB[(std::size_t) i] = u;
        w.subC[(std::size_t) i] = u + 4;
        w.subD[(std::size_t) i] = u + 8;
    }
}

// Onsets growing bar by bar into the strong phrase j: the phrase before it
// gets sub-mark 2 (a build-up with three steps) or 3 (one rise).
void buildUpMark (Work& w, std::int32_t j, Bytes& marked)
{
    const auto& s = w.starts;
    // Phrase p must already have its label, and one that barPatternMarks has set to 32 is left as
    // it is.
    const std::int32_t p = j - 1;
    const std::int32_t code = w.codes[(std::size_t) p];
    if (code == 32)
        return;
    const std::int32_t L = s[(std::size_t) j] - s[(std::size_t) p];
    const std::int32_t family = code % 100;
    const bool intro = family == 10 || family == 11;
    if (! (family == 30 || family == 31 || family == 50 || family == 51 || (intro && L >= 36)))
        return;
    const std::int32_t G = L / 4;
    // The number of steps set in bar g of phrase p. The comparisons below stop at bar G - 2, so
    // the phrase's last bar, where a fill or break may stand, has no say.
    auto c = [&] (std::int32_t g) {
        std::int32_t sum = 0;
        for (std::int32_t k = 0; k < 16; ++k)
            sum += stepAt (w, 4 * (std::int64_t) (s[(std::size_t) p] - 1) + 16 * g + k);
        return (double) sum;
    };
    auto mean = [&] (std::int32_t from, std::int32_t to) {
        double sum = 0.0;
        for (std::int32_t g = from; g <= to; ++g)
            sum += c (g);
        return sum / (to - from + 1);
    };
    // An earlier stretch must stay at or below this share of the next one to count as growth.
    const double f = intro ? 0.85 : 0.9;
    const std::int32_t sj = s[(std::size_t) j];
    std::int32_t sub = 0;
    std::int32_t beats[4] = {};
    if (L >= 32 && L < 64)
    {
        // With G = 8, a mean of 6 steps in bars 0 to 3, 8 in bars 4 and 5 and 10 in bar 6, both 6
        // <= 7.2 and 8 <= 9 hold at f = 0.9. That gives sub 2 with marks 32, 16 and 8 beats before
        // the strong phrase.
        const double m4 = mean (G - 8, G - 5), m2 = mean (G - 4, G - 3);
        if (m4 <= f * m2 && m2 <= f * c (G - 2))
        {
            sub = 2;
            beats[0] = beats[1] = sj - 32;
            beats[2] = sj - 16;
            beats[3] = sj - 8;
        }
        else if ((m2 + c (G - 2)) / 2.0 > m4)
        {
            // The two-stage growth failed, but the later bars are busier on average than the
            // earlier ones, so a single rise is marked.
            sub = 3;
            beats[0] = sj - 32;
        }
    }
    else if (L >= 16 && L < 32)
    {
        const double m2 = mean (G - 4, G - 3);
        if (m2 <= f * c (G - 2))
        {
            sub = 2;
            beats[0] = beats[1] = beats[2] = sj - 16;
            beats[3] = sj - 8;
        }
        else if (m2 < c (G - 2))
        {
            sub = 3;
            beats[0] = sj - 16;
        }
    }
    else if (L >= 64)
    {
        const double m8 = mean (G - 16, G - 9), m4 = mean (G - 8, G - 5);
        const double m3 = 0.33333 * (c (G - 4) + c (G - 3) + c (G - 2));
        if (m8 <= f * m4 && m4 <= f * m3)
        {
            sub = 2;
            beats[0] = beats[1] = sj - 48;
            beats[2] = sj - 32;
            beats[3] = sj - 16;
        }
        else
        {
            // When the bar counts differ by less than 5 steps, the last stage must still grow by
            // the factor; with a wider spread it is enough that the early mean lies below the
            // average of the two later ones.
            double lo = c (0), hi = c (0);
            for (std::int32_t g = 1; g <= G - 2; ++g)
            {
                lo = std::min (lo, c (g));
                hi = std::max (hi, c (g));
            }
            if ((hi - lo < 5 && m4 <= f * m3) || (hi - lo >= 5 && m8 < (m3 + m4) / 2.0))
            {
                sub = 3;
                beats[0] = sj - 32;
            }
        }
    }
    if (sub == 0)
        return;
    w.codes[(std::size_t) p] = sub == 2 ? 32 : 33;
    w.subA[(std::size_t) p] = beats[0];
    w.subB[(std::size_t) p] = beats[1];
    w.subC[(std::size_t) p] = beats[2];
    w.subD[(std::size_t) p] = beats[3];
    marked[(std::size_t) p] = 1;
}

void sizeCodes (Work& w, std::size_t n)
{
    for (auto* v : { &w.codes, &w.extraBeat, &w.subA, &w.subB, &w.subC, &w.subD })
        v->assign (n, 0);
}

double meanOver (const Doubles& v, std::int64_t from, std::int64_t to)
{
    // Both ends are included, and an empty range gives 0 instead of a division by zero.
    double sum = 0.0;
    std::int64_t n = 0;
    for (std::int64_t k = from; k <= to; ++k, ++n)
        sum += at (v, k);
    return n > 0 ? sum / (double) n : 0.0;
}
} // namespace

// Labels the phrases first and then runs the passes in a fixed order: opening, rises, sweeps, step
// patterns, build-ups, breaks, steadiness, song end, folding. A lone phrase skips the refinements.
// The return value is true on each path, since failures of the helpers are thrown.
bool codesForMoodOne (Work& w)
{
    const auto n = (std::int32_t) w.starts.size();
    sizeCodes (w, (std::size_t) n);
    AnalysisIntArray starts;
    fill (starts, w.starts);
    Means m;
    sectionMeans (w, starts, m);
    if (n == 1)
    {
        w.codes[0] = 10;
        w.intonation = 0;
        Ints out;
        w.songEnd = songEndOf (w, starts, w.codes, &out);
        w.codes = out;
        foldCodes (w, true, m.meanB);
        return true;
    }
    std::int32_t fewSwings = 1;
    w.codes = labelled (w, starts, m, fewSwings);
    // Later passes index the codes by phrase, so the length is forced to n; added entries are 0.
    w.codes.resize ((std::size_t) n, 0);
    w.intonation = fewSwings != 1 ? 1 : 0;
    AnalysisDoubleArray E;
    fill (E, w.normE);

    for (std::int32_t i = 0; i + 1 < n; ++i)
    {
        if (w.codes[(std::size_t) i] != 10)
            continue;
        const std::int32_t beat = [&] {
            std::int32_t breakBeat = 0, lastBeat = 0;
            check (findBreakBeforeBoundary (starts.data, 1, w.in.level, m.accentMeans, breakBeat, lastBeat), "break");
            if (breakBeat != 0)
                return breakBeat;
            std::int32_t roll = 0, second = 0;
            check (phraseBoundaryLeadIn (starts.data, E, E.count / 8, i + 1, roll, second), "roll");
            return roll;
        }();
        if (beat != 0)
        {
            w.codes[0] = 110;
            w.extraBeat[0] = beat;
        }
    }
    for (std::int32_t i = 0; i + 1 < n; ++i)
        if ((w.codes[(std::size_t) i] == 10 || w.codes[(std::size_t) i] == 110) && steadyBefore (w, starts, i + 1))
            w.codes[(std::size_t) i] += 1;

    const auto L1 = valuesOf (w.in.loudnessL1), L2 = valuesOf (w.in.loudnessL2);
    // Kept so that the thinning of neighbouring rises below can put back the code a phrase had
    // before.
    const Ints beforeRise = w.codes;
    Doubles riseMax ((std::size_t) n, 0.0);
    // The last phrase has no next start, so it ends one beat past the loudness data.
    auto endOf = [&] (std::int32_t i) { return i + 1 < n ? w.starts[(std::size_t) i + 1] : (std::int32_t) L2.size() + 1; };
    for (std::int32_t i = 0; i < n; ++i)
    {
        const std::int32_t code = w.codes[(std::size_t) i];
        if (code != 50 && code != 30)
            continue;
        const auto r = riseTest (L1, L2, w.starts[(std::size_t) i], endOf (i), at (m.meanB, i));
        // Stored even when no rise is found, because a phrase that the sweep pass turns into 31 is
        // compared by this peak later.
        riseMax[(std::size_t) i] = r.peak;
        if (r.found)
        {
            w.codes[(std::size_t) i] = 31;
            w.subA[(std::size_t) i] = w.starts[(std::size_t) i];
        }
    }
    // Shared by the calls in phrase order, as sweepBefore both reads and updates it. Phrases
    // already marked as a rise are not tested and leave it unchanged.
    std::int32_t lastStartRow = 2;
    for (std::int32_t i = 0; i < n; ++i)
    {
        const std::int32_t code = w.codes[(std::size_t) i];
        if (code != 50 && code != 30)
            continue;
        if (sweepBefore (w, endOf (i), lastStartRow))
        {
            w.codes[(std::size_t) i] = 31;
            w.subA[(std::size_t) i] = w.starts[(std::size_t) i];
        }
    }

    const Ints beforeMarks = w.codes;
    for (std::int32_t i = 0; i + 1 < n; ++i)
    {
        const std::int32_t family = w.codes[(std::size_t) i] % 100;
        const std::int32_t a = w.starts[(std::size_t) i], b = w.starts[(std::size_t) i + 1];
        if ((family == 10 || family == 11 || family == 30 || family == 31 || family == 50 || family == 51) && b - a >= 4)
            barPatternMarks (w, i, a, b);
    }
    // Runs while strong phrases still carry the plain 40; the passes below turn some of them into
    // 440, 41 or 441, which this test would miss.
    Bytes marked ((std::size_t) n, 0);
    for (std::int32_t j = 1; j < n; ++j)
        if (w.codes[(std::size_t) j] == 40)
            buildUpMark (w, j, marked);
    for (std::int32_t i = 0; i + 1 < n; ++i)
    {
        const std::int32_t was = beforeMarks[(std::size_t) i], now = w.codes[(std::size_t) i];
        // An opening phrase keeps its own code under the build-up mark: 110 marked 32 becomes
        // 20110, and 11 marked 33 becomes 30011.
        if ((was % 100 == 10 || was % 100 == 11) && (now == 32 || now == 33))
            w.codes[(std::size_t) i] = was + (now == 32 ? 20000 : 30000);
    }

    for (std::int32_t i = 0; i < n;)
    {
        // Of neighbouring phrases with code 31 only the one with the highest peak keeps it, and
        // the first wins a tie. Peaks of 120, 150 and 150 keep the second phrase, and the others
        // get their earlier codes back.
        std::int32_t end = i;
        while (end + 1 < n && w.codes[(std::size_t) end + 1] == 31 && w.codes[(std::size_t) i] == 31)
            ++end;
        if (end > i)
        {
            std::int32_t keep = i;
            for (std::int32_t k = i + 1; k <= end; ++k)
                if (riseMax[(std::size_t) k] > riseMax[(std::size_t) keep])
                    keep = k;
            for (std::int32_t k = i; k <= end; ++k)
                if (k != keep)
                    w.codes[(std::size_t) k] = beforeRise[(std::size_t) k];
        }
        i = end + 1;
    }

    const auto level = valuesOf (w.in.level);
    for (std::int32_t i = 1; i + 1 < n; ++i)
    {
        const std::int32_t code = w.codes[(std::size_t) i];
        const std::int32_t next = w.starts[(std::size_t) i + 1];
        if (code < 30 || code > 33 || next - w.starts[(std::size_t) i] <= 15)
            continue;
        // Mean levels of the four 4-beat groups in the last 16 beats before the next phrase; the
        // offset 17 turns the 1-based beat into an index. Means of 8, 3, 5 and 5 fall to 0.375 and
        // then rise by 1.67, so the mark is next - 8, the beat where the level returns.
        double A[4];
        for (std::int32_t q = 0; q < 4; ++q)
            A[q] = guarded (meanOver (level, next - 17 + 4 * q, next - 14 + 4 * q));
        std::int32_t mark = 0;
        if (A[1] / A[0] < 0.5)
        {
            if (A[2] / A[1] > 1.25)
                mark = next - 8;
            else if (A[3] / A[2] > 1.25)
                mark = next - 4;
        }
        else if (A[2] / A[1] < 0.5 && A[3] / A[2] > 1.25)
            mark = next - 4;
        // Only without such a dip are the break and the roll looked for.
        if (mark == 0)
            mark = breakBefore (w, starts, i + 1, m.accentMeans, E);
        if (mark != 0)
        {
            // 30 to 33 become 330 to 333, so the kind of build-up can still be read from the last
            // digit.
            w.codes[(std::size_t) i] += 300;
            w.extraBeat[(std::size_t) i] = mark;
        }
    }
    for (std::int32_t i = 1; i + 1 < n; ++i)
        if (w.codes[(std::size_t) i] == 40)
            if (const std::int32_t beat = breakBefore (w, starts, i + 1, m.accentMeans, E); beat != 0)
            {
                w.codes[(std::size_t) i] = 440;
                w.extraBeat[(std::size_t) i] = beat;
            }
    for (std::int32_t i = 0; i + 1 < n; ++i)
        if ((w.codes[(std::size_t) i] == 40 || w.codes[(std::size_t) i] == 440) && steadyBefore (w, starts, i + 1))
            w.codes[(std::size_t) i] += 1;

    Ints out;
    w.songEnd = songEndOf (w, starts, w.codes, &out);
    // The adjusted codes are taken only if there is one for each phrase; otherwise the present
    // ones stay.
    if ((std::int32_t) out.size() == n)
        w.codes = out;
    foldCodes (w, true, m.meanB);
    return true;
}

// Builds the codes from three phrase averages and a similarity measure. Strong phrases get 40 and
// drops 50, similar phrases share a code, and what remains is numbered from 61 on. The labels of
// labelSections are used here only to find the song's end. It returns false when the feature table
// has rows but no columns.
bool codesForMoodsTwoAndThree (Work& w)
{
    const auto n = (std::int32_t) w.starts.size();
    sizeCodes (w, (std::size_t) n);
    AnalysisIntArray starts;
    fill (starts, w.starts);
    const std::int32_t s = w.startBeat;
    if (n == 1)
    {
        w.codes[0] = 10;
        w.intonation = 0;
        w.songEnd = songEndOf (w, starts, Ints { 10 }, nullptr);
        foldCodes (w, false, {});
        return true;
    }
    const auto& table = w.in.beatFeatures;
    if (table.columns < 1 && table.rows > 0)
        return false;
    Ints bounds = w.starts;
    bounds.push_back (w.beatCount);
    auto length = [&bounds] (std::int32_t i) { return bounds[(std::size_t) i + 1] - bounds[(std::size_t) i]; };
    // Rows are beats from the start beat; only the diagonals that the phrase
    // pairs compare are computed.
    auto similarity = [&] (std::int32_t u, std::int32_t v) {
        const double* a = table.row (u);
        const double* b = table.row (v);
        double d = 0.0;
        for (std::int32_t k = 0; k < table.columns; ++k)
            d += (a[k] - b[k]) * (a[k] - b[k]);
        // The reciprocal of the squared distance, so a squared distance of 0.25 gives 4. Identical
        // rows get 65535 in place of a division by zero.
        return d == 0.0 || table.columns < 1 ? 65535.0 : 1.0 / d;
    };
    std::vector<Doubles> P ((std::size_t) n, Doubles ((std::size_t) n, 0.0));
    Doubles positive;
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = i + 1; j < n; ++j)
        {
            const std::int32_t ri = w.starts[(std::size_t) i] - s, rj = w.starts[(std::size_t) j] - s;
            // Beat t of one phrase is compared with beat t of the other, over the shorter length
            // and no further than the table's rows. A phrase that begins before the start beat has
            // no row and gets 0.
            std::int32_t m = std::min (length (i), length (j));
            m = std::min (m, table.rows - std::max (ri, rj));
            if (ri < 0)
                m = 0;
            double sum = 0.0;
            for (std::int32_t t = 0; t < m; ++t)
                sum += similarity (ri + t, rj + t);
            P[(std::size_t) i][(std::size_t) j] = m >= 1 ? sum / m : 0.0;
            if (P[(std::size_t) i][(std::size_t) j] > 0.0)
                positive.push_back (P[(std::size_t) i][(std::size_t) j]);
        }
    double tn = 0.0, tm = 0.0;
    for (const double p : positive)
        tn += p;
    tn = positive.empty() ? 0.0 : tn / (double) positive.size();
    if (positive.size() > 1)
    {
        for (const double p : positive)
            tm += (p - tn) * (p - tn);
        tm = std::sqrt (tm / (double) (positive.size() - 1));
    }
    // Similar means at least one standard deviation above the mean of the positive values: 1, 2
    // and 9 have mean 4 and deviation 4.36, so only 9 passes. Only entries with i < j are filled,
    // so callers must keep that order.
    auto similar = [&] (std::int32_t i, std::int32_t j) { return P[(std::size_t) i][(std::size_t) j] >= tn + tm; };

    auto phraseMean = [&] (const Doubles& v, std::int64_t from, std::int64_t to) { return meanOver (v, from, to); };
    Doubles A ((std::size_t) n), B ((std::size_t) n), C ((std::size_t) n);
    for (std::int32_t k = 0; k < n; ++k)
    {
        const std::int32_t first = w.starts[(std::size_t) k], last = bounds[(std::size_t) k + 1] - 1;
        // barB has one value per bar, so beat offsets are divided by 4; max keeps at least one bar
        // in the range.
        A[(std::size_t) k] = phraseMean (w.barB, (first - s) / 4, std::max ((last - s) / 4, (first - s) / 4));
        B[(std::size_t) k] = phraseMean (w.beatPeakLevel, first - s, last - s);
        C[(std::size_t) k] = phraseMean (w.expandedDensity, first - s, last - s);
    }
    A = normalisedByMaximum (A);
    B = normalisedByMaximum (B);
    C = normalisedByMaximum (C);
    double rp = 0.0, rq = 0.0;
    std::int32_t nonZero = 0;
    for (const double v : w.beatPeakLevel)
        if (v != 0.0)
        {
            rp += v;
            ++nonZero;
        }
    rp = nonZero > 0 ? rp / nonZero : 0.0;
    for (const double v : C)
        rq += v;
    rq /= n;

    Ints& code = w.codes;
    code[0] = 10;
    Bytes strong ((std::size_t) n, 0);
    for (std::int32_t k = 0; k + 1 < n; ++k)
    {
        const double a = A[(std::size_t) k], b = B[(std::size_t) k], c = C[(std::size_t) k];
        // The demand on b is dropped when the track's average non-zero beat peak is below 0.4. The
        // loop leaves out the last phrase, which is settled further down.
        if (a >= 0.4 && (rp < 0.4 || b >= 0.4) && ((c > 0.92 && rq > 0.8) || (c > 0.91 && rq <= 0.8) || (c > 0.8 && b > 0.88)))
        {
            code[(std::size_t) k] = 40;
            strong[(std::size_t) k] = 1;
        }
    }
    const Doubles rawB = B;
    for (std::int32_t k = 1; k + 1 < n; ++k)
    {
        if (strong[(std::size_t) k] != 0)
            continue;
        const double b = guarded (B[(std::size_t) k]), bp = guarded (B[(std::size_t) k - 1]);
        const double c = guarded (C[(std::size_t) k]), cp = guarded (C[(std::size_t) k - 1]);
        // A phrase can also become strong by its jump over the one before, or by nearly holding
        // the density of a strong one. Codes set earlier in this loop count, so strength can pass
        // from phrase to phrase: after a 40 with cp = 0.95, c = 0.85 gives 0.89 and passes.
        if ((c > 0.85 && b > 0.65 && b / bp > 1.3) || (c > 0.85 && c / cp > 1.5) || (code[(std::size_t) k - 1] == 40 && c / cp > 0.88))
            code[(std::size_t) k] = 40;
    }
    if (n > 2)
        for (std::int32_t k = 1; k + 1 < n; ++k)
        {
            const std::int32_t prev = code[(std::size_t) k - 1];
            // A drop is measured against the phrase before, more readily after a strong one. In
            // mood 2 after a 40 with 0.8, the limit is 0.48, so 0.45 becomes 50.
            const double f = w.mood == 2 ? (prev == 40 ? 0.6 : 0.5) : (prev == 40 ? 0.62 : 0.54);
            if (prev == 10 && rawB[(std::size_t) k] == 0.0 && code[(std::size_t) k] != 40)
                code[(std::size_t) k] = 10;
            else if (code[(std::size_t) k] != 40 && rawB[(std::size_t) k] < f * rawB[(std::size_t) k - 1])
                code[(std::size_t) k] = 50;
        }

    Bytes marked ((std::size_t) n, 0);
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = i + 1; j < n; ++j)
        {
            if (! similar (i, j))
                continue;
            if (code[(std::size_t) i] == 50 && code[(std::size_t) j] == 40)
            {
                // A similar pair with one drop and one strong phrase contradicts itself. The drop
                // is cleared and marked, and the mark stops the grouping below from making it 40
                // through a similar phrase.
                code[(std::size_t) i] = 0;
                marked[(std::size_t) i] = 1;
            }
            else if (code[(std::size_t) i] == 40 && code[(std::size_t) j] == 50)
            {
                code[(std::size_t) j] = 0;
                marked[(std::size_t) j] = 1;
            }
        }
    std::int32_t next = 61;
    for (std::int32_t i = 0; i < n; ++i)
    {
        bool used = false;
        for (std::int32_t j = i + 1; j < n; ++j)
        {
            if (! similar (i, j))
                continue;
            // References, so that a code given by one pair is seen by the next. If phrases 2, 5
            // and 7 are undecided and similar, 2 and 5 get 61 together and 7 then takes 61 from 2.
            // Codes 10 and 50 are not passed on to an undecided phrase.
            auto& ci = code[(std::size_t) i];
            auto& cj = code[(std::size_t) j];
            if (ci == 0 && cj == 0)
            {
                ci = cj = next;
                used = true;
            }
            else if (ci == 0 && (cj == 10 || cj == 50))
            {
            }
            else if (ci == 0 && cj == 40)
            {
                if (marked[(std::size_t) i] == 0)
                    ci = 40;
            }
            else if (ci == 0)
                ci = cj;
            else if (ci != 10 && ci != 50 && cj == 0 && (ci != 40 || marked[(std::size_t) j] == 0))
                cj = ci;
        }
        if (used)
            ++next;
    }
    // The last phrase becomes 60 unless similarity has made it 40.
    if (code[(std::size_t) n - 1] != 40)
        code[(std::size_t) n - 1] = 60;
    for (std::int32_t k = 1; k + 1 < n; ++k)
        if (code[(std::size_t) k] == 0)
            code[(std::size_t) k] = next++;

    Means m;
    sectionMeans (w, starts, m);
    std::int32_t fewSwings = 1;
    const Ints levelCodes = labelled (w, starts, m, fewSwings);

    w.intonation = 0;
    if (n >= 3)
    {
        Ints list = w.starts;
        list.push_back (std::min (w.beatCount, (std::int32_t) w.expandedDensity.size()));
        Doubles E ((std::size_t) n, 0.0);
        for (std::int32_t k = 1; k < n; ++k)
            E[(std::size_t) k] = meanOver (w.expandedDensity, list[(std::size_t) k] - 1, list[(std::size_t) k + 1] - 2);
        double rv = 0.0;
        for (std::int32_t k = 2; k < n; ++k)
            rv += E[(std::size_t) k];
        rv /= std::max (n - 2, 1);
        // A second phrase with less than half the mean density of the later ones is treated as
        // part of the opening, and the comparison starts one phrase later. With E[1] = 0.2 and rv
        // = 0.6, 0.2 < 0.3 sets ca to 1.
        const std::int32_t ca = n >= 4 && E[1] < 0.5 * rv ? 1 : 0;
        Doubles diffs;
        const double firstLevel = at (E, ca + 2);
        // A step counts only if its second phrase is longer than 16 beats or denser than 0.7 of
        // the first level compared, which keeps short thin phrases from inflating the mean change.
        for (std::int32_t k = ca + 2; k + 1 < n; ++k)
            if (list[(std::size_t) k + 2] - list[(std::size_t) k + 1] > 16 || 0.7 * firstLevel < E[(std::size_t) k + 1])
                diffs.push_back (std::abs (E[(std::size_t) k + 1] - E[(std::size_t) k]));
        if (! diffs.empty())
        {
            double mean = 0.0;
            for (const double d : diffs)
                mean += d;
            mean /= (double) diffs.size();
            w.intonation = mean >= (ca == 1 ? 0.075 : 0.09) ? 1 : 0;
        }
    }
    w.songEnd = songEndOf (w, starts, levelCodes, nullptr);
    foldCodes (w, false, m.meanB);
    return true;
}

// Reconciles codes with phrase lengths and neighbours, working in place, so later phrases see
// codes already changed here. Very short strong phrases are folded for each mood; the rest applies
// to mood one alone.
void foldCodes (Work& w, bool moodOne, const Doubles& meanB)
{
    Ints& c = w.codes;
    const auto n = (std::int32_t) c.size();
    // The start after the last phrase is songEnd, so that length tests work for the last phrase as
    // well.
    auto s = [&w, n] (std::int32_t i) { return i < n ? w.starts[(std::size_t) i] : w.songEnd; };
    auto code = [&c, n] (std::int32_t i) { return i >= 0 && i < n ? c[(std::size_t) i] : 0; };
    // A strong second phrase of at most 8 beats between weaker ones takes on the kind of the
    // first. Starts 1, 33 and 41 with codes 10, 440 and 50 turn the 440 into 110, which keeps its
    // marked beat.
    if (n >= 2 && s (2) - s (1) <= 8 && inGroup40 (c[1]) && ! inGroup40 (c[0]))
    {
        if (n == 2)
            c[1] = c[1] == 40 || c[1] == 41 ? 60 : 61;
        else if (! inGroup40 (c[2]))
        {
            if (familyThree (c[0]))
                c[1] = c[1] == 40 ? 30 : 330;
            else if (c[0] == 50)
                c[1] = 50;
            else
                c[1] = c[1] == 40 ? 10 : c[1] == 41 ? 11 : c[1] == 440 ? 110 : 111;
        }
    }
    for (std::int32_t i = 2; i <= n - 2; ++i)
    {
        // The same folding for the inner phrases, but only where a strong stretch begins: a strong
        // phrase before it leaves the code alone.
        if (s (i + 1) - s (i) > 8 || ! inGroup40 (c[(std::size_t) i]) || inGroup40 (code (i - 1)))
            continue;
        if (! inGroup40 (code (i + 1)))
        {
            if (familyThree (code (i - 1)))
                c[(std::size_t) i] = c[(std::size_t) i] == 40 ? 30 : 330;
            else if (code (i - 1) == 50)
                c[(std::size_t) i] = 50;
        }
        else if (i == n - 2)
            c[(std::size_t) i] = c[(std::size_t) i] == 40 || c[(std::size_t) i] == 41 ? 60 : 61;
    }
    if (! moodOne)
        return;
    for (std::int32_t i = 1; i < n; ++i)
        if ((c[(std::size_t) i] == 40 || c[(std::size_t) i] == 440) && s (i) - s (i - 1) <= 31
            && (code (i - 1) == 41 || code (i - 1) == 441 || code (i + 1) == 41 || code (i + 1) == 441))
            c[(std::size_t) i] += 1;
    for (std::int32_t i = 0; i < n; ++i)
    {
        const bool beforeLow = code (i + 1) == 50 || code (i + 1) == 60;
        // Squeezed means that the phrase before has fewer than 5 beats and this one at most 4.
        const bool squeezed = i >= 1 && s (i) - s (i - 1) < 5 && s (i + 1) - s (i) <= 4;
        auto& x = c[(std::size_t) i];
        if ((beforeLow || squeezed) && x >= 110 && x <= 441)
        {
            // Takes the marked beat out of the code: 441 becomes 41, 331 becomes 31 and 110
            // becomes 10. The beat must be cleared with it, or the last loop would still move it.
            x = x >= 440 ? x - 400 : x >= 330 ? x - 300 : x - 100;
            w.extraBeat[(std::size_t) i] = 0;
        }
    }
    if (n >= 4)
        for (std::int32_t i = 1; i < n; ++i)
            if ((c[(std::size_t) i] == 330 || c[(std::size_t) i] == 30) && s (i) - s (i - 1) <= 12
                && (code (i - 1) == 331 || code (i - 1) == 31))
                c[(std::size_t) i] += 1;
    // A rise of more than 68 beats falls back to the plain code, 331 to 330 and 31 to 30.
    for (std::int32_t i = 0; i < n; ++i)
        if ((c[(std::size_t) i] == 331 || c[(std::size_t) i] == 31) && s (i + 1) - s (i) > 68)
            c[(std::size_t) i] -= 1;
    if (n > 2 && (c[(std::size_t) n - 2] == 31 || c[(std::size_t) n - 2] == 32 || c[(std::size_t) n - 2] == 33))
        c[(std::size_t) n - 2] = 30;
    // When no phrase between the first and the last is strong, one that follows a build-up and
    // comes before a 50 is made the strong one.
    if (n > 4 && std::none_of (c.begin() + 1, c.end() - 1, inGroup40))
        for (std::int32_t i = 1; i + 1 < n; ++i)
        {
            const std::int32_t before = code (i - 1);
            if ((before == 331 || before == 332 || before == 333 || before == 31 || before == 32) && code (i + 1) == 50)
                c[(std::size_t) i] = c[(std::size_t) n - 1] == 61 ? 41 : 40;
        }
    if (n > 4)
        for (std::int32_t i = 0; i < n; ++i)
            if (at (meanB, i) >= 0.28)
            {
                auto& x = c[(std::size_t) i];
                x = x == 332 || x == 333 ? 330 : x == 32 || x == 33 ? 30 : x;
            }
    for (std::int32_t i = 0; i < n; ++i)
    {
        // A marked beat may lie at most 4 beats before the phrase's end: with the next start at
        // 65, a mark at 57 moves to 61. This comes last, after the codes that clear marks have
        // settled.
        auto& x = w.extraBeat[(std::size_t) i];
        if (x != 0 && x < s (i + 1) - 4)
            x = s (i + 1) - 4;
    }
}
} // namespace staged
