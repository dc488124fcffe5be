/*
 * Turns per-beat and finer analysis series into per-bar features and 0/1 change flags, all stored
 * in the shared Work object. barAndBeatFeatures drives the work: it checks its inputs, runs the
 * tonal density pass, then derives bar values from several series, counted from the start beat.
 * Bar classes are smoothed before their change flags are taken, so that order matters. The
 * remaining functions gather the input views or do small vector chores.
 */
#include "PhraseHelpers.h"
#include "StageDWork.h"

#include <algorithm>
#include <cmath>

using namespace phrase;

namespace staged
{
// The initialisation is positional, so this list must stay in step with the member order of
// Inputs. spectrumBeat is passed twice on purpose of position: it fills both the sixteenth and the
// last member.
Inputs inputsOf (const SongStructureContext& c) noexcept
{
    const auto& o = c.handOver;
    return Inputs { o.lowBeatPeak,    o.lowQuarterPeak,   o.lowBeatAccent,   o.lowBeatLevel,      o.midHighBeatSum,
                    o.midBandBeatPeak, o.midBeatPeak,     o.highEighthPeak,  o.lowQuarterEnergy,  o.midQuarterEnergy,
                    o.midEnvBeatSum,  o.lowEnvBeatSum,    o.highOnsetCount,  o.rhythmPatternA,    o.rhythmPatternB,
                    o.spectrumBeat,   o.spectrumFine,     o.semitoneSpectrum, o.spectrumBeat };
}

// An empty input gives an empty result; the check is needed because max_element would return
// end(), which must not be dereferenced. A maximum of zero takes kZeroScale instead of dividing by
// zero.
Doubles normalisedByMaximum (const Doubles& v)
{
    const double top = v.empty() ? 0.0 : *std::max_element (v.begin(), v.end());
    const double scale = top != 0.0 ? 1.0 / top : kZeroScale;
    Doubles out (v.size());
    for (std::size_t k = 0; k < v.size(); ++k)
        out[k] = v[k] * scale;
    return out;
}

void removeZeros (Ints& v) { v.erase (std::remove (v.begin(), v.end(), 0), v.end()); }

namespace
{
// Tonal density per bar-long block of semitone frames: the number of clear
// pitch peaks per frame, summed over the block and scaled to 0..1.
void tonalDensity (Work& w)
{
    const auto& table = w.in.semitones;
    const std::int32_t rows = table.rows, columns = table.columns;
    const std::int32_t F = std::min (w.context.outSemitoneColumns, columns);
    const std::int32_t o = w.context.outSemitoneLeadColumns;
    double top = 0.0;
    for (const double v : table.values)
        top = std::max (top, v);
    // Block length in frames, rounded to nearest by adding 0.5 before truncation. A result of 0 is
    // caught below, since L is a divisor later.
    const auto L = (std::int32_t) (w.context.rateMid * 0.9375 / w.bpm + 0.5);
    if (rows < 1 || columns < 1 || F < 1 || ! (top > 0.0) || L < 1)
    {
        // One zero entry rather than empty vectors, so these features have a first element even
        // without usable data.
        w.density = { 0.0 };
        w.densityPresent = w.densityChange = { 0 };
        w.expandedDensity = { 0.0 };
        return;
    }
    auto value = [&] (std::int32_t r, std::int32_t c) { return table.values[(std::size_t) r * (std::size_t) columns + (std::size_t) c] / top; };
    Ints tonal ((std::size_t) F, 0);
    for (std::int32_t c = 0; c < F; ++c)
    {
        // v holds the highest peak still waiting to be confirmed, starting from the lowest row so
        // that a first peak must exceed it.
        double v = value (0, c);
        bool rising = false, armed = false;
        for (std::int32_t r = 1; r < std::min (rows, 72); ++r)
        {
            const double x = value (r, c), y = value (r - 1, c);
            if (x > y)
                rising = true;
            else if (rising)
            {
                rising = false;
                // The turn is noticed one row late, so the peak is the previous value y. A lower
                // peak does not replace a higher one still pending.
                if (y > v)
                {
                    v = y;
                    armed = true;
                }
            }
            else if (armed)
            {
                // A pending peak counts only once the curve falls below 90% of it. With 0.2, 0.8,
                // 0.5, 0.3 the peak 0.8 is armed at 0.5 and counted at 0.3, which is under 0.72.
                // Peaks of 0.1 or less, or falls to near silence, are dropped uncounted, but the
                // search still restarts.
                if (x < 0.9 * v)
                {
                    if (x > 0.001 && v > 0.1)
                        ++tonal[(std::size_t) c];
                    v = 0.0;
                    armed = false;
                }
            }
            else
                armed = false;
        }
    }
    // Rounds up, so a partial block counts. The last three blocks keep a sum of 0: with F = 1000
    // and L = 125, K is 8 and only blocks 0 to 4 are filled.
    const std::int32_t K = (F + L - 1) / L;
    Doubles sums ((std::size_t) std::max (K, 1), 0.0);
    if (K > 3)
        for (std::int32_t k = 0; k <= K - 4; ++k)
            for (std::int32_t f = o + 1 + k * L; f < o + 1 + (k + 1) * L; ++f)
                sums[(std::size_t) k] += tonal[(std::size_t) std::min (f, F) - 1];
    const double most = *std::max_element (sums.begin(), sums.end());
    w.density.assign (sums.size(), 0.0);
    for (std::size_t k = 0; k < sums.size(); ++k)
        w.density[k] = sums[k] / (most != 0.0 ? most : 1.0);
    w.densityPresent.assign (w.density.size(), 0);
    w.densityChange.assign (w.density.size(), 0);
    w.densityPresent[0] = w.density[0] > 0.36 ? 1 : 0;
    for (std::size_t k = 1; k < w.density.size(); ++k)
    {
        w.densityPresent[k] = w.density[k] > 0.36 ? 1 : 0;
        const bool switched = w.densityPresent[k] == 1 && w.densityPresent[k - 1] == 0;
        // Crossing 0.36 upwards needs a rise of more than 20%, so 0.34 to 0.38 is no change.
        // Without a crossing, the density must exceed 0.2 and grow by more than 1.8 times.
        w.densityChange[k] = (switched && w.density[k] > 1.2 * w.density[k - 1])
                                     || (! switched && w.density[k] > 0.2 && w.density[k] / guarded (w.density[k - 1]) > 1.8)
                                 ? 1
                                 : 0;
    }
    w.expandedDensity.clear();
    for (const double d : w.density)
        w.expandedDensity.insert (w.expandedDensity.end(), 4, d);
}

// Sums of a per-beat series over the bars from the start beat (the last bar
// is left 0).
Doubles barSums (const Doubles& v, std::int32_t s, std::int32_t bars)
{
    Doubles out ((std::size_t) std::max (bars, 0), 0.0);
    for (std::int32_t b = 1; b <= bars - 1; ++b)
        for (std::int32_t e = s - 1 + 4 * (b - 1); e <= s + 4 * (b - 1) + 2; ++e)
            out[(std::size_t) b - 1] += at (v, e);
    return out;
}

// Bars from 1-based start beat s, with a partial last bar counted: n = 17 and s = 1 give 5. The
// test keeps the result from going negative.
std::int32_t barsOf (std::int32_t n, std::int32_t s) noexcept { return n - s + 4 < 0 ? 0 : (n - s + 4) / 4; }
} // namespace

// Returns false before writing anything to w if one of the six required series is missing. The
// start beat is 1-based, so bar 1 covers indices s - 1 to s + 2.
bool barAndBeatFeatures (Work& w)
{
    const std::int32_t s = w.startBeat;
    if (w.in.seriesA.data == nullptr || w.in.seriesB.data == nullptr || w.in.seriesC.data == nullptr
        || w.in.seriesD.data == nullptr || w.in.beatOnsets.data == nullptr || w.in.seriesE.data == nullptr)
        return false;
    tonalDensity (w);

    const auto A = valuesOf (w.in.seriesA);
    const std::int32_t barsA = barsOf ((std::int32_t) A.size(), s);
    w.barA = barSums (A, s, barsA);
    w.changeA.assign (w.barA.size(), 0);
    // Stops before the last bar, whose sum was left at 0 and would otherwise look like a sharp
    // drop.
    for (std::int32_t k = 1; k <= barsA - 2; ++k)
    {
        const double u = guarded (w.barA[(std::size_t) k - 1]), v = guarded (w.barA[(std::size_t) k]);
        const bool change = (v > u && v / u > 1.2) || (v < u && u / v > 1.2);
        const bool loud = u > 750.0 || v > 750.0 || at (A, 4 * k + 3) > 0.09 || at (A, 4 * k + 4) > 0.09;
        w.changeA[(std::size_t) k] = change && loud ? 1 : 0;
    }
    const auto B = valuesOf (w.in.seriesB);
    const std::int32_t barsB = barsOf ((std::int32_t) B.size(), s);
    w.barB = barSums (B, s, barsB);
    w.changeB.assign (w.barB.size(), 0);
    for (std::int32_t k = 1; k <= barsB - 2; ++k)
    {
        const double u = guarded (w.barB[(std::size_t) k - 1]), v = guarded (w.barB[(std::size_t) k]);
        // Unlike changeA there is no loudness condition, and a drop needs a slightly larger ratio
        // than a rise.
        w.changeB[(std::size_t) k] = v / u > 1.2 || u / v > 1.21 ? 1 : 0;
    }
    for (auto [series, out] : { std::pair { &w.in.seriesC, &w.barC }, std::pair { &w.in.seriesD, &w.barD } })
    {
        const auto v = normalisedByMaximum (valuesOf (*series));
        const std::int32_t bars = barsOf ((std::int32_t) v.size(), s);
        out->assign ((std::size_t) bars, 0.0);
        // Unlike barSums this includes the last bar. The weight stays 0.25 per beat, giving a mean
        // over four beats.
        for (std::int32_t b = 1; b <= bars; ++b)
            for (std::int32_t e = s - 1 + 4 * (b - 1); e <= s + 4 * (b - 1) + 2; ++e)
                (*out)[(std::size_t) b - 1] += 0.25 * at (v, e);
    }

    const auto onsets = valuesOf (w.in.beatOnsets);
    const auto beatsAfter = (std::int32_t) onsets.size() - s + 1;
    const std::int32_t classBars = beatsAfter >= 8 ? barsOf ((std::int32_t) onsets.size(), s) : 0;
    w.barClass.assign ((std::size_t) classBars, 0);
    for (std::int32_t b = 1; b <= classBars; ++b)
    {
        std::int32_t sum = 0;
        for (std::int32_t e = s - 1 + 4 * (b - 1); e <= s + 4 * (b - 1) + 2; ++e)
            sum += at (onsets, e);
        // Quantises the bar's onset total, so a sum of 9 becomes class 8 and a sum of 2 becomes 0.
        w.barClass[(std::size_t) b - 1] = sum >= 12 ? 16 : sum >= 7 ? 8 : sum >= 3 ? 4 : 0;
    }
    auto& cls = w.barClass;
    // Fills runs of one to three bars that sit between two equal classes, shortest first: 8 4 8
    // becomes 8 8 8. One fill can expose another, hence the repeat until nothing changes; it ends
    // because each fill removes class transitions.
    for (std::int32_t gap = 1; gap <= 3; ++gap)
    {
        if (beatsAfter <= 4 * gap + 3)
            break;
        for (bool changed = true; changed;)
        {
            changed = false;
            for (std::size_t k = (std::size_t) gap + 1; k < cls.size(); ++k)
            {
                if (cls[k - (std::size_t) gap - 1] != cls[k])
                    continue;
                bool allDiffer = true;
                for (std::size_t j = k - (std::size_t) gap; j < k; ++j)
                    allDiffer = allDiffer && cls[j] != cls[k];
                if (! allDiffer)
                    continue;
                for (std::size_t j = k - (std::size_t) gap; j < k; ++j)
                    cls[j] = cls[k];
                changed = true;
            }
        }
    }
    w.classChange.assign (cls.size(), 0);
    for (std::size_t k = 1; k < cls.size(); ++k)
        w.classChange[k] = cls[k] != cls[k - 1] ? 1 : 0;

    const auto E = valuesOf (w.in.seriesE);
    // Series E has eight values per beat, so p is the index of the start beat's first value.
    const std::int64_t p = 8 * (std::int64_t) s - 8;
    w.normE.clear();
    if ((std::int64_t) E.size() - p > 24)
    {
        const double m = *std::max_element (E.begin() + p, E.end());
        const double f = m != 0.0 ? 1.0 / m : kZeroScale;
        // Leaves off the last 16 values, though they still count towards the maximum: 100 values
        // from p = 0 yield 84.
        for (std::int64_t j = 0; j <= (std::int64_t) E.size() - p - 17; ++j)
            w.normE.push_back (E[(std::size_t) (p + j)] * f);
    }
    return true;
}
} // namespace staged
