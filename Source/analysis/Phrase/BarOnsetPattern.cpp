/*
 * Turns a signal and its beat grid into sixteen on/off steps per bar that mark where the
 * low-frequency envelope rises sharply. The bank's filters have to be designed before
 * barOnsetPattern runs samples through them, and their state carries on from call to call. The
 * envelope feeds a search for how early the attacks start against the bar lines. Its
 * sample-to-sample slope, shifted by that lead, is then cut into sixteenths whose peaks compete
 * within the bar and with the strongest bar so far.
 */
#include "BarOnsetPattern.h"

#include "PhraseFilters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double kBassCutoffHz = 200.0;
constexpr double kEnvelopeCutoffHz = 10.0;

bool near (double value, double target, double tolerance) noexcept
{
    return value >= target - tolerance && value <= target + tolerance;
}

} // namespace

std::int32_t attackLead (const std::vector<double>& e, std::int32_t b0, const AttackLeadGrid& grid,
                         std::int32_t bars)
{
    std::vector<double> work;
    return attackLead (e, b0, grid, bars, work);
}

std::int32_t attackLead (const std::vector<double>& e, std::int32_t b0, const AttackLeadGrid& grid, std::int32_t bars,
                         std::vector<double>& s)
{
    const std::int64_t l = grid.barLength;
    const std::int64_t q = grid.peakWalk;
    const double p = grid.beatPeriod;
    const std::int64_t n = (std::int64_t) e.size();
    // The search begins at the second bar, so a grid of one bar has nothing to search and yields a
    // lead of 0.
    const std::int64_t searchLength = l * (bars - 1);
    const std::int64_t searchStart = b0 + l;
    if (searchLength <= 0 || searchStart + searchLength > n)
        return 0;
    s.assign (e.begin() + searchStart, e.begin() + searchStart + searchLength);
    auto at = [&] (std::int64_t i) { return i >= 0 && i < n ? e[(std::size_t) i] : 0.0; };

    std::int64_t previousMaximum = -1;
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        // Each further attempt blanks one sample, not the whole attack, so the next maximum may be
        // a neighbour in the same bar.
        if (previousMaximum >= 0)
            s[(std::size_t) previousMaximum] = 0.0;
        const auto top = std::max_element (s.begin(), s.end());
        const double m = *top;
        const std::int64_t i = top - s.begin();
        previousMaximum = i;
        // i counts from the second bar, so a + 1 is the zero-based grid bar of the maximum. With p
        // = 500 and l = 2000, i = 4300 gives a = 2 and start = b0 + 6000.
        const auto a = (std::int64_t) ((double) (i + 1) * 0.25 / p);
        const std::int64_t start = b0 + (a + 1) * l;
        // The last two bars are excluded, so grids of fewer than four bars never pass. The
        // envelope must also have reached a fifth of m just before the bar line.
        if (! ((a + 1) * l < l * (bars - 1) - l && at (start - 1) > 0.2 * m))
            continue;

        std::int64_t peak = -1;
        // An envelope falling at the bar line has its peak behind the line, so the walk goes back;
        // otherwise it goes forward. The next samples must keep the same direction, or the attempt
        // is given up.
        if (at (start - 1) > at (start))
        {
            if (! (at (start) > at (start + 1) && at (start + 1) > at (start + 2)))
                continue;
            for (std::int64_t j = 0; j < q && peak < 0; ++j)
                if (start - 3 - j >= 0 && at (start - 2 - j) > at (start - 3 - j))
                    peak = start - 2 - j;
        }
        else
        {
            if (! (at (start) <= at (start + 1) && at (start + 1) <= at (start + 2)))
                continue;
            for (std::int64_t j = 0; j < q && peak < 0; ++j)
                if (at (start + j) > at (start + j + 1))
                    peak = start + j;
        }
        if (peak < 0)
            continue;
        const double peakValue = at (peak);
        if (! (peakValue > 0.595662 * m))
            continue;

        double barMinimum = at (start - 1);
        for (std::int64_t k = start - 1; k <= start - 1 + l; ++k)
            barMinimum = std::min (barMinimum, at (k));

        bool quiet = false;
        std::int64_t run = 0, quietPoint = -1;
        double quietLevel = m;
        bool found = false;
        const std::int64_t steps = grid.quietWalk;
        for (std::int64_t step = 0, c = peak - 1; step < steps && c >= 1; ++step, --c)
        {
            if (! quiet)
            {
                // Walking back in time, a quiet point is a sample whose earlier neighbour is no
                // lower and which lies below the midpoint between the bar's minimum and m.
                if (at (c) <= at (c - 1) && at (c) < (barMinimum + m) / 2.0)
                {
                    quietPoint = c;
                    quietLevel = at (c);
                    quiet = true;
                    run = 0;
                }
            }
            else if (at (c) > 1.12 * quietLevel)
            {
                // A level more than 12 % above the quiet point discards it together with its
                // count, and the walk looks for an earlier one.
                quiet = false;
                run = 0;
            }
            else if ((double) ++run >= grid.quietRun)
            {
                found = true;
                break;
            }
        }
        if (! found)
            continue;
        // A level of exactly zero would make the ratio below a division by zero.
        if (quietLevel == 0.0)
            return 0;
        // The lead is counted from the sample before the bar line. It turns negative when the
        // quiet point lies after that sample, which a peak found by the forward walk allows.
        if (peakValue / quietLevel > 2.11)
            return (std::int32_t) std::min<std::int64_t> ((start - 1) - quietPoint, grid.leadLimit);
    }
    return 0;
}
double selectBarSteps (double* values, int takes, double barFactor, double running, std::uint8_t* bytes) noexcept
{
    double barMaximum = 0.0;
    for (int take = 0; take < takes; ++take)
    {
        const int best = (int) (std::max_element (values, values + 16) - values);
        const double v = values[best];
        if (take == 0)
            barMaximum = v;
        if (! (v > 0.0001 && v > barFactor * barMaximum && v > 0.178 * running))
            break;
        bytes[best] = 1;
        values[best] = 0.0;
    }
    return barMaximum;
}

void designBarPatternBank (BarPatternBank& bank, double fs) noexcept
{
    bank.lastEnvelope = 0.0;
    bank.attackLead = 0;
    bank.runningBarMaximum = 0.0001;
    bank.lowpassOrder = 0;
    if (near (fs, 5512.5, 0.01) || near (fs, 6000.0, 0.01) || near (fs, 4000.0, 0.01))
    {
        // The value 4 runs four sections and the value 2 runs one. Sections 2 and 3 copy the
        // finished 0 and 1, so the signal passes the same pair twice.
        bank.lowpassOrder = 4;
        designLowpassSection (bank.lowpass[0], kFourthOrderDamping[0], kBassCutoffHz, fs);
        designLowpassSection (bank.lowpass[1], kFourthOrderDamping[1], kBassCutoffHz, fs);
        bank.lowpass[2] = bank.lowpass[0];
        bank.lowpass[3] = bank.lowpass[1];
    }
    else if ((fs >= 1378.115 && fs <= 1378.135) || near (fs, 1500.0, 0.01) || near (fs, 1000.0, 0.01))
    {
        bank.lowpassOrder = 2;
        designLowpassSection (bank.lowpass[0], kSecondOrderDamping, kBassCutoffHz, fs);
    }
    designLowpass2 (bank.envelope, kEnvelopeCutoffHz, fs != 0.0 ? fs : kDefaultDecimatedRate);
}

namespace
{
// The envelope of barPatternEnvelope in one pass: sample by sample through
// the N low-pass sections, the magnitude and the envelope section, each
// section doing exactly biquadSectionRun's arithmetic, so every value is
// the one section after section gives over the whole signal, while the
// sections' recursions overlap in the processor instead of taking a pass
// each.
template <int N>
void envelopeInOnePass (BarPatternBank& bank, double* e, std::int32_t n) noexcept
{
    constexpr int kAll = N + 1; // the low-pass sections, then the envelope
    BiquadSection s[kAll];
    for (int k = 0; k < N; ++k)
        s[k] = bank.lowpass[k];
    s[N] = bank.envelope;
    const auto step = [&s] (int k, double x) {
        const double y = s[k].b0 * x + s[k].z1;
        // z1 has to be updated before z2, because it needs the z2 of the previous sample.
        s[k].z1 = s[k].b1 * x + s[k].z2 - s[k].a1 * y;
        s[k].z2 = s[k].b2 * x - s[k].a2 * y;
        return y;
    };
    for (std::int32_t i = 0; i < n; ++i)
    {
        double v = e[i];
        for (int k = 0; k < N; ++k)
            v = step (k, v);
        e[i] = step (N, std::abs (v));
    }
    for (int k = 0; k < N; ++k)
    {
        // Only the states go back to the bank; the coefficients were read from a copy and have not
        // changed.
        bank.lowpass[k].z1 = s[k].z1;
        bank.lowpass[k].z2 = s[k].z2;
    }
    bank.envelope.z1 = s[N].z1;
    bank.envelope.z2 = s[N].z2;
}
} // namespace

void barPatternEnvelope (BarPatternBank& bank, double* e, std::int32_t n) noexcept
{
    if (n <= 0)
        return;
    if (bank.lowpassOrder == 4)
        envelopeInOnePass<4> (bank, e, n);
    else if (bank.lowpassOrder == 2)
        envelopeInOnePass<1> (bank, e, n);
    else
        envelopeInOnePass<0> (bank, e, n);
}

void songStructureStageAFilters (SongStructureContext& context, double fs) noexcept
{
    designBarPatternBank (context.patternBank1, fs);
}

// Being noexcept, it turns a failed allocation into false at each place that can throw. A track
// shorter than four beats still succeeds, with a pattern of one element.
bool barOnsetPattern (SongStructureContext& context, const AnalysisDoubleArray& signal, std::int32_t firstBeatMs,
                      AnalysisByteArray& pattern, double bpm, double fs) noexcept
{
    auto& bank = context.patternBank1;
    const auto p = (std::int32_t) (fs * 60.0 / bpm + 0.5);
    if (p == 0 || signal.count < 0 || (signal.count > 0 && signal.data == nullptr))
        return false;
    const auto b0 = (std::int32_t) (firstBeatMs * 0.001 * fs + 0.5);
    const std::int32_t n = signal.count;

    auto& e = context.signalWork;
    try
    {
        e.assign (signal.data, signal.data + n);
        // The attack search's copy and then the onset slope take the second
        // array: room for the longer of the two at once.
        context.secondSignalWork.reserve ((std::size_t) n);
    }
    catch (...)
    {
        return false;
    }
    barPatternEnvelope (bank, e.data(), n);

    const std::int32_t beats = (n - b0) / p;
    const std::int32_t bars = beats / 4;
    if (beats < 4)
    {
        if (AnalysisByteArray::setSize (pattern, 1, true) == nullptr)
            return false;
        if (n > 0)
            bank.lastEnvelope = e[(std::size_t) n - 1];
        bank.runningBarMaximum = 0.0001;
        return true;
    }
    auto* bytes = AnalysisByteArray::setSize (pattern, bars * 16, true);
    if (bytes == nullptr)
        return false;
    const std::int64_t l = 4 * (std::int64_t) p;
    const auto q = (std::int64_t) (p / 4.0 + 0.5);

    // At fs = 1000 and 120 bpm, p is 500: bars of 2000 samples, a peak walk of 125, a quiet walk
    // of 625 and a quiet run of 31.25, which the 32nd sample completes.
    const AttackLeadGrid grid { (double) p, 4 * p, (std::int32_t) q, 5 * p / 4, p * 0.0625, (std::int64_t) b0 + 1 };
    try
    {
        bank.attackLead = beats >= 8 ? attackLead (e, b0, grid, bars, context.secondSignalWork) : 0;
    }
    catch (...)
    {
        return false;
    }
    const std::int32_t lead = bank.attackLead;

    // The onset slope, re-based so that the steps start `lead` samples
    // before the first beat.
    // Every slope value is written before it is read.
    auto& d = context.secondSignalWork;
    try
    {
        d.resize ((std::size_t) n);
    }
    catch (...)
    {
        return false;
    }
    for (std::int32_t i = 0; i < n; ++i)
        d[(std::size_t) i] = e[(std::size_t) i] - (i == 0 ? bank.lastEnvelope : e[(std::size_t) i - 1]);
    // A lead at its limit of b0 + 1 reaches back past the first sample, so the steps start at
    // sample 0. A negative lead moves the base later than b0.
    const std::int64_t base = lead >= b0 + 1 ? 0 : std::max<std::int64_t> (0, b0 - lead);
    const std::int64_t span = lead >= b0 + 1 ? n : (std::int64_t) p * beats;
    auto slopeAt = [&] (std::int64_t i) {
        return i >= 0 && i < span && base + i < n ? d[(std::size_t) (base + i)] : 0.0;
    };

    double running = 0.0001;
    for (std::int32_t m = 1; m <= bars; ++m)
    {
        double values[16];
        for (int k = 0; k < 16; ++k)
        {
            // Starts are truncated from the exact quarter of p, so rounding does not add up over
            // the bar. With p = 501 the steps start at 0, 125, 250, 375 and 501, while each spans
            // q = 125 samples.
            const auto start = (std::int64_t) ((double) l * (m - 1) + 1.0 + k * (p / 4.0)) - 1;
            double v = slopeAt (start);
            for (std::int64_t j = 1; j < q; ++j)
                v = std::max (v, slopeAt (start + j));
            values[k] = v;
        }
        // `running` still excludes the bar being judged. After a bar with maximum 1.0, a bar that
        // peaks at 0.15 gets no steps, since it stays below 0.178.
        running = std::max (running, selectBarSteps (values, 6, 0.596, running, bytes + 16 * (m - 1)));
    }
    bank.runningBarMaximum = running;
    return true;
}
