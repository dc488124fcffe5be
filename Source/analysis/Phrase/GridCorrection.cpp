/*
 * Checks a beat grid against the music in two steps: where the first beat belongs, then which of
 * the first four beats is a downbeat. gridCorrectionShift sorts the bass pattern into a rhythm
 * class, measures low-band energy per quarter beat, weighs off-beat onsets and records the outcome
 * in a GridShift. gridCorrectionBarPhase reads that GridShift, so it must run second, on positions
 * that already follow the moved grid. Both write filter designs into the SongStructureContext
 * while they work.
 */
#include "GridCorrection.h"

#include "BandLevels.h"
#include "PhraseFilters.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace
{
constexpr double kAttackBandHz = 400.0;
constexpr double kLowBandHz = 100.0;
// Compared with the measured energy itself, not with a share of the maximum, so it depends on the
// scale of the band measurement.
constexpr double kStrongAttack = 70.0;

// Templates from a set step: '1' set, '0' clear, '?' not examined.
bool matches (const AnalysisByteArray& pattern, std::int32_t i, const char* steps) noexcept
{
    for (std::int32_t k = 0; steps[k] != 0; ++k)
    {
        if (steps[k] == '?')
            continue;
        // An examined step past the end fails the match even where the template wants a clear
        // step, so a figure cut off by the end is not counted.
        if (i + k >= pattern.count)
            return false;
        if (pattern.data[i + k] != (steps[k] == '1' ? 1 : 0))
            return false;
    }
    return true;
}

// Out of range is false for either value, so a missing step counts neither as set nor as clear.
bool stepIs (const AnalysisByteArray& pattern, std::int32_t i, int value) noexcept
{
    return i >= 0 && i < pattern.count && pattern.data[i] == value;
}

// The outcome is one of three: an off-beat kick, an onset test with its own threshold and
// reference steps, or neither (the defaults).
struct RhythmClass
{
    bool offBeatKick = false;
    bool onsetTest = false;
    double threshold = 0.0;
    std::vector<std::int32_t> referenceSteps;
};

RhythmClass rhythmClass (const AnalysisByteArray& pattern, std::int32_t beats, std::int32_t& kickPatternFound)
{
    std::vector<std::int32_t> a, b, c, d;
    // Four steps make a beat, so 64 beats give 128 starting steps, the first half of the grid.
    // Templates may still read beyond that limit.
    const std::int32_t steps = std::min (16 * (beats / 8), pattern.count);
    for (std::int32_t i = 0; i < steps; ++i)
    {
        if (pattern.data[i] != 1)
            continue;
        if (matches (pattern, i, "1000001000000000"))
            a.push_back (i + 1);
        if (matches (pattern, i, "1000001?00"))
            b.push_back (i + 1);
        if (matches (pattern, i, "100000101000000010100010"))
            c.push_back (i + 1);
        // The loosest figure: a set step, a clear one after it, another hit 3 or 7 steps on and a
        // third 6 or 10 steps on.
        if (stepIs (pattern, i + 1, 0) && (stepIs (pattern, i + 3, 1) || stepIs (pattern, i + 7, 1))
            && (stepIs (pattern, i + 6, 1) || stepIs (pattern, i + 10, 1)))
            d.push_back (i + 1);
    }
    kickPatternFound = a.empty() ? 0 : 1;

    RhythmClass found;
    // The classes are tried from the most specific figure to the loosest, and the first with
    // enough hits wins, so the order of these tests decides the result.
    if (c.size() >= 5)
        return { false, true, 0.2, c };
    if (a.size() >= 5)
        return { false, true, 0.4, a };
    if (d.size() >= 17)
    {
        std::int32_t h = 0;
        // Steps are 1-based, so remainder 3 is the third quarter of a beat, half a beat off the
        // grid. As 3 is the largest remainder, one such step is enough to make h 3; the share
        // below decides whether it dominates.
        for (auto step : d)
            h = std::max (h, step % 4);
        const auto count = std::count_if (d.begin(), d.end(), [h] (std::int32_t step) { return step % 4 == h; });
        const double share = (double) count / (double) d.size();
        // The single-precision thresholds widened to double.
        const double limit = d.size() < 26 ? (double) 0.65f : d.size() < 61 ? (double) 0.41f : (double) 0.3f;
        // With 20 hits, 13 on remainder 3 give 0.65 and pass, because 0.65f widens to slightly
        // less than 0.65.
        if (h == 3 && share > limit)
            return { true, false, 0.0, {} };
    }
    if (b.size() < 5)
        return found;
    return { false, true, 0.45, b };
}

// A regular low band: the same quarter of consecutive beats loud 16 beats
// running, or runs of 12 in three 16-beat windows running.
bool regularLowBand (const AnalysisDoubleArray& w, std::int32_t r, double h) noexcept
{
    std::int32_t run = 0;
    // Four values make a beat, so the stride of 4 stays on the same quarter of each beat.
    for (std::int32_t i = r; i < w.count; i += 4)
    {
        run = w.data[i] > h ? run + 1 : 0;
        if (run >= 16)
            return true;
    }
    std::int32_t windows = 0;
    // Windows follow each other without overlap, 64 values or 16 beats each. Up to four beats may
    // be missing from a window, but one window without a run of 12 restarts the count.
    for (std::int32_t start = r; start + 64 <= w.count; start += 64)
    {
        std::int32_t longest = 0, current = 0;
        for (std::int32_t i = start; i < start + 64; i += 4)
        {
            current = w.data[i] > h ? current + 1 : 0;
            longest = std::max (longest, current);
        }
        windows = longest >= 12 ? windows + 1 : 0;
        if (windows >= 3)
            return true;
    }
    return false;
}
} // namespace

bool gridCorrectionShift (SongStructureContext& context, const AnalysisDoubleArray& x, std::int32_t beats,
                          const AnalysisByteArray& pattern, const AnalysisIntArray& pass1Onsets,
                          GridShift& shift) noexcept
{
    const double fs = context.rateMid;
    const double bpm = context.bpm;
    const std::int32_t t0 = context.firstBeatMs;
    const double period = fs * 60.0 / bpm;
    // Set before the early return, so a track too short to judge reports an unmoved grid and still
    // succeeds.
    shift = GridShift { t0, 0, false };
    context.kickPatternFound = 0;
    // The second test asks for at least 64 pattern steps: 63 * 0.03125 truncates to 1.
    if (beats < 16 || (std::int32_t) (pattern.count * 0.03125) < 2)
        return true;

    try
    {
        const auto rhythm = rhythmClass (pattern, beats, context.kickPatternFound);

        // B: strong attacks of the low band.
        const std::int32_t q = bpm != 0.0 ? (std::int32_t) (60.0 / bpm * 250.0) : 125;
        std::int32_t s = t0;
        // Steps back from t0 by whole quarter beats to a start in 1..q, so attacks before the
        // first beat are seen too. At 120 BPM q is 125; t0 = 300 gives 299 / 125 = 2 quarters
        // back, s = 50.
        if (q > 0 && t0 > q)
            s = t0 - ((t0 - q + q - 1) / q) * q;
        AnalysisDoubleArray v, w;
        designLowpass2 (context.attackFilter, kAttackBandHz, fs);
        if (! bandQuarterBeatEnergyOnGrid (context, x, s, v, bpm, fs))
            return false;
        // The same filter slot is redesigned here, so the 400 Hz measurement has to be finished
        // first.
        designLowpass2 (context.attackFilter, kLowBandHz, fs);
        if (! bandQuarterBeatEnergyOnGrid (context, x, t0, w, bpm, fs))
            return false;

        const double vmax = v.count > 0 ? *std::max_element (v.data, v.data + v.count) : 0.0;
        // The 1-based index of the first loud quarter that differs sharply from the one before, 0
        // for none. After a 10, a 50 qualifies (40 > 30); after a 25 it does not (25 < 30).
        std::int32_t a = 0;
        for (std::int32_t k = 0; k < v.count; ++k)
            if (v.data[k] > 0.48 * vmax && (k == 0 || std::abs (v.data[k - 1] - v.data[k]) > 0.6000000000000001 * v.data[k]))
            {
                a = k + 1;
                break;
            }
        const bool silentBefore = a >= 2 && std::all_of (v.data, v.data + (a - 1), [] (double e) { return e == 0.0; });
        // The attack must come within the first four quarters from s or follow complete silence.
        // Testing a != 0 first keeps the index a - 1 valid.
        const bool strongAttack = a != 0 && (a < 5 || silentBefore) && v.data[a - 1] > kStrongAttack;

        bool regular = false, offBeatLowBand = false;
        const double wmax = w.count > 0 ? *std::max_element (w.data, w.data + w.count) : 0.0;
        // Only the first loud quarter is tried as the phase of the low band. r % 4 == 2 places it
        // half a beat after the grid's beats.
        for (std::int32_t r = 0; r < w.count; ++r)
            if (w.data[r] > 0.5 * wmax)
            {
                regular = regularLowBand (w, r, 0.605 * wmax);
                offBeatLowBand = regular && r % 4 == 2;
                break;
            }

        // C: the share of off-beat onsets after the earliest reference step.
        bool offBeatOnsets = false;
        if (rhythm.onsetTest && ! rhythm.referenceSteps.empty())
        {
            const auto earliest = *std::min_element (rhythm.referenceSteps.begin(), rhythm.referenceSteps.end());
            const double from = (earliest - 1) * period / 4.0;
            const auto beat = (std::int32_t) (period + 0.5);
            std::set<std::int32_t> seen;
            std::int32_t total = 0, offBeat = 0;
            for (std::int32_t i = 0; i < pass1Onsets.count; ++i)
            {
                const auto p = pass1Onsets.data[i];
                // The set drops repeated positions, so an onset listed twice cannot weigh double
                // in the share.
                if (p == 0 || ! (p > from) || ! seen.insert (p).second)
                    continue;
                ++total;
                const auto inBeat = beat > 0 ? p % beat : 0;
                // The middle half of the beat counts as off-beat: with a period of 1000 samples,
                // positions between 250 and 750.
                if (inBeat > period / 4.0 && inBeat < 0.75 * period)
                    ++offBeat;
            }
            // Requiring one off-beat onset also keeps total from being zero in the division.
            offBeatOnsets = offBeat >= 1 && (double) offBeat / total > rhythm.threshold;
        }

        // D: the new first beat.
        if (strongAttack)
        {
            // With s = 50, q = 125 and t0 = 300, a = 3 lands on 300 and gives kind 3, while a = 2
            // gives 175 and kind 2.
            shift.firstBeatMs = s + q * (a - 1);
            shift.kind = shift.firstBeatMs == t0 ? 3 : 2;
        }
        else if (offBeatLowBand || offBeatOnsets || rhythm.offBeatKick)
        {
            if (bpm != 0.0)
            {
                shift.firstBeatMs = t0 - (std::int32_t) (60.0 / bpm * 500.0 + 0.5);
                // A negative start moves on by a whole beat: at 120 BPM, t0 = 100 becomes -150 and
                // then 350.
                if (shift.firstBeatMs < 0)
                    shift.firstBeatMs += (std::int32_t) (60.0 / bpm * 1000.0 + 0.5);
            }
            else
                shift.firstBeatMs = t0 >= 250 ? t0 - 250 : t0;
            shift.kind = 1;
        }
        // Taken before the keepFirstBeat override, so a grid that would have moved does not claim
        // a steady phase merely because its beat is held.
        shift.keepPhase = shift.firstBeatMs == t0 && regular;
        if (context.keepFirstBeat != 0)
        {
            shift.firstBeatMs = t0;
            shift.kind = 0;
        }
    }
    catch (...)
    {
        // The function is noexcept, so a failed allocation has to end here rather than leave it.
        return false;
    }
    return true;
}

bool gridCorrectionBarPhase (SongStructureContext& context, const AnalysisDoubleArray& x,
                             const AnalysisIntArray& positions, std::int32_t beats,
                             const AnalysisIntArray& pass3Onsets, const AnalysisDoubleArray& pass3Strengths,
                             const GridShift& shift, std::int32_t& barPhase) noexcept
{
    const std::int32_t given = context.firstBeatInBar;
    const bool anyOnset = std::any_of (pass3Onsets.data, pass3Onsets.data + pass3Onsets.count,
                                       [] (std::int32_t p) { return p != 0; });
    // Without a nonzero onset there is nothing to judge parity by, so the given phase stands.
    if (context.keepBarPhase != 0 || shift.keepPhase || ! anyOnset)
    {
        barPhase = given;
        return true;
    }
    const double fs = context.rateMid;
    const double period = fs * 60.0 / context.bpm;
    try
    {
        // Parity: are the onsets nearer the even or the odd beats?
        const double moved = fs * 0.001 * (context.firstBeatMs - shift.firstBeatMs);
        const auto r = (std::int64_t) (period + 0.5);
        const auto q = (std::int64_t) (std::trunc (period + 0.5) * 0.25 + 0.5);
        std::int32_t k = 0, k1 = 0;
        double evenSum = 0.0, oddSum = 0.0;
        for (std::int32_t i = 0; i < pass3Onsets.count; ++i)
        {
            if (pass3Onsets.data[i] == 0)
                continue;
            // Onsets count from the old first beat; adding the shift makes them count from the new
            // one. A first beat 250 ms earlier adds a quarter second of samples.
            const double position = pass3Onsets.data[i] + moved;
            auto g = (std::int64_t) (position + 0.5) % (2 * r);
            // The remainder of a negative position is negative in C++, so it is brought back into
            // the two-beat window.
            if (g < 0)
                g += 2 * r;
            const double strength = i < pass3Strengths.count ? pass3Strengths.data[i] : 0.0;
            // With a beat of 1000 samples, 1900 is near the even beat, 1100 near the odd one, and
            // 500 is near neither and is not counted.
            if (g <= q || g > 2 * r - q)
            {
                ++k;
                ++k1;
                evenSum += strength;
            }
            else if (! (g < r - q || g > r + q))
            {
                ++k;
                oddSum += strength;
            }
        }
        std::int32_t p;
        // At seven or more onsets a share above 0.886 decides alone, and between 0.15 and 0.886
        // the summed strengths do. With fewer, p keeps the parity of the given phase: 1 or 3 give
        // 0, 2 or 4 give 1.
        if (k > 6)
        {
            const double share = (double) k1 / k;
            p = share > 0.886 || (share > 0.15 && evenSum > oddSum) ? 1 : 0;
        }
        else
            p = ((given - 1) % 2 + 2) % 2;

        // Bar start: where the low band first rises well above its mean.
        designLowpass2 (context.phaseLowpass, kLowBandHz, fs);
        auto& y = context.signalWork;
        // The filter runs in place, so it works on a copy and x stays intact.
        y.assign (x.data, x.data + x.count);
        runSectionInPlace (context.phaseLowpass, y.data(), (std::int32_t) y.size());
        std::vector<double> e ((std::size_t) std::max (4 * beats, 0));
        const auto quarter = (std::int32_t) (period * 0.25 + 0.5);
        const auto length = (std::int32_t) (period + 0.5);
        if (! quarterBeatSums (y.data(), (std::int32_t) y.size(), positions.data, beats, quarter, length, 1, 4.0,
                               e.data()))
            return false;
        std::int32_t m = 0;
        if (e.size() > 4)
        {
            const double emax = *std::max_element (e.begin(), e.end());
            double emean = 0.0;
            for (auto value : e)
                emean += value;
            emean /= (double) e.size();
            const double threshold = 0.4 * emax + 0.6 * emean;
            for (std::size_t j = 0; j + 5 <= e.size(); ++j)
            {
                if (j + 4 * (std::size_t) p >= e.size() || ! (e[j + 4 * (std::size_t) p] > threshold))
                    continue;
                // Sixteen quarters make a bar, and j is already relative to beat p. A rise close
                // to the bar line keeps m at 0, one in quarters 5 to 8 moves the downbeat two
                // beats; other places leave the search running. With p = 1, a first rise at e[12]
                // gives j = 8, m = 2 and phase 4.
                const auto residue = j % 16;
                if (residue <= 2 || residue >= 13)
                {
                    m = 0;
                    break;
                }
                if (residue >= 5 && residue <= 8)
                {
                    m = 2;
                    break;
                }
            }
        }
        barPhase = p + m + 1;
        // When the parity agrees with the given phase, the low-band result is set aside unless the
        // grid moved by half a beat: an unmoved grid keeps its phase, and an attack makes the
        // first beat the downbeat.
        if (shift.kind != 1 && (given + 1) % 2 == p)
            barPhase = shift.kind == 0 ? given : 1;
    }
    catch (...)
    {
        return false;
    }
    return true;
}
