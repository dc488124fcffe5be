#include "Source/analysis/Phrase/BandLevels.h"
#include "Source/analysis/Phrase/BarOnsetPattern.h"
#include "Source/analysis/Phrase/PhraseFilters.h"
#include "Source/analysis/Phrase/PhraseHelpers.h"
#include "Source/analysis/Phrase/SongStructureStageA.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// An analysis array holding `values`.
struct Doubles : AnalysisDoubleArray
{
    Doubles (const std::vector<double>& values)
    {
        AnalysisDoubleArray::assign (*this, values.data(), (std::int32_t) values.size());
    }
};

std::vector<double> toVector (const AnalysisDoubleArray& a)
{
    return std::vector<double> (a.data, a.data + a.count);
}

// Gain of the decimation filter (before decimation) for a sine, measured
// over the second half of two seconds.
double decimationGain (double frequency)
{
    DecimationFilter filter;
    EXPECT_TRUE (designDecimationFilter (filter, 8, 2205.0, 44100.0));
    const auto tone = testkit::sine (frequency, 44100.0, 88200, 1.0);
    std::vector<double> y (tone.begin(), tone.end());
    for (auto& section : filter.sections)
        biquadSectionRun (section, y.data(), y.data(), (std::int32_t) y.size());
    double in = 0.0, out = 0.0;
    for (std::size_t i = y.size() / 2; i < y.size(); ++i)
    {
        in += (double) tone[i] * tone[i];
        out += y[i] * y[i];
    }
    return std::sqrt (out / in);
}
} // namespace

TEST (DecimationFilter, PassesTheBassAndCutsAboveTheNewNyquist)
{
    EXPECT_NEAR (decimationGain (100.0), 1.0, 1e-3);
    EXPECT_NEAR (20.0 * std::log10 (decimationGain (5000.0)), -59.0, 1.0);
}

TEST (DecimationFilter, RefusesFactorOneAndLeavesTheFilterAlone)
{
    DecimationFilter filter;
    filter.sections[0].b0 = 0.25;
    filter.factor = 3;
    EXPECT_FALSE (designDecimationFilter (filter, 1, 2205.0, 44100.0));
    EXPECT_FALSE (designDecimationFilter (filter, 8, 2205.0, 0.0));
    EXPECT_EQ (filter.sections[0].b0, 0.25);
    EXPECT_EQ (filter.factor, 3);
}

TEST (FftPlan, EightPointsSwapOneWithFourAndThreeWithSix)
{
    FftPlan plan;
    ASSERT_TRUE (initFftPlan (plan, 8));
    EXPECT_EQ (plan.size, 8);
    ASSERT_EQ (plan.swapCount, 2);
    EXPECT_EQ (plan.swapFrom, (std::vector<std::int32_t> { 1, 3 }));
    EXPECT_EQ (plan.swapTo, (std::vector<std::int32_t> { 4, 6 }));
    EXPECT_EQ (plan.sineTable.size(), 10u);
    EXPECT_NEAR (plan.sineTable[2], 1.0, 1e-15);
    EXPECT_EQ (plan.buffer, std::vector<double> (8, 0.0));

    for (std::int32_t n : { 4, 12, 0 })
    {
        EXPECT_FALSE (initFftPlan (plan, n)) << n;
        EXPECT_EQ (plan.size, 0) << n;
    }
}

TEST (PhraseFilters, RectifiedPairEqualsItsThreeStepsInTurn)
{
    // A high-pass whose output changes sign, then a smoother; two blocks, so
    // the states must carry. Zeros of both signs stay as rectify leaves them.
    BiquadSection highpass, smoother;
    designHighpassSection (highpass, kSecondOrderDamping, 150.0, 5512.5);
    designLowpass2 (smoother, 20.0, 5512.5);
    auto highpassAlone = highpass, smootherAlone = smoother;
    for (std::size_t length : { 700u, 1u, 3000u })
    {
        std::vector<double> signal (length);
        for (std::size_t i = 0; i < length; ++i)
            signal[i] = i % 97 == 0 ? (i % 2 == 0 ? 0.0 : -0.0) : std::sin (0.05 * (double) (i * i % 1009)) * 800.0;
        auto expected = signal;
        runSectionInPlace (highpassAlone, expected.data(), (std::int32_t) length);
        for (auto& v : expected)
            v = v < 0.0 ? -v : v;
        runSectionInPlace (smootherAlone, expected.data(), (std::int32_t) length);
        runRectifiedPairInPlace (highpass, smoother, signal.data(), (std::int32_t) length);
        ASSERT_EQ (std::memcmp (signal.data(), expected.data(), length * sizeof (double)), 0) << length;
        EXPECT_EQ (highpass.z1, highpassAlone.z1);
        EXPECT_EQ (highpass.z2, highpassAlone.z2);
        EXPECT_EQ (smoother.z1, smootherAlone.z1);
        EXPECT_EQ (smoother.z2, smootherAlone.z2);
    }
}

TEST (BandLevels, QuarterWindowsOfTheLastTwoBeatsEndAnEstimatedBeatOn)
{
    // A pass-through filter and ones: each window's energy is its length.
    SongStructureContext context;
    context.bassLowpass.b0 = 1.0;
    const auto signal = Doubles (std::vector<double> (400, 1.0));
    AnalysisIntArray beats;
    const std::int32_t positions[] = { 1, 101, 201, 301 };
    AnalysisIntArray::assign (beats, positions, 4);
    // 5512.5 Hz and 3307.5 BPM: a beat of 100 samples, quarters of 25.
    ASSERT_TRUE (bandQuarterBeatEnergy (context, signal, beats, 4, 3307.5, 5512.5));
    const auto q = toVector (context.quarterBeatEnergy);
    ASSERT_EQ (q.size(), 16u);
    EXPECT_EQ (q[7], 25.0);  // beat 2: 176 .. 200
    EXPECT_EQ (q[11], 24.0); // beat 3: 276 .. 299, not up to beat 4
    EXPECT_EQ (q[15], 24.0); // beat 4: 376 .. 399
    ASSERT_EQ (context.barBassEnergy.count, 1);
    EXPECT_EQ (context.barBassEnergy.data[0], 25.0 * 14 + 24.0 * 2);

    // At 6000 Hz the sums are four times the squares.
    ASSERT_TRUE (bandQuarterBeatEnergy (context, signal, beats, 1, 3600.0, 6000.0));
    EXPECT_EQ (context.quarterBeatEnergy.data[0], 100.0);
}

TEST (BandLevels, WindowsPastTheEndCountAsSilence)
{
    SongStructureContext context;
    context.bassLowpass.b0 = 1.0;
    context.attackFilter.b0 = 1.0;
    const auto signal = Doubles (std::vector<double> (120, 1.0));
    AnalysisIntArray beats;
    const std::int32_t positions[] = { 1, 101 };
    AnalysisIntArray::assign (beats, positions, 2);
    ASSERT_TRUE (bandQuarterBeatEnergy (context, signal, beats, 2, 3307.5, 5512.5));
    // Beat 2 covers 101 .. 199 of which 101 .. 120 exist.
    EXPECT_EQ (context.quarterBeatEnergy.data[4], 20.0);
    EXPECT_EQ (context.quarterBeatEnergy.data[5], 0.0);

    // A first beat less than one beat after the end: no beats, true; a
    // whole beat or more: false.
    AnalysisDoubleArray energies;
    EXPECT_TRUE (bandQuarterBeatEnergyOnGrid (context, signal, 25, energies, 3307.5, 5512.5));
    EXPECT_EQ (energies.count, 0);
    EXPECT_FALSE (bandQuarterBeatEnergyOnGrid (context, signal, 50, energies, 3307.5, 5512.5));
}

TEST (BandLevels, TwoHalvesLeaveTheFilterWhereTheWholeDoes)
{
    const auto tone = testkit::sine (80.0, 5512.5, 2000, 0.5);
    std::vector<double> all (tone.begin(), tone.end());
    SongStructureContext whole, halves;
    designLowpass2 (whole.bassLowpass, 100.0, 5512.5);
    designLowpass2 (halves.bassLowpass, 100.0, 5512.5);
    AnalysisIntArray none;
    ASSERT_TRUE (bandQuarterBeatEnergy (whole, Doubles (all), none, 0, 120.0, 5512.5));
    ASSERT_TRUE (bandQuarterBeatEnergy (halves, Doubles ({ all.begin(), all.begin() + 1000 }), none, 0, 120.0, 5512.5));
    ASSERT_TRUE (bandQuarterBeatEnergy (halves, Doubles ({ all.begin() + 1000, all.end() }), none, 0, 120.0, 5512.5));
    EXPECT_EQ (whole.bassLowpass.z1, halves.bassLowpass.z1);
    EXPECT_EQ (whole.bassLowpass.z2, halves.bassLowpass.z2);
    EXPECT_EQ (halves.quarterBeatEnergy.count, 0);
    EXPECT_EQ (halves.barBassEnergy.count, 0);
}

namespace
{
// Stage A's outcome on a context, as its fields hold it after the stage.
struct StageAOutcome
{
    std::int32_t downbeatMs = 0, downbeatBeat = 0, kickPatternFound = 0, firstAudibleBeat = 0;
    std::int32_t onsetCount = 0, firstOnsetIndex = 0;
    std::vector<std::int32_t> onsetPositions;
    std::vector<double> onsetStrengths;

    bool operator== (const StageAOutcome& o) const
    {
        // The strengths bit for bit: every step must do the same arithmetic.
        return downbeatMs == o.downbeatMs && downbeatBeat == o.downbeatBeat && kickPatternFound == o.kickPatternFound
               && firstAudibleBeat == o.firstAudibleBeat && onsetCount == o.onsetCount
               && firstOnsetIndex == o.firstOnsetIndex && onsetPositions == o.onsetPositions
               && onsetStrengths.size() == o.onsetStrengths.size()
               && std::memcmp (onsetStrengths.data(), o.onsetStrengths.data(),
                               onsetStrengths.size() * sizeof (double)) == 0;
    }
};

// A decimated track (5512.5 Hz) of drum clicks at `bpm` with a 60 Hz bass
// under each bar's first half, `seconds` long.
std::vector<double> stageATrack (double bpm, double seconds)
{
    constexpr double kRate = 5512.5;
    const auto length = (std::size_t) (seconds * kRate);
    const auto clicks = testkit::drumClickTrack (bpm, kRate, length, 300);
    const auto bass = testkit::sine (60.0, kRate, length, 0.4);
    const double bar = 4.0 * 60.0 / bpm * kRate;
    std::vector<double> track (length);
    for (std::size_t i = 0; i < length; ++i)
        track[i] = 32768.0 * 0.5 * (clicks[i] + (std::fmod ((double) i, bar) < 0.5 * bar ? bass[i] : 0.0f));
    return track;
}

StageAOutcome runStageA (SongStructureContext& context, const std::vector<double>& track, double bpm)
{
    context.rateMid = 5512.5;
    context.bpm = bpm;
    context.firstBeatMs = 54; // the first click, 300 samples in
    context.firstBeatInBar = 1;
    EXPECT_TRUE (songStructureStageA (context, Doubles (track)));
    StageAOutcome o;
    o.downbeatMs = context.downbeatMs;
    o.downbeatBeat = context.downbeatBeat;
    o.kickPatternFound = context.kickPatternFound;
    o.firstAudibleBeat = context.firstAudibleBeat;
    o.onsetCount = context.onsetCount;
    o.firstOnsetIndex = context.firstOnsetIndex;
    o.onsetPositions.assign (context.onsetPositions.data, context.onsetPositions.data + context.onsetPositions.count);
    o.onsetStrengths.assign (context.onsetStrengths.data, context.onsetStrengths.data + context.onsetStrengths.count);
    return o;
}

} // namespace

TEST (SongStructureStageA, ATrackAfterALongerOrShorterOneComesOutAsAlone)
{
    // The stage's steps keep their whole-signal work arrays in the context
    // from step to step: a track run after another, longer or shorter, at
    // another tempo or the same, must come out as it does on a fresh context.
    struct Case
    {
        double firstSeconds, firstBpm, secondSeconds, secondBpm;
    };
    const Case cases[] = {
        { 150.0, 128.0, 60.0, 124.0 }, // a longer track first
        { 20.0, 124.0, 90.0, 124.0 },  // a shorter one first, the same tempo
        { 60.0, 140.0, 60.0, 100.0 },  // the same length at another tempo
    };
    for (const auto& c : cases)
    {
        const auto second = stageATrack (c.secondBpm, c.secondSeconds);
        SongStructureContext alone;
        const auto expected = runStageA (alone, second, c.secondBpm);
        EXPECT_GT (expected.onsetCount, 0);

        SongStructureContext reused;
        runStageA (reused, stageATrack (c.firstBpm, c.firstSeconds), c.firstBpm);
        EXPECT_TRUE (runStageA (reused, second, c.secondBpm) == expected)
            << c.firstSeconds << " s first, then " << c.secondSeconds << " s";
    }
}

TEST (SongStructureStageA, StepsGiveTheSameWhateverTheirWorkArraysHeld)
{
    // Each step that works on a copy of the signal in the context's work
    // arrays, with the arrays holding a longer signal's leftovers or a
    // shorter one's (NaN, which a value read before it is written would
    // carry into the results, or a huge value, which a search would find) or
    // nothing: the same outputs bit for bit.
    constexpr double kRate = 5512.5, kBpm = 126.0;
    const auto track = stageATrack (kBpm, 40.0);
    const auto n = track.size();
    std::vector<std::int32_t> positions;
    for (double at = 300.0; at < (double) n; at += kRate * 60.0 / kBpm)
        positions.push_back ((std::int32_t) at + 1);
    AnalysisIntArray beats;
    AnalysisIntArray::assign (beats, positions.data(), (std::int32_t) positions.size());
    const auto beatCount = (std::int32_t) positions.size();

    struct Outputs
    {
        std::vector<std::uint8_t> pattern;
        std::vector<double> quarters, bars, levels, onGrid, bank;
    };
    auto bits = [] (const std::vector<double>& v) {
        std::vector<std::uint64_t> out (v.size());
        std::memcpy (out.data(), v.data(), v.size() * sizeof (double));
        return out;
    };
    // Before each step the arrays take `leftover` values of `junk` (none
    // for 0), as if an earlier step had left them.
    auto run = [&] (SongStructureContext& context, std::size_t leftover, double junk) {
        auto spoil = [&] {
            if (leftover == 0)
                return;
            context.signalWork.assign (leftover, junk);
            context.secondSignalWork.assign (leftover, junk);
        };
        songStructureStageAFilters (context, kRate);
        designLowpass2 (context.bassLowpass, 100.0, kRate);
        designLowpass2 (context.attackFilter, 300.0, kRate);
        designLowpass2 (context.beatLevelFilter, 150.0, kRate);
        designLowpass2 (context.beatLevelSmoother, 10.0, kRate);
        Outputs o;
        AnalysisByteArray pattern;
        spoil();
        EXPECT_TRUE (barOnsetPattern (context, Doubles (track), 54, pattern, kBpm, kRate));
        o.pattern.assign (pattern.data, pattern.data + pattern.count);
        const auto& bank = context.patternBank1;
        o.bank = { (double) bank.attackLead, bank.lastEnvelope, bank.runningBarMaximum };
        spoil();
        EXPECT_TRUE (bandQuarterBeatEnergy (context, Doubles (track), beats, beatCount, kBpm, kRate));
        o.quarters = toVector (context.quarterBeatEnergy);
        o.bars = toVector (context.barBassEnergy);
        AnalysisDoubleArray levels, energies;
        spoil();
        EXPECT_TRUE (bandRectifiedBeatLevel (context, Doubles (track), beats, beatCount, levels, kBpm, kRate));
        o.levels = toVector (levels);
        spoil();
        EXPECT_TRUE (bandQuarterBeatEnergyOnGrid (context, Doubles (track), 54, energies, kBpm, kRate));
        o.onGrid = toVector (energies);
        return o;
    };

    SongStructureContext alone;
    const auto expected = run (alone, 0, 0.0);
    EXPECT_GT (expected.pattern.size(), 16u);
    EXPECT_EQ (expected.quarters.size(), 4u * (std::size_t) beatCount);
    for (const std::size_t leftover : { 3 * n, n / 3 })
        for (const double junk : { std::nan (""), 1e300 })
        {
            SCOPED_TRACE (testing::Message() << leftover << " values of " << junk);
            SongStructureContext reused;
            const auto got = run (reused, leftover, junk);
            EXPECT_EQ (got.pattern, expected.pattern);
            EXPECT_EQ (bits (got.bank), bits (expected.bank));
            EXPECT_EQ (bits (got.quarters), bits (expected.quarters));
            EXPECT_EQ (bits (got.bars), bits (expected.bars));
            EXPECT_EQ (bits (got.levels), bits (expected.levels));
            EXPECT_EQ (bits (got.onGrid), bits (expected.onGrid));
        }
}

TEST (PhraseHelpers, LocalMaximaWithProminenceAndWidth)
{
    AnalysisDoubleArray values, widths, prominences;
    AnalysisIntArray positions;
    const double x[] = { 0, 2, 1, 3, 0 };
    ASSERT_TRUE (pickLocalMaxima (x, 5, values, positions, widths, prominences));
    EXPECT_EQ (std::vector<std::int32_t> (positions.data, positions.data + positions.count),
               (std::vector<std::int32_t> { 2, 4 }));
    EXPECT_EQ (toVector (values), (std::vector<double> { 2, 3 }));
    EXPECT_EQ (toVector (prominences), (std::vector<double> { 1, 3 }));
    EXPECT_EQ (toVector (widths), (std::vector<double> { 0.75, 1.25 }));

    const double plateau[] = { 1, 3, 3, 1 };
    ASSERT_TRUE (pickLocalMaxima (plateau, 4, values, positions, widths, prominences));
    ASSERT_EQ (positions.count, 1);
    EXPECT_EQ (positions.data[0], 2);

    const double flat[] = { 2, 2, 2 };
    ASSERT_TRUE (pickLocalMaxima (flat, 3, values, positions, widths, prominences));
    EXPECT_EQ (positions.count, 1);
    EXPECT_EQ (positions.data[0], 0);
    EXPECT_EQ (values.data[0], 0.0);
}

TEST (PhraseHelpers, HannWindowsHaveNoZeroEnds)
{
    const std::vector<std::vector<double>> expected { {}, { 1.0 }, { 0.75, 0.75 }, { 0.5, 1.0, 0.5 } };
    for (std::size_t n = 0; n < expected.size(); ++n)
    {
        AnalysisDoubleArray window;
        ASSERT_TRUE (makeHannWindow ((std::int32_t) n, window));
        const auto got = toVector (window);
        ASSERT_EQ (got.size(), n);
        for (std::size_t k = 0; k < n; ++k)
            EXPECT_NEAR (got[k], expected[n][k], 1e-15) << n;
    }
    AnalysisDoubleArray window;
    EXPECT_FALSE (makeHannWindow (-1, window));
}

TEST (PhraseHelpers, KickClassesCountGroupsAndIgnoreBarsPastTheEnd)
{
    // Bars of 16 steps; 10 bars of energy 1 so the loud-bar search starts
    // at bar 1 and takes it (none above the mean).
    auto bars = [] (std::initializer_list<int> steps, int count) {
        std::vector<std::uint8_t> bytes;
        for (int b = 0; b < count; ++b)
            for (int k = 1; k <= 16; ++k)
                bytes.push_back (std::find (steps.begin(), steps.end(), k) != steps.end() ? 1 : 0);
        return bytes;
    };
    struct Case
    {
        std::vector<std::uint8_t> onsets;
        double bpm;
        int fourOnFloor, b, c, d;
    };
    const Case cases[] = {
        { bars ({ 1, 5, 9, 13 }, 32), 128.0, 1, 0, 0, 0 }, // four groups of four on the floor
        { bars ({ 3, 7, 11, 15 }, 32), 128.0, 1, 0, 0, 0 }, // straight off-beats
        { bars ({ 1, 9, 11 }, 17), 128.0, 0, 0, 0, 1 },     // one group of family D
        { bars ({ 1, 7, 9 }, 17), 128.0, 0, 1, 0, 0 },
        { bars ({ 1, 7, 9 }, 17), 170.0, 0, 0, 0, 0 },      // family B only below 165 BPM
        { bars ({ 1, 9 }, 17), 128.0, 0, 0, 1, 0 },
        { bars ({ 1, 5, 9, 13 }, 7), 128.0, 0, 0, 0, 0 },   // fewer than 8 bars after the first
    };
    for (const auto& c : cases)
    {
        AnalysisByteArray onsets;
        AnalysisByteArray::assign (onsets, c.onsets.data(), (std::int32_t) c.onsets.size());
        const auto energy = Doubles (std::vector<double> (10, 1.0));
        std::int32_t f = -1, b = -1, cc = -1, d = -1;
        ASSERT_TRUE (classifyKickPattern (onsets, energy, f, b, cc, d, c.bpm));
        EXPECT_EQ ((std::vector<int> { f, b, cc, d }), (std::vector<int> { c.fourOnFloor, c.b, c.c, c.d }))
            << c.onsets.size() / 16 << " bars at " << c.bpm;
    }

    // 0.063 x steps reaches past the pattern for long inputs: 1000 bars with
    // the loud bar at 960 compare bars up to 1006, which match nothing.
    const auto longPattern = bars ({ 1, 5, 9, 13 }, 1000);
    std::vector<double> energy (1000, 0.0);
    energy[959] = 100.0;
    AnalysisByteArray onsets;
    AnalysisByteArray::assign (onsets, longPattern.data(), (std::int32_t) longPattern.size());
    std::int32_t f = -1, b = -1, c = -1, d = -1;
    ASSERT_TRUE (classifyKickPattern (onsets, Doubles (energy), f, b, c, d, 128.0));
    EXPECT_EQ (f, 1);

    AnalysisDoubleArray noEnergy;
    f = 7;
    EXPECT_FALSE (classifyKickPattern (onsets, noEnergy, f, b, c, d, 128.0));
    EXPECT_EQ (f, 7);
}

TEST (PhraseHelpers, SeriesSumsUseWindowsFrom128BeatsAndCountShortInputAsZero)
{
    const auto a = Doubles (std::vector<double> (4 * 128, 2.0));
    const auto b = Doubles (std::vector<double> (4 * 128, 0.5));
    AnalysisDoubleArray ratio, sums;
    double gain = 0, summaryRatio = 0, summarySum = 0;
    ASSERT_TRUE (compareSeriesSums (a, b, 128, gain, ratio, sums, summaryRatio, summarySum));
    EXPECT_EQ (gain, 2.0);
    EXPECT_EQ (ratio.count, 32);
    EXPECT_EQ (summaryRatio, 4.0);
    EXPECT_EQ (summarySum, 32.0);

    // 8 beats claimed, 5 quarter values held: the rest counts as 0.
    const auto shortA = Doubles ({ 1, 1, 1, 1, 1 });
    ASSERT_TRUE (compareSeriesSums (shortA, shortA, 8, gain, ratio, sums, summaryRatio, summarySum));
    EXPECT_EQ (toVector (sums), (std::vector<double> { 5.0, 0.0 }));
    EXPECT_EQ (toVector (ratio), (std::vector<double> { 1.0, 0.0 }));

    ASSERT_TRUE (compareSeriesSums (shortA, shortA, 3, gain, ratio, sums, summaryRatio, summarySum));
    EXPECT_EQ (toVector (ratio), (std::vector<double> { 0.0 }));
    EXPECT_EQ (summaryRatio, 0.0);
}

TEST (PhraseHelpers, BreaksBeforeABoundary)
{
    AnalysisDoubleArray empty;
    std::int32_t breakBeat = -1, lastBeat = -1;
    const std::int32_t shortSection[] = { 1, 16 };
    ASSERT_TRUE (findBreakBeforeBoundary (shortSection, 1, empty, empty, breakBeat, lastBeat));
    EXPECT_EQ (breakBeat, 0);
    EXPECT_EQ (lastBeat, 0);

    // The bar mean falls to 0.4 of the bar before at beat 25.
    std::vector<double> levels (40, 1.0);
    for (int j = 25; j <= 32; ++j)
        levels[(std::size_t) j - 1] = 0.4;
    const std::int32_t bounds[] = { 1, 33 };
    ASSERT_TRUE (findBreakBeforeBoundary (bounds, 1, Doubles (levels), Doubles (levels), breakBeat, lastBeat));
    EXPECT_EQ (breakBeat, 25);
    EXPECT_EQ (lastBeat, 32);

    // Level series shorter than the section: the missing beats count as 0
    // and nothing is read past the end.
    const Doubles shortLevels (std::vector<double> (20, 1.0));
    ASSERT_TRUE (findBreakBeforeBoundary (bounds, 1, shortLevels, shortLevels, breakBeat, lastBeat));
    EXPECT_EQ (breakBeat, 21);
}

TEST (PhraseHelpers, SteadySections)
{
    // Accents always on the first quarter and a level of 1: steady; the
    // same at a level of 0.2: never steady.
    std::vector<double> accents;
    for (int beat = 0; beat < 40; ++beat)
        accents.insert (accents.end(), { 1.0, 0.1, 0.1, 0.1 });
    const auto accentArray = Doubles (accents);
    AnalysisIntArray bounds;
    const std::int32_t b[] = { 1, 13, 26, 40 };
    AnalysisIntArray::assign (bounds, b, 4);
    for (double level : { 1.0, 0.2 })
    {
        std::int32_t steady = -1;
        ASSERT_TRUE (isSteadySection (bounds, 1, Doubles (std::vector<double> (40, level)), accentArray, steady));
        EXPECT_EQ (steady, level > 0.22 ? 1 : 0);
    }

    // Accents held for fewer beats than the section: what is missing is 0.
    std::int32_t steady = -1;
    ASSERT_TRUE (isSteadySection (bounds, 3, Doubles (std::vector<double> (40, 1.0)), Doubles ({ 1, 0, 0, 0 }), steady));

    const std::int32_t backwards[] = { 20, 10 };
    AnalysisIntArray::assign (bounds, backwards, 2);
    EXPECT_FALSE (isSteadySection (bounds, 1, Doubles ({ 1.0 }), accentArray, steady));
}

TEST (PhraseHelpers, EnergyRatioGuardsZerosInPlace)
{
    std::vector<double> a (8, 1.0), d (8, 1.0), marks (8, 0.0);
    std::vector<double> b { 1.0, 0.0, 2.0 }, c { 1.0, 1.0, 1.0 }, e { 1.0, 1.0, 1.0 };
    a[5] = 0.0;
    double score = 0.0;
    // beat 7: e = trunc(7 / 4 + 0.5) = 2; bars 1 and 2 (elements).
    ASSERT_TRUE (phraseEnergyRatio (7, a.data(), b.data(), c.data(), d.data(), e.data(), marks.data(), score, 1.0));
    EXPECT_EQ (a[5], 0.003);
    EXPECT_EQ (b[1], 0.003);
    // fold(2 / 0.003) + fold(1 / 0.003) + 1 + 1 + 1
    EXPECT_DOUBLE_EQ (score, 2.0 / 0.003 + 1.0 / 0.003 + 3.0);
    EXPECT_FALSE (phraseEnergyRatio (7, nullptr, b.data(), c.data(), d.data(), e.data(), marks.data(), score, 1.0));
}
