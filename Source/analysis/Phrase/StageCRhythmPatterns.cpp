/*
 * Finds, for each whole bar of a batch, which of its sixteen steps carry an onset, and copies the
 * bytes into a track-long pattern. batchPattern runs once per bank: it filters the mid band into
 * an envelope, takes the sample-to-sample slope, shifts it by the attack lead, and hands the
 * steepest rise in each step to selectBarSteps. The running bar maximum, the last envelope value
 * and the attack lead stay in the bank between batches, so batches must arrive in order.
 */
#include "BarOnsetPattern.h"
#include "PhraseFilters.h"
#include "StageCFeatures.h"

#include <cmath>

using namespace stagec;

namespace
{
struct PatternRule
{
    bool onsetBand;    // pattern B: steps from the 110 Hz high-passed onset envelope
    int takes;         // largest values examined per bar
    double barFactor;  // acceptance against the bar maximum
};

// One pattern over the batch, into the whole-track `result`.
bool batchPattern (SongStructureContext& c, StageCPatternBank& bank, const PatternRule& rule, std::int32_t n,
                   AnalysisByteArray& result)
{
    auto& carried = bank.bank;
    const double bpsM = c.rateMid * 60.0 / c.bpm;
    const auto barLength = (std::int32_t) (4.0 * bpsM);
    const auto w = (std::int64_t) (0.25 * bpsM);
    const std::int32_t k = c.batchDownbeatBeat;

    // The search envelope E and the onset envelope O (E itself for pattern A).
    auto lowpassed = copyOf (c.bandSignalMid);
    const auto m = (std::int32_t) lowpassed.size();
    // An order other than 4 or 2 runs no section, and the envelope is then made from the
    // unfiltered mid band.
    const int sections = carried.lowpassOrder == 4 ? 4 : carried.lowpassOrder == 2 ? 1 : 0;
    BiquadSection* const lowpass[] = { &carried.lowpass[0], &carried.lowpass[1], &carried.lowpass[2],
                                       &carried.lowpass[3] };
    biquadSectionsRun (lowpass, sections, lowpassed.data(), m);
    std::vector<double> onset;
    if (rule.onsetBand)
    {
        // The copy must be taken before e is rectified below, since e is only another name for
        // lowpassed.
        onset = lowpassed;
        BiquadSection* const highpass[] = { &bank.highpass[0], &bank.highpass[1], &bank.highpass[2],
                                            &bank.highpass[3] };
        biquadSectionsRun (highpass, 4, onset.data(), m);
        rectify (onset);
        runSectionInPlace (bank.onsetFilter, onset.data(), m);
    }
    auto& e = lowpassed;
    rectify (e);
    runSectionInPlace (carried.envelope, e.data(), m);
    const auto& o = rule.onsetBand ? onset : e;

    // The first downbeat as a 1-based sample, computed from tempo and downbeat time instead of the
    // beat positions. With bpsM = 5512.5, rateMid = 11025, a downbeat at 200 ms and k = 3 it is
    // 11025 + 2205 + 1 = 13231.
    const auto s0 = (std::int64_t) (bpsM * (k - 1) + ((std::int64_t) (c.downbeatMsCopy * 0.001 * c.rateMid + 0.5) + 1));
    double running = c.batchNumber == 1 ? 0.0001 : carried.runningBarMaximum;
    const std::int32_t d0 = (std::int32_t) ((c.beatsDone - c.downbeatBeat0 + 1) * 0.25);

    if (n - k < 3)
    {
        // Too short for a bar: nothing is written into the track's pattern.
        if (AnalysisByteArray::setSize (bank.batchPattern, 1, true) == nullptr)
            throw std::bad_alloc();
        // Even a batch without a whole bar passes its state on to the next one.
        carried.lastEnvelope = m > 0 ? e[(std::size_t) m - 1] : 0.0;
        carried.runningBarMaximum = running;
        if (d0 < 1 && AnalysisByteArray::setSize (result, 1, true) == nullptr)
            throw std::bad_alloc();
        return true;
    }
    // Only whole bars from beat k on count: n = 16 and k = 2 leave 15 beats, which make 3 bars.
    const std::int32_t bars = (n - k + 1) / 4;
    auto* bytes = AnalysisByteArray::setSize (bank.batchPattern, 16 * bars, true);
    if (bytes == nullptr)
        throw std::bad_alloc();

    std::int32_t leadFound = 0;
    if (n - k >= 7)
    {
        const AttackLeadGrid grid { bpsM, barLength, (std::int32_t) w, (std::int32_t) (1.25 * bpsM), std::trunc (0.0625 * bpsM),
                                    s0 };
        leadFound = attackLead (e, (std::int32_t) s0, grid, bars);
    }
    // After the first batch the lead in use is the one measured in the batch before; the new one
    // is stored for the next. Swapping these two lines would lose the old value.
    const std::int64_t g = c.batchNumber == 1 ? leadFound : carried.attackLead;
    carried.attackLead = leadFound;

    // Saved before the overwrite, so that d[1] is the step from the previous batch's last sample
    // and not a false jump from zero.
    const double previous = carried.lastEnvelope;
    carried.lastEnvelope = m > 0 ? o[(std::size_t) m - 1] : previous;
    // D[1 .. m], 1-based.
    std::vector<double> d ((std::size_t) m + 1, 0.0);
    for (std::int32_t i = 1; i <= m; ++i)
        d[(std::size_t) i] = o[(std::size_t) i - 1] - (i == 1 ? previous : o[(std::size_t) i - 2]);

    // Re-base the slope so that index 0 is sample s0 - g.
    const std::int32_t* pos = c.beatPosMid.data;
    const std::int64_t lastBeat = pos[n - 1];
    const std::int64_t end = m < lastBeat + (std::int64_t) bpsM - 1 ? lastBeat : lastBeat + (std::int64_t) bpsM - 1;
    std::vector<double> slope;
    if (g > s0 && m >= end - g - 1)
    {
        // A lead beyond s0 is met with zeros in front. A smaller one drops the start of d: s0 =
        // 100 and g = 20 make slope[0] equal d[80]. The tests on m keep both copies inside d.
        slope.assign ((std::size_t) (g - s0 + 1), 0.0);
        for (std::int64_t j = 1; j <= end - g - 1; ++j)
            slope.push_back (d[(std::size_t) j]);
    }
    else if (g < s0 && m >= end - g)
        slope.assign (d.begin() + (s0 - g), d.begin() + (end - g) + 1);
    else
        slope.assign (d.begin() + 1, d.end());
    const auto length = (std::int64_t) slope.size();

    for (std::int32_t j = 1; j <= bars; ++j)
    {
        double values[16];
        bool complete = true;
        for (int beat = 0; beat < 4 && complete; ++beat)
        {
            const std::int64_t t = k - 1 + 4 * (j - 1) + beat;
            if (t >= c.beatPosMid.count)
            {
                complete = false;
                break;
            }
            const double at = pos[t] - s0 + 0.5;
            for (int step = 0; step < 4; ++step)
            {
                const auto start = (std::int64_t) (at + step * 0.25 * bpsM);
                // A step window that runs past the slope ends the whole loop; the bars already
                // selected stand.
                if (length < w + start)
                {
                    complete = false;
                    break;
                }
                double top = 0.0;
                for (std::int64_t i = start; i < start + w; ++i)
                {
                    const double v = i >= 0 ? slope[(std::size_t) i] : 0.0;
                    top = i == start ? v : std::max (top, v);
                }
                values[4 * beat + step] = top;
            }
        }
        if (! complete)
            break;
        // Each bar is judged against the loudest value so far, so the maximum never falls within a
        // batch and the order of the bars matters.
        running = std::max (running,
                            selectBarSteps (values, rule.takes, rule.barFactor, running, bytes + 16 * (j - 1)));
    }
    carried.runningBarMaximum = running;

    if (d0 < 1)
        return AnalysisByteArray::setSize (result, 1, true) != nullptr;
    // This batch's bars are the last of the d0 bars done: d0 = 8 and 3 bars give bytes 80 to 127.
    const std::int64_t first = 16 * (std::int64_t) d0 - 16 * bars;
    if (first < 0 || first + 16 * bars > result.count)
        return false;
    std::copy (bytes, bytes + 16 * bars, result.data + first);
    return true;
}
} // namespace

bool stageCRhythmPatterns (SongStructureContext& c, const StageCBatch& batch)
{
    return batchPattern (c, c.patternBankA, { false, 6, 0.596 }, batch.beats, c.stageC.rhythmPatternA)
           && batchPattern (c, c.patternBankB, { true, 12, 0.5 }, batch.beats, c.stageC.rhythmPatternB);
}
