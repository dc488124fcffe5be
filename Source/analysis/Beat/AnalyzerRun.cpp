// Analyzer::run: the beat clean-up, the envelope check with the bar
// numbering, and in constant-tempo mode the fine tempo search and the phase
// tune against the high-band envelope.

#include "Analyzer.h"
#include "AnalysisStop.h"
#include "BeatInfoAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
constexpr std::int32_t kEnvelopeBlock = UnitEnvelopeMaker::kBlockLength;
constexpr float kLowestSearchBpm = 70.0f;
constexpr float kHighestSearchBpm = 180.0f;
// Weight of one entry of the kick pattern lists; it is added to the same slots as peak heights, so
// the two compete directly in the downbeat vote.
constexpr double kListVote = 983.04;

// May throw AnalysisStopped, so callers must be in a state that can be abandoned at this point.
void yieldProcessor()
{
    yieldOrStop();
}

// Index of the position nearest to `value` (the earlier on a tie).
std::size_t nearestIndex (const std::vector<std::int32_t>& positions, double value)
{
    // The negative distance marks that nothing has been compared yet. An empty list yields 0,
    // which callers must not use as an index.
    std::size_t best = 0;
    double bestDistance = -1.0;
    for (std::size_t i = 0; i < positions.size(); ++i)
    {
        const double distance = std::abs (positions[i] - value);
        if (bestDistance < 0.0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Period of the last position at or before `value` (the first when none).
double periodAt (const std::vector<std::int32_t>& positions, const std::vector<double>& periods, double value)
{
    // Stops at the first later position, so positions must ascend; periods needs an entry for each
    // position and at least one in all.
    std::size_t index = 0;
    for (std::size_t i = 0; i < positions.size() && positions[i] <= value; ++i)
        index = i;
    return periods[index];
}

std::int32_t nextInBar (std::int32_t code)
{
    return code % 4 + 1;
}

std::int32_t previousInBar (std::int32_t code)
{
    // Adding 2 rather than subtracting keeps the remainder non-negative: 1 gives 4, 2 gives 1.
    return (code + 2) % 4 + 1;
}
} // namespace

void Analyzer::run()
{
    if (! setUp || ran)
        return;
    // Set before the work starts, so a run that is stopped by an exception cannot be repeated on
    // this object and keeps whatever results it had reached.
    ran = true;
    if (! sensorSwitch)
        return;

    BeatInfoAnalyzer cleaner;
    cleaner.blockSize = 1024;
    cleaner.sampleRate = rate;
    BeatInfoAnalyzer::Input input { peakss::BeatSensor::kBandCount, beatList };
    // The default window of 32 beats looks 16 behind and 12 ahead; a window of 4 looks at neither
    // side.
    const std::int32_t lookBehind = bpmWindow > 7 ? bpmWindow / 2 : 0;
    const std::int32_t lookAhead = bpmWindow > 7 ? bpmWindow / 2 - 4 : 0;
    const float tempo = cleaner.analyze (input, resultBeats, total, lookBehind, lookAhead, (std::uint8_t) mode);
    resultTempo = tempo;

    // checkEnvelope() reads the second beat when it moves the grid, hence the minimum of two. It
    // can also add or remove beats, so emptiness is tested again before the tempo search.
    if (tempo > 0.0f && resultBeats.size() >= 2)
        checkEnvelope (tempo);
    yieldProcessor();

    if (mode == 0 && resultTempo > 0.0f && ! resultBeats.empty())
    {
        searchTempo();
        tunePhase();
    }
}

// Compares the cleaned beats with the peaks of the unit envelope, all in envelope blocks. The
// peaks decide whether the grid sits half a beat off and which beat of four is the downbeat; only
// then are bar numbers and moves written back to resultBeats in frames.
void Analyzer::checkEnvelope (float tempo)
{
    const double d = kEnvelopeBlock;
    const double r = unitEnvelope.getRate();
    auto& envelope = unitEnvelope.getEnvelope();
    auto& peakMap = unitEnvelope.getPeakMap();

    // E1: beat positions and periods in envelope blocks.
    std::vector<std::int32_t> positions;
    std::vector<double> periods;
    const auto& first = resultBeats.front();
    // True when nearly a whole beat fits before the first one. With 500 ms beats at 44100 Hz, that
    // is a first beat beyond frame 19845.
    const bool prepended = first.position / d > 0.9 * first.intervalMs * r / 1000.0 / d;
    std::size_t beatsUsed = resultBeats.size();
    if (prepended)
    {
        // An assumed beat at the start takes index 0 and the last real beat is left out, so the
        // list keeps its length and resultBeats[i] matches positions[i + 1].
        positions.push_back (1);
        periods.push_back (first.intervalMs * 0.001 * r / d);
        beatsUsed -= 1;
    }
    for (std::size_t i = 0; i < beatsUsed; ++i)
    {
        positions.push_back ((std::int32_t) (resultBeats[i].position / d + 0.5));
        periods.push_back (resultBeats[i].intervalMs * 0.001 * r / d);
    }
    positions[0] = std::max (positions[0], 1);

    // E2: peaks of the envelope that reach the mean peak height.
    std::vector<std::int32_t> peaks;
    const auto length = (std::int32_t) envelope.size();
    if (length >= 2)
    {
        double candidate = 0.0;
        std::int32_t candidateBlock = 0;
        bool tracking = false;
        double sum = 0.0;
        std::int32_t counted = 0;
        // Follows a rise to its highest block and closes the peak once the envelope falls below
        // two thirds of it. For 2, 3, 9, 7, 5 the peak 9 survives the 7 (ratio 1.29) and is
        // recorded at the 5 (ratio 1.8).
        for (std::int32_t l = 0; l <= length - 2; ++l)
        {
            const double x = envelope[(std::size_t) l + 1];
            if (! tracking)
            {
                // While no peak is tracked, the floor follows the envelope down, so the next rise
                // is measured from the latest low and not from the old peak.
                if (envelope[(std::size_t) l] > x)
                    candidate = x;
                if (candidate >= x)
                    continue;
                candidateBlock = l + 1;
                candidate = x;
            }
            else if (x > candidate)
            {
                candidateBlock = l + 1;
                candidate = x;
            }
            // The test for zero comes first because it guards the division.
            if (x == 0.0 || candidate / x > 1.5)
            {
                peakMap[(std::size_t) candidateBlock] = (std::int16_t) candidate;
                if (candidate > 0.0)
                {
                    counted += 1;
                    sum += candidate;
                }
                candidate = x;
                tracking = false;
            }
            else
            {
                tracking = true;
            }
        }
        const double mean = counted > 0 ? sum / counted : 0.0;
        for (std::int32_t m = 1; m <= length - 1; ++m)
        {
            // Peaks under the mean are also erased from the map, so later height lookups see only
            // the surviving ones. Block 0 is skipped since a peak is found at block 1 at the
            // earliest.
            if (peakMap[(std::size_t) m] < mean)
                peakMap[(std::size_t) m] = 0;
            else
                peaks.push_back (m);
        }
    }

    // E3: peaks followed by the gaps of a bar's typical kick patterns.
    std::vector<std::int32_t> listA, listB;
    std::int32_t countA = 0, countB = 0;
    if (peaks.size() >= 3)
    {
        for (std::size_t k = 0; k + 2 < peaks.size(); ++k)
        {
            const std::int32_t g1 = peaks[k + 1] - peaks[k];
            const std::int32_t g2 = peaks[k + 2] - peaks[k + 1];
            const double t = periodAt (positions, periods, peaks[k]);
            // The lower bound is exclusive and the upper inclusive, both truncated to whole
            // blocks. With a period of 40 blocks, 2.25 to 2.75 beats accepts gaps of 91 to 110.
            auto in = [t] (std::int32_t g, double low, double high)
            { return (std::int32_t) (low * t) < g && g <= (std::int32_t) (high * t); };
            if (in (g1, 2.25, 2.75))
            {
                if (in (g2, 1.35, 1.65) || in (g2, 1.8, 2.2))
                {
                    countA += 1;
                    listA.push_back (peaks[k]);
                }
            }
            else if (in (g1, 1.35, 1.65))
            {
                countB += 1;
                listB.push_back (peaks[k]);
            }
            else if (in (g1, 0.9, 1.1) && in (g2, 0.9, 1.1))
            {
                // Two even one-beat gaps speak against pattern B. Only the count drops while the
                // list keeps its entries, so countB can be smaller than listB and even negative.
                countB -= 1;
            }
        }
    }

    // E4: when most peaks fall between the beats, move the grid half a beat.
    const auto s = (std::int32_t) (r * 0.11 / d + 0.5);
    bool shifted = false;
    if (mode == 0)
    {
        const double u = r * 60.0 / (d * tempo);
        // A pattern list is used only when it has enough support, with A preferred over B;
        // otherwise all peaks are tested.
        const auto& tested = countA >= 11 ? listA : countB >= 81 ? listB : peaks;
        std::size_t offBeat = 0;
        for (const std::int32_t p : tested)
        {
            const std::int32_t q = positions[nearestIndex (positions, p - s)];
            // More than a quarter of a beat from the nearest beat counts as off the grid.
            if (std::abs (p - s - q) > (std::int32_t) (u / 4.0))
                offBeat += 1;
        }
        if (! tested.empty() && offBeat > tested.size() / 2)
        {
            const auto h = (std::int32_t) (u / 2.0 + 0.5);
            // Moves forwards when going back would push the first beat before the start. With a
            // beat of 40 blocks, a first position up to 18 moves on by 20, while 19 moves back and
            // is then held at 1. Only the block positions change here; resultBeats follows after
            // the numbering.
            const bool forwards = u * 0.45 + 0.5 >= positions[0];
            for (auto& p : positions)
                p += forwards ? h : -h;
            positions[0] = std::max (positions[0], 1);
            shifted = true;
        }
    }

    // E5-E7: downbeat votes for the four beats of a bar.
    double slots[4] = { 0.0, 0.0, 0.0, 0.0 };
    std::size_t downbeat = 0;
    if (! peaks.empty())
    {
        const std::int32_t u = peaks[0];
        const double a = periodAt (positions, periods, u);
        const std::size_t slot = nearestIndex (positions, std::max (u - s, 0)) % 4;
        const std::int32_t d1 = peaks.size() > 1 ? peaks[1] - u : 0;
        const std::int32_t d2 = peaks.size() > 2 ? peaks[2] - u : 0;
        auto near = [] (std::int32_t g, double a, double low, double high)
        { return (std::int32_t) (low * a + 0.5) <= g && g <= (std::int32_t) (high * a + 0.5); };
        // The first peak votes with twice its height if another peak follows at one or two beats.
        // For a period of 40 blocks the accepted gaps are 36 to 44 and 72 to 88, ends included.
        if (near (d1, a, 0.9, 1.1) || near (d1, a, 1.8, 2.2) || near (d2, a, 0.9, 1.1))
            slots[slot] = 2.0 * peakMap[(std::size_t) u];

        double strong = 0.0;
        for (const std::int32_t p : peaks)
            strong = std::max (strong, (double) peakMap[(std::size_t) p]);
        strong *= 0.6;
        // A peak after more than seven beats without one votes as a likely bar start, provided the
        // next peak comes two beats later or its own height exceeds 60% of the highest. The first
        // and last peaks are left out because both neighbours are needed.
        for (std::size_t l = 1; l + 1 < peaks.size(); ++l)
        {
            const std::int32_t v = peaks[l];
            const double av = periodAt (positions, periods, v);
            if (v - peaks[l - 1] > 7.0 * av)
            {
                const std::int32_t next = peaks[l + 1] - v;
                if (near (next, av, 1.8, 2.2) || peakMap[(std::size_t) v] > strong)
                    slots[nearestIndex (positions, v - s) % 4] += peakMap[(std::size_t) v];
            }
        }
        // Same thresholds as in the half-beat test, but without a pattern list there is no
        // fallback to all peaks.
        const auto* voters = countA > 10 ? &listA : countB > 80 ? &listB : nullptr;
        if (voters != nullptr)
            for (const std::int32_t e : *voters)
                slots[nearestIndex (positions, e - s) % 4] += kListVote;

        const bool anyVote = slots[0] != 0.0 || slots[1] != 0.0 || slots[2] != 0.0 || slots[3] != 0.0;
        if (anyVote)
        {
            double best = std::max (slots[0], 0.0);
            // The strict comparison gives a tie to the earlier slot.
            for (std::size_t i = 1; i < 4; ++i)
                if (slots[i] > best)
                {
                    best = slots[i];
                    downbeat = i;
                }
        }
        else
        {
            downbeat = nearestIndex (positions, peaks[0]) % 4;
        }
    }

    // E8: numbering, and the half-beat move measured at the second beat.
    const std::size_t indexOffset = prepended ? 1 : 0;
    for (std::size_t i = 0; i < resultBeats.size(); ++i)
    {
        const auto index = (std::int64_t) (i + indexOffset);
        // Counts in the index space of positions, including the assumed first beat. Adding 4
        // corrects the negative remainder before the downbeat: with downbeat 2, indices 0, 1 and 2
        // get codes 3, 4 and 1.
        resultBeats[i].code = (std::int32_t) (((index - (std::int64_t) downbeat) % 4 + 4) % 4) + 1;
    }
    if (shifted && 1 + indexOffset < positions.size())
    {
        // Measured at the second beat because the first may have been held at block 1 and would
        // give a wrong distance. All beats get this one move, so their spacing in frames is not
        // rounded to blocks.
        const std::int32_t move = positions[1 + indexOffset] * kEnvelopeBlock - resultBeats[1].position;
        for (auto& beat : resultBeats)
            beat.position += move;
    }

    // E9: one more beat at each end where it fits.
    {
        // A copy, not a reference, since push_back may reallocate the vector. The next position is
        // summed in 64 bits so that it cannot overflow near the end of a long track.
        const auto b = resultBeats.back();
        if (b.position < total)
        {
            const auto next = (std::int64_t) b.position + (std::int64_t) (b.intervalMs * 0.001 * r + 0.5);
            if (next < total)
            {
                auto extra = b;
                extra.position = (std::int32_t) next;
                extra.code = nextInBar (b.code);
                resultBeats.push_back (extra);
            }
        }
        else
        {
            resultBeats.pop_back();
        }
    }
    if (! resultBeats.empty())
    {
        const auto f = resultBeats.front();
        const auto period = (std::int32_t) (r * 0.001 * f.intervalMs + 0.5);
        if (f.position < 0)
        {
            resultBeats.erase (resultBeats.begin());
        }
        else if (f.position >= period)
        {
            auto extra = f;
            extra.position = f.position - period;
            extra.code = previousInBar (f.code);
            resultBeats.insert (resultBeats.begin(), extra);
        }
    }
}

// Tries tempos within about 0.05 BPM of the estimate, scores each one's grid against the
// adjuster's envelope and rewrites the beats from the best grid. Works at a quarter of the rate,
// so positions are divided by 4 on the way in and multiplied by 4 on the way out.
void Analyzer::searchTempo()
{
    const auto n = (std::int32_t) resultBeats.size();
    adjust.setBeatCount (n);
    const std::int32_t quarterRate = adjust.getQuarterRate();
    const float tempo = resultTempo;
    std::int32_t m = n;
    const std::int64_t cap = (std::int64_t) UnitBeatAdjust::kMaxSeconds * quarterRate;
    // An envelope that has reached its maximum length may not cover the whole track, so only the
    // beats that fit between the first beat and that limit at this tempo are scored.
    if ((std::int64_t) adjust.getEnvelope().size() >= cap)
        m = (std::int32_t) (tempo / 60.0 * ((double) cap - resultBeats[0].position / 4) / quarterRate);
    // Written as a negation so that a NaN tempo is refused too.
    if (! (tempo > 0.05f) || m < 1)
        return;

    // Room for the longest path: 17, 9 and 8 candidates in series plus the 2 final ones.
    adjust.reserveGrids (36);
    const std::int32_t z = resultBeats[0].position / 4;
    double score = 0.0;
    double bestScore = 0.0;
    std::int32_t bestRow = -1;     // row number within this search
    std::int32_t bestGridRow = -1; // the adjuster's row of the same grid
    double bestCandidate = 0.0;
    std::int32_t tried = 0; // rows of this search, in the order built

    auto seriesAllowed = [&] (double firstCandidate, bool below)
    {
        // Division truncates toward zero, so a first position of -3 still gives z = 0, while -4
        // would start the grid at -1.
        return firstCandidate > 0.0 && z < adjust.getUsableLength() && (! below || resultBeats[0].position >= -3);
    };
    auto tryCandidate = [&] (double candidate)
    {
        candidate = std::clamp (candidate, (double) kLowestSearchBpm, (double) kHighestSearchBpm);
        const std::int32_t row = adjust.getGridCount();
        adjust.makeGrid (z, candidate);
        const std::int32_t localRow = tried++;
        // An unchanged count means no grid was added, so this row must not be scored. The local
        // row number has already advanced, which is why it is kept apart from the adjuster's row.
        if (adjust.getGridCount() == row)
            return; // no usable grid from these arguments
        adjust.scoreGrid (m, row, score);
        // Starts from zero and compares strictly, so a candidate needs a positive score and a tie
        // stays with the earlier one.
        if (score > bestScore)
        {
            bestScore = score;
            bestRow = localRow;
            bestGridRow = row;
            bestCandidate = candidate;
        }
        if (tried % 4 == 0)
            yieldProcessor();
    };
    auto runSeries = [&] (double start, std::int32_t count, bool below)
    {
        if (! seriesAllowed (start, below))
        {
            // Skipped candidates still use up their row numbers, because the tests on bestRow
            // below rely on fixed rows for each series.
            tried += count;
            return;
        }
        for (std::int32_t i = 0; i < count; ++i)
            tryCandidate (start + 0.002 * i);
    };

    // Covers tempo - 0.016 to tempo + 0.016 in steps of 0.002, with the estimate itself at row 8.
    // A best row near either edge suggests the maximum lies further out, so the search goes on in
    // that direction.
    runSeries (tempo - 0.016, 17, true);
    if (bestRow >= 0 && bestRow <= 2)
    {
        runSeries (tempo - 0.034, 9, true);
        // Rows 17 to 19 are the slowest of the second series, which ends just below the first. The
        // third series reaches from tempo - 0.05 to tempo - 0.036.
        if (bestRow >= 17 && bestRow <= 19)
            runSeries (tempo - 0.05, 8, true);
    }
    else if (bestRow == 15 || bestRow == 16)
    {
        runSeries (tempo + 0.018, 9, false);
        // Going up, the fastest candidates are at the end of the series, so rows 24 and 25 are the
        // edge here.
        if (bestRow == 24 || bestRow == 25)
            runSeries (tempo + 0.036, 8, false);
    }

    if (bestRow >= 0)
    {
        // Kept as a copy because the first of the two half-step tries may replace bestCandidate,
        // and the second must still start from the same centre.
        const double cb = bestCandidate;
        const auto cbThousandths = (std::int64_t) (cb * 1000.0);
        const auto tempoThousandths = (std::int64_t) ((double) tempo * 1000.0);
        if (seriesAllowed (cb, true) && cbThousandths > tempoThousandths - 50)
            tryCandidate (cb - 0.001);
        if (seriesAllowed (cb, false) && cbThousandths < tempoThousandths + 50)
            tryCandidate (cb + 0.001);
    }

    if (bestCandidate > 0.0 && bestRow >= 0
        && (std::int64_t) (bestCandidate * 1000.0) != (std::int64_t) ((double) resultTempo * 1000.0))
    {
        {
            const auto& grid = adjust.getGrid (bestGridRow);
            if (! grid.empty())
            {
                // Fits the beat count to the grid at the tail only, so existing beats keep their
                // bar numbers and added ones continue the count. The copied positions and
                // intervals do not matter, as the loop below overwrites them all.
                while (resultBeats.size() > grid.size())
                    resultBeats.pop_back();
                while (resultBeats.size() < grid.size())
                {
                    auto extra = resultBeats.back();
                    extra.code = nextInBar (extra.code);
                    extra.anchored = 0;
                    resultBeats.push_back (extra);
                }
                const auto interval = (float) (60000.0 / bestCandidate);
                for (std::size_t i = 0; i < grid.size(); ++i)
                {
                    resultBeats[i].position = grid[i] * 4;
                    resultBeats[i].intervalMs = interval;
                }
                resultTempo = (float) bestCandidate;
            }
        }
    }
}

// Sums the envelope around the beats into one window and moves the whole grid by the offset of its
// highest point, then trims and refills both ends. Runs after searchTempo() so that the final
// positions are the ones measured.
void Analyzer::tunePhase()
{
    const std::int32_t h = adjust.getHalfWindow();
    const std::int32_t quarterRate = adjust.getQuarterRate();
    auto& window = adjust.getWindow();
    std::fill (window.begin(), window.end(), 0.0);
    const auto& envelope = adjust.getEnvelope();

    // Leaves out the first and last beat, and any beat whose window would reach outside the usable
    // envelope.
    for (std::size_t i = 1; i + 1 < resultBeats.size(); ++i)
    {
        const std::int32_t q = resultBeats[i].position / 4;
        if (q - h >= 0 && q + h <= adjust.getUsableLength() && (std::int32_t) envelope.size() >= 2 * h
            && (std::size_t) (q + h) <= envelope.size())
            for (std::int32_t j = 0; j < 2 * h; ++j)
                window[(std::size_t) j] += envelope[(std::size_t) (q - h + j)];
    }
    yieldProcessor();

    std::int32_t peak = 0;
    double largest = 0.0;
    for (std::int32_t j = 0; j < 2 * h; ++j)
        if (window[(std::size_t) j] > largest)
        {
            largest = window[(std::size_t) j];
            peak = j;
        }

    // Index h of the window is the beat itself. The result is pulled about 1 ms earlier and scaled
    // back to frames: with a quarter rate of 11025, h = 100 and a peak at 120, the shift is (20 -
    // 11) * 4 = 36.
    const std::int32_t shift = (peak - h + (std::int32_t) (-0.001 * quarterRate)) * 4;
    for (auto& beat : resultBeats)
        beat.position += shift;

    while (! resultBeats.empty() && resultBeats.front().position < 0)
        resultBeats.erase (resultBeats.begin());
    while (! resultBeats.empty() && (std::int64_t) resultBeats.back().position + shift > total)
        resultBeats.pop_back();

    if (! resultBeats.empty())
    {
        // The factor 0.004 turns milliseconds at the quarter rate into full-rate frames: 11025 *
        // 0.004 * 500 = 22050.
        const auto period = (std::int32_t) ((float) quarterRate * (0.004f * resultBeats.front().intervalMs));
        // A period of zero would keep both loops below from ending.
        if (period > 0)
        {
            // Unlike checkEnvelope(), which adds at most one beat at each end, this fills back
            // until less than one period is left before the first beat.
            while (resultBeats.front().position >= period)
            {
                auto extra = resultBeats.front();
                extra.position -= period;
                extra.code = previousInBar (extra.code);
                extra.anchored = 0;
                resultBeats.insert (resultBeats.begin(), extra);
            }
            while ((std::int64_t) resultBeats.back().position + period <= total)
            {
                auto extra = resultBeats.back();
                extra.position += period;
                extra.code = nextInBar (extra.code);
                extra.anchored = 0;
                resultBeats.push_back (extra);
            }
        }
    }
    // The trimming and filling changed the number of beats, so the adjuster is given the new
    // count.
    adjust.setBeatCount ((std::int32_t) resultBeats.size());
}
