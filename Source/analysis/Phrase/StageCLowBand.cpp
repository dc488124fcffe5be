/*
 * Turns one batch of the low band into rows per beat and quarter beat: envelope peaks, accents
 * between neighbouring beats, levels, energies and envelope sums. The filters run on copies, so
 * each measure starts again from the same band signal. Beat positions are 1-based sample numbers
 * and the windows are half-open. The batch's rows end at row beatsDone of the tables in c.stageC,
 * so that count must already include this batch. lastLowBeatPeak carries the final peak over,
 * which lets the next batch judge its first beat.
 */
#include "BandLevels.h"
#include "PhraseFilters.h"
#include "StageCFeatures.h"

#include <cmath>

using namespace stagec;

namespace
{
constexpr double kJumpRatio = 1.77;
constexpr double kDropRatio = 2.0;
constexpr double kQuietPeak = 0.09;

// The mark of a beat whose bass envelope peak goes from x to y.
double accent (double x, double y) noexcept
{
    // With x = 0.10 and y = 0.20 the ratio 2 exceeds 1.77 and the mark is 1.0; a fall from 0.30 to
    // 0.10 gives 0.5. A zero x with a positive y divides to infinity and counts as a jump.
    double mark = 0.0;
    if (y > x && y / x > kJumpRatio)
        mark = 1.0;
    else if (y < x && x / y > kDropRatio)
        mark = 0.5;
    // Both peaks must be at or below 0.09 for this: 0.04 rising to 0.08 gives 0.8 instead of 1.0.
    if (! (y > kQuietPeak || x > kQuietPeak))
        mark *= 0.8;
    return mark;
}
} // namespace

bool stageCLowBandFeatures (SongStructureContext& c, const StageCBatch& batch)
{
    const std::int32_t n = batch.beats;
    const std::int32_t* pos = c.beatPosLow.data;
    auto& r = c.stageC;
    const double bps = c.rateLow * 60.0 / c.bpm;

    // Bass envelope: peaks per beat and quarter beat, and the accents.
    auto env = copyOf (c.bandSignalLow);
    const auto m = (std::int32_t) env.size();
    runRectifiedPairInPlace (c.lowBassLowpass, c.lowBassSmoother, env.data(), m);
    std::vector<double> peaks ((std::size_t) n), quarters (4 * (std::size_t) n), accents ((std::size_t) n, 0.0);
    for (std::int32_t i = 1; i <= n; ++i)
    {
        const std::int64_t a = pos[i - 1];
        // The last beat gets its nominal length.
        const std::int64_t b = i < n ? pos[i] : pos[n - 1] + (std::int64_t) bps;
        // Three rounded quarters are cut and the fourth takes what is left. A beat of 2 samples
        // gives q = 1 and 2 - 3 < 0, so the batch is refused, as it is when positions run
        // backwards.
        const auto q = (std::int64_t) ((b - a) * 0.25 + 0.5);
        if (b - a - 3 * q < 0)
            return false;
        peaks[(std::size_t) i - 1] = windowMaximum (env, a, b);
        for (int k = 0; k < 4; ++k)
            quarters[4 * ((std::size_t) i - 1) + (std::size_t) k] =
                windowMaximum (env, a + k * q, k == 3 ? b : a + (k + 1) * q);
    }
    for (std::int32_t i = 1; i <= n; ++i)
    {
        const double y = peaks[(std::size_t) i - 1];
        if (i == 1)
        {
            // The first beat of the track has no beat before it.
            if (c.lastLowBeatPeak != 0.0)
                accents[0] = accent (c.lastLowBeatPeak, y);
        }
        else
            accents[(std::size_t) i - 1] = accent (peaks[(std::size_t) i - 2], y);
    }
    if (! writeRows (r.lowBeatPeak, peaks, 1, c.beatsDone, n) || ! writeRows (r.lowQuarterPeak, quarters, 4, c.beatsDone, n)
        || ! writeRows (r.lowBeatAccent, accents, 1, c.beatsDone, n))
        return false;
    // Must follow the accent loop, which still needs the previous batch's value for the first
    // beat.
    c.lastLowBeatPeak = r.lowBeatPeak.data[c.beatsDone - 1];

    // Rectified level per beat.
    AnalysisDoubleArray levels;
    if (! bandRectifiedBeatLevel (c, c.bandSignalLow, c.beatPosLow, n, levels, c.bpm, c.rateLow))
        return false;
    if (! writeRows (r.lowBeatLevel, std::vector<double> (levels.data, levels.data + n), 1, c.beatsDone, n))
        return false;

    // Bass and sub-bass energy per quarter beat.
    if (! bandQuarterBeatEnergy (c, c.bandSignalLow, c.beatPosLow, n, c.bpm, c.rateLow))
        return false;
    // A fresh copy is needed because env now holds the bass envelope; the sections run in cascade
    // on it.
    auto sub = copyOf (c.bandSignalLow);
    for (auto& section : c.subLowpass)
        runSectionInPlace (section, sub.data(), m);
    const auto w = (std::int32_t) (bps * 0.25 + 0.5);
    const double scale = c.rateLow > 5512.45 && c.rateLow < 5512.55 ? 1.0 : 4.0;
    std::vector<double> subEnergy (4 * (std::size_t) n);
    if (! quarterBeatSums (sub.data(), m, pos, n, w, (std::int32_t) (bps + 0.5), 1, scale, subEnergy.data()))
        return false;
    return writeRows (r.subQuarterEnergy, subEnergy, 4, c.beatsDone, n)
           && writeRows (r.lowQuarterEnergy,
                         std::vector<double> (c.quarterBeatEnergy.data, c.quarterBeatEnergy.data + 4 * n), 4,
                         c.beatsDone, n);
}

bool stageCLowEnvelopeSums (SongStructureContext& c, const StageCBatch& batch)
{
    const std::int32_t n = batch.beats;
    const std::int32_t* pos = c.beatPosLow.data;
    auto env = copyOf (c.bandSignalLow);
    const auto m = (std::int64_t) env.size();
    runRectifiedPairInPlace (c.lowEnvelopeLowpass, c.lowEnvelopeSmoother, env.data(), (std::int32_t) m);
    std::vector<double> sums ((std::size_t) n, 0.0);
    for (std::int32_t i = 1; i <= n; ++i)
    {
        const std::int64_t a = pos[i - 1];
        if (i < n)
        {
            const std::int64_t b = pos[i];
            // b is an exclusive end, so m + 1 is allowed. A beat that fails the test keeps the sum
            // 0.
            if (a >= 1 && a <= m && b >= 2 && b <= m + 1 && b > a)
                sums[(std::size_t) i - 1] = windowSum (env, a, b);
        }
        else if (a >= 1 && a <= m)
            sums[(std::size_t) i - 1] = windowSum (env, a, m + 1);
    }
    return writeRows (c.stageC.lowEnvBeatSum, sums, 1, c.beatsDone, n);
}
