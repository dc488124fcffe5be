/*
 * Measures one batch of the mid and high bands per beat, quarter beat and eighth of a beat. The
 * envelopes are made on working copies of the band signal, and sums or maxima are then taken
 * between the 1-based beat positions; the onset counter instead follows the unfiltered high band
 * with two level followers. Results go through writeRows at beatsDone. A beat too short for its
 * subdivisions makes the function return false, and the mid band may by then have written its
 * earlier tables.
 */
#include "PhraseFilters.h"
#include "StageCFeatures.h"

#include <cmath>

using namespace stagec;

namespace
{
constexpr double kOnsetFloor = 0.06;

// Whether the 1-based window [a, b) lies inside a signal of m samples.
bool inside (std::int64_t a, std::int64_t b, std::int64_t m) noexcept { return a <= m && b - 1 <= m; }

// Per beat of the mid band over [pos[i-1], pos[i]): f(window) inside the
// signal, else 0.
template <typename F>
std::vector<double> perMidBeat (const SongStructureContext& c, std::int32_t n, std::int64_t m, F f)
{
    // The loop reads position n as the end of the last beat, so beatPosMid must hold one entry
    // more than the batch has beats. The quarter-beat loop and the envelope sums below do without
    // that entry.
    std::vector<double> out ((std::size_t) n, 0.0);
    for (std::int32_t i = 1; i <= n; ++i)
    {
        const std::int64_t a = c.beatPosMid.data[i - 1], b = c.beatPosMid.data[i];
        if (inside (a, b, m))
            out[(std::size_t) i - 1] = f (a, b);
    }
    return out;
}

void runSections (BiquadSection* sections, int count, std::vector<double>& y) noexcept
{
    for (int k = 0; k < count; ++k)
        runSectionInPlace (sections[k], y.data(), (std::int32_t) y.size());
}
} // namespace

bool stageCMidBandFeatures (SongStructureContext& c, const StageCBatch& batch)
{
    const std::int32_t n = batch.beats;
    auto& r = c.stageC;
    const auto raw = copyOf (c.bandSignalMid);
    const auto m = (std::int64_t) raw.size();

    auto env = raw;
    runRectifiedPairInPlace (c.midHighpass, c.midHighSmoother, env.data(), (std::int32_t) env.size());
    if (! writeRows (r.midHighBeatSum, perMidBeat (c, n, m, [&] (auto a, auto b) { return windowSum (env, a, b); }), 1,
                     c.beatsDone, n))
        return false;

    // Back to the raw signal, because the high-passed envelope has overwritten env. The band
    // filters must run before rectify: rectifying first would change the spectrum they select
    // from.
    env = raw;
    BiquadSection* const midBand[] = { &c.midBandHighpass[0], &c.midBandHighpass[1], &c.midBandLowpass[0],
                                       &c.midBandLowpass[1] };
    biquadSectionsRun (midBand, 4, env.data(), (std::int32_t) env.size());
    rectify (env);
    runSections (&c.midBandSmoother, 1, env);
    if (! writeRows (r.midBandBeatPeak, perMidBeat (c, n, m, [&] (auto a, auto b) { return windowMaximum (env, a, b); }),
                     1, c.beatsDone, n))
        return false;

    auto magnitude = raw;
    rectify (magnitude);
    if (! writeRows (r.midBeatPeak,
                     perMidBeat (c, n, m, [&] (auto a, auto b) { return windowMaximum (magnitude, a, b); }), 1,
                     c.beatsDone, n))
        return false;

    // Raw energy and peak per quarter beat; the last beat gets its nominal
    // length.
    const double bpsM = c.rateMid * 60.0 / c.bpm;
    // With bpsM = 5512.5, w is 1378 and the last beat ends at s + 5512, so its fourth quarter runs
    // from s + 4134 and again has 1378 samples. For other beats the fourth quarter absorbs the
    // rounding, and a beat that ends before s + 3 * w is refused.
    const auto w = (std::int64_t) (bpsM * 0.25 + 0.5);
    std::vector<double> energy (4 * (std::size_t) n), peak (4 * (std::size_t) n);
    // Squared once for the whole batch, so that a plain window sum gives the energy.
    auto squares = raw;
    for (auto& v : squares)
        v *= v;
    for (std::int32_t i = 1; i <= n; ++i)
    {
        const std::int64_t s = c.beatPosMid.data[i - 1];
        const std::int64_t e = i < n ? c.beatPosMid.data[i] : s + (std::int64_t) (bpsM + 0.5) - 1;
        if (e < s + 3 * w)
            return false;
        for (int k = 0; k < 4; ++k)
        {
            const std::int64_t from = s + k * w, to = k == 3 ? e : s + (k + 1) * w;
            energy[4 * ((std::size_t) i - 1) + (std::size_t) k] = windowSum (squares, from, to);
            peak[4 * ((std::size_t) i - 1) + (std::size_t) k] = windowMaximum (magnitude, from, to);
        }
    }
    return writeRows (r.midQuarterEnergy, energy, 4, c.beatsDone, n)
           && writeRows (r.midQuarterPeak, peak, 4, c.beatsDone, n);
}

bool stageCMidEnvelopeSums (SongStructureContext& c, const StageCBatch& batch)
{
    const std::int32_t n = batch.beats;
    auto env = copyOf (c.bandSignalMid);
    const auto m = (std::int64_t) env.size();
    runRectifiedPairInPlace (c.midEnvelopeHighpass, c.midEnvelopeSmoother, env.data(), (std::int32_t) env.size());
    std::vector<double> sums ((std::size_t) n, 0.0);
    for (std::int32_t i = 1; i <= n; ++i)
    {
        const std::int64_t a = c.beatPosMid.data[i - 1];
        if (i < n)
        {
            const std::int64_t b = c.beatPosMid.data[i];
            if (a >= 1 && a <= m && b >= 2 && b <= m + 1 && b > a)
                sums[(std::size_t) i - 1] = windowSum (env, a, b);
        }
        else if (a >= 1 && a <= m)
            sums[(std::size_t) i - 1] = windowSum (env, a, m + 1);
    }
    return writeRows (c.stageC.midEnvBeatSum, sums, 1, c.beatsDone, n);
}

bool stageCHighEighthPeaks (SongStructureContext& c, const StageCBatch& batch)
{
    const std::int32_t n = batch.beats;
    auto env = copyOf (c.bandSignalHigh);
    const auto h = (std::int64_t) env.size();
    BiquadSection* const highBand[] = { &c.highBandHighpass[0], &c.highBandHighpass[1], &c.highBandLowpass[0],
                                        &c.highBandLowpass[1] };
    biquadSectionsRun (highBand, 4, env.data(), (std::int32_t) env.size());
    rectify (env);
    runSections (&c.highBandSmoother, 1, env);
    const double bpsH = c.rateHigh * 60.0 / c.bpm;
    const std::int32_t* pos = c.beatPosHigh.data;
    const std::int64_t last = pos[n - 1];
    // The last beat ends one nominal beat after its start, or at h when the signal stops sooner.
    const std::int64_t end = h < last + (std::int64_t) bpsH - 1 ? h : last + (std::int64_t) bpsH;
    const auto e8 = (std::int64_t) ((std::int64_t) (bpsH + 0.5) * 0.125 + 0.5);
    std::vector<double> peaks (8 * (std::size_t) n);
    for (std::int32_t i = 1; i <= n; ++i)
    {
        const std::int64_t s = pos[i - 1];
        const std::int64_t b = i < n ? pos[i] : end;
        if (b < s + 7 * e8 + 1)
            return false;
        for (int k = 0; k < 8; ++k)
        {
            // The first window has e8 + 1 samples and the next six have e8, each starting where
            // the one before ended. With e8 = 689 they start at s, s + 690, s + 1379 and so on;
            // the eighth runs to the end of the beat.
            const std::int64_t from = k == 0 ? s : s + k * e8 + 1;
            const std::int64_t to = k == 7 ? b : s + (k + 1) * e8 + 1;
            peaks[8 * ((std::size_t) i - 1) + (std::size_t) k] = windowMaximum (env, from, to);
        }
    }
    return writeRows (c.stageC.highEighthPeak, peaks, 8, c.beatsDone, n);
}

bool stageCHighOnsetCounts (SongStructureContext& c, const StageCBatch& batch)
{
    const std::int32_t n = batch.beats;
    const auto& x = c.bandSignalHigh;
    // Each follower moves by a fixed fraction of its distance to the input per sample. The
    // constants are inverse seconds: the fast one rises in about 0.5 ms and falls in 50 ms, the
    // slow one in 1 ms and 75 ms, so an attack puts the fast one ahead.
    const double fastDecay = 20.0 / c.rateHigh, fastAttack = 2000.0 / c.rateHigh;
    const double slowDecay = 13.333333333333334 / c.rateHigh, slowAttack = 1000.0 / c.rateHigh;
    // A beat has 60 * rateHigh / bpm samples, and 60 * 2 / 9 is 13.33. At 22050 Hz and 120 BPM the
    // gap is 2450 of 11025 samples.
    const double gap = c.rateHigh * 13.333333333333332 / c.bpm;
    // Fast and slow followers start at rest in every batch; a sample where the
    // fast one leads is an onset unless it follows the last kept onset within
    // two ninths of a beat.
    double fast = 0.0, slow = 0.0;
    // Starting from 0 also means that an onset within the first gap of the batch is not kept.
    std::int64_t last = 0;
    std::vector<std::int64_t> kept;
    for (std::int32_t i = 0; i < x.count; ++i)
    {
        const double v = std::abs (x.data[i]);
        fast += (fast > v ? fastDecay : fastAttack) * (v - fast);
        slow += (slow > v ? slowDecay : slowAttack) * (v - slow);
        const std::int64_t candidate = i + 1;
        // This tests a state and not an edge: while the fast follower stays ahead, a further onset
        // is kept each time the gap has passed.
        if (fast > slow && fast > kOnsetFloor && (double) (candidate - last) > gap)
        {
            kept.push_back (candidate);
            last = candidate;
        }
    }
    std::vector<std::uint8_t> counts ((std::size_t) n, 0);
    const std::int32_t* pos = c.beatPosHigh.data;
    for (const auto o : kept)
    {
        // The beat that holds the onset; onsets past the last beat's start
        // count for it.
        const auto* after = std::upper_bound (pos, pos + n, (std::int32_t) std::min<std::int64_t> (o, INT32_MAX));
        // upper_bound finds the first beat that starts after the onset, so the beat before it
        // holds the onset. With starts 100, 200 and 300, an onset at 200 gives beat 1; one before
        // 100 gives -1 and is dropped.
        const auto beat = after - pos - 1;
        if (beat >= 0)
            ++counts[(std::size_t) beat];
    }
    return writeRows (c.stageC.highOnsetCount, counts, 1, c.beatsDone, n);
}
