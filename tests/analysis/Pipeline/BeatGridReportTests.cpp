/*
 * Builds regular beat lists by arithmetic, sends them through reportBeatGrid and checks the tempo,
 * times and bar numbers that come back, without running the audio analysis. gridOf makes the input
 * and report fills the state and returns it with the recorder, so a test reads both the folded
 * tempo and the recorded grid. The last tests call buildBeatGrid and halveBeatGrid on hand-made
 * records.
 */
#include "BeatAnalysisHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr std::int32_t kReportRate = 44100;

// A regular grid of `count` beats at `bpm` from frame `first`, numbered
// from `firstNumber`.
std::vector<BeatInfoEntry> gridOf (double bpm, std::int32_t count, std::int32_t first = 0, std::int32_t firstNumber = 1)
{
    std::vector<BeatInfoEntry> beats;
    // The period stays a double and each position is cut to a whole frame on its own, so the error
    // does not add up: at 65 BPM it is 40707.69 frames, and beat 2 lies at 81415.
    const double period = 60.0 / bpm * kReportRate;
    for (std::int32_t i = 0; i < count; ++i)
    {
        BeatInfoEntry e;
        e.position = first + (std::int32_t) (i * period);
        e.intervalMs = (float) (60000.0 / bpm);
        e.code = (firstNumber - 1 + i) % 4 + 1;
        beats.push_back (e);
    }
    return beats;
}

struct Report
{
    analyzer::BeatGridReportState state;
    testkit::GridRecorder recorder;
};

Report report (float tempo, const std::vector<BeatInfoEntry>& beats, std::int32_t range, bool quick = false,
               std::int32_t length = 60 * kReportRate)
{
    Report r;
    r.state.wantBeatGrid = true;
    r.state.requestQuick = quick;
    r.state.tempoRangeIndex = range;
    r.state.analysisRate = kReportRate;
    r.state.trackLength = length;
    analyzer::AnalyzeRequestRecord request;
    analyzer::reportBeatGrid (tempo, &beats, r.state, &r.recorder, &request);
    return r;
}

TEST (BeatGridReport, SixtyFiveDoublesToOneHundredThirtyWithABeatBetweenEachPair)
{
    for (const std::int32_t firstNumber : { 1, 2, 3, 4 })
    {
        const auto beats = gridOf (65.0, 60, 44100, firstNumber);
        const auto r = report (65.0f, beats, 1);
        EXPECT_EQ (r.state.bpmTimes100, 13000u);
        const auto& grid = r.recorder.beats;
        ASSERT_GE (grid.size(), 120u);
        for (const auto& b : grid)
            EXPECT_EQ (b.bpmX100, 13000);
        // 1 s of lead-in fits two beats of the doubled grid before the first
        // analysed beat, but only one is added.
        EXPECT_EQ (grid[1].timeMs, 1000u);
        // Half of the 923.08 ms period is 461.54 ms, of which the grid keeps the whole 461.
        EXPECT_EQ (grid[2].timeMs, 1000u + 461u);
        // Doubling puts beat n of a bar at place 2n - 1 of the doubled count, wrapped at 4: 1 and
        // 3 become 1, 2 and 4 become 3.
        const int expectedFirst = firstNumber == 1 || firstNumber == 3 ? 1 : 3;
        EXPECT_EQ (grid[1].beatInBar, expectedFirst);
        EXPECT_EQ (grid[0].beatInBar, expectedFirst == 1 ? 4 : 2);
    }
}

TEST (BeatGridReport, FoldingTable)
{
    struct Case
    {
        float tempo;
        std::int32_t range;
        bool quick;
        std::uint32_t expected;
        std::int32_t rangeAfter;
    };
    // The factors are powers of two: 200 in range 0 is halved twice to 50, and 95 in range 2 is
    // doubled to 190. Quick mode leaves the tempo alone, and range 5 is replaced by 1, in the
    // state as well.
    for (const auto& c : { Case { 200.0f, 0, false, 5000, 0 }, Case { 190.0f, 1, false, 9500, 1 },
                           Case { 95.0f, 2, false, 19000, 2 }, Case { 60.0f, 1, true, 6000, 1 },
                           Case { 200.0f, 0, true, 20000, 0 }, Case { 200.0f, 5, false, 10000, 1 },
                           Case { 120.0f, 1, false, 12000, 1 } })
    {
        const auto beats = gridOf (c.tempo, 40, 1000);
        const auto r = report (c.tempo, beats, c.range, c.quick);
        EXPECT_EQ (r.state.bpmTimes100, c.expected) << c.tempo << " range " << c.range;
        EXPECT_EQ (r.state.tempoRangeIndex, c.rangeAfter);
        ASSERT_FALSE (r.recorder.beats.empty());
        EXPECT_EQ (r.recorder.beats.back().bpmX100, c.expected);
    }
}

TEST (BeatGridReport, HalvingKeepsTheFirstBeat)
{
    const auto beats = gridOf (190.0, 100, 300);
    const auto r = report (190.0f, beats, 1);
    EXPECT_EQ (r.state.bpmTimes100, 9500u);
    const auto firstMs = (std::uint32_t) ((std::int64_t) 300 * 1000 / kReportRate);
    EXPECT_EQ (r.recorder.beats.front().timeMs, firstMs);
}

TEST (BeatGridReport, NoBeatsReportsAnEmptyGridOrNothing)
{
    const std::vector<BeatInfoEntry> none;
    auto r = report (0.0f, none, 1);
    EXPECT_EQ (r.recorder.gridReports, 1);
    EXPECT_TRUE (r.recorder.beats.empty());
    EXPECT_EQ (r.state.firstBeatMs, -1);

    analyzer::BeatGridReportState tempoOnly;
    tempoOnly.wantTempoOnly = true;
    testkit::GridRecorder recorder;
    // The tempo-only request takes a null analyzer and a null request record and ends in the
    // reserved report instead of a grid.
    analyzer::reportBeatGrid (nullptr, tempoOnly, &recorder, nullptr);
    EXPECT_EQ (recorder.reservedReports, 1);
    EXPECT_EQ (recorder.gridReports, 0);
    EXPECT_EQ (tempoOnly.bpmTimes100, 0u);
}

TEST (BeatGridReport, FirstBeatAndBarPositionForTheSongStructure)
{
    // Seven beats leave them alone; eight set them; a first beat numbered 2
    // gives bar position 4.
    auto r7 = report (120.0f, gridOf (120.0, 7, 4410, 2), 1);
    EXPECT_EQ (r7.state.firstBeatMs, -1);
    EXPECT_EQ (r7.state.barPosition, -1);
    auto r8 = report (120.0f, gridOf (120.0, 8, 4410, 2), 1);
    EXPECT_EQ (r8.state.firstBeatMs, 100);
    EXPECT_EQ (r8.state.barPosition, 4);
}

TEST (BeatGridReport, NonPositiveTempoAndZeroPeriodGiveZeroBpm)
{
    EXPECT_EQ (analyzer::bpmTimes100For (-5.0f), 0u);
    EXPECT_EQ (analyzer::bpmTimes100For (0.0f), 0u);
    // 12799.5 has to round up; cutting it would give 12799.
    EXPECT_EQ (analyzer::bpmTimes100For (127.995f), 12800u);
    EXPECT_EQ (analyzer::tempoOfPeriod (0.0f), 0);
    EXPECT_EQ (analyzer::tempoOfPeriod (-1.0f), 0);
    EXPECT_EQ (analyzer::tempoOfPeriod (500.0f), 12000);

    auto beats = gridOf (120.0, 10);
    // The zero interval has to give this beat a tempo of 0. The grid starts at frame 0, where no
    // earlier beat fits, so index 3 in the report is still the same beat.
    beats[3].intervalMs = 0.0f;
    const auto r = report (-1.0f, beats, 1);
    EXPECT_EQ (r.state.bpmTimes100, 0u);
    EXPECT_EQ (r.recorder.beats[3].bpmX100, 0);
}

TEST (BeatGridReport, MicrosecondTimesOfLongTracksDoNotOverflow)
{
    // 3 hours at 44.1 kHz: position x 1,000,000 is far beyond 32 bits.
    std::vector<BeatInfoEntry> beats;
    for (int i = 0; i < 8; ++i)
    {
        BeatInfoEntry e;
        // 10800 s at 44100 Hz is frame 476280000, which still fits 32 bits; only the product with
        // 1,000,000 does not.
        e.position = 476280000 + i * 22050;
        e.intervalMs = 500.0f;
        e.code = i % 4 + 1;
        beats.push_back (e);
    }
    const auto r = report (120.0f, beats, 1, false, 476280000 + 10 * 22050);
    ASSERT_FALSE (r.recorder.beats.empty());
    EXPECT_EQ (r.recorder.beats[0].timeMs, 10800000u);
    EXPECT_EQ (r.recorder.beats[1].timeMs, 10800500u);
    EXPECT_EQ (r.state.firstBeatMs, 10800000);
}

TEST (BuildBeatGrid, OneRecordIsRenumberedAndGetsNoNeighbours)
{
    std::vector<analyzer::BeatRecord> one (1);
    one[0].timeMs = 5000;
    one[0].tempo = 12000;
    // A single record gives no interval, so neighbours cannot be placed although 60 s leave ample
    // room.
    analyzer::buildBeatGrid (one, 3, 60000000);
    ASSERT_EQ (one.size(), 1u);
    EXPECT_EQ (one[0].beatInBar, 3);

    // Halving a grid of two beats leaves one record.
    std::vector<analyzer::BeatRecord> two (2);
    two[0].timeMs = 5000;
    two[1].timeMs = 5500;
    two[0].beatInBar = 1;
    analyzer::halveBeatGrid (two, 60000000);
    EXPECT_EQ (two.size(), 1u);
}

TEST (BuildBeatGrid, AddsABeatAtEachEndWhereAWholeIntervalFits)
{
    std::vector<analyzer::BeatRecord> records (3);
    for (int i = 0; i < 3; ++i)
    {
        records[(std::size_t) i].timeMs = 600 + i * 500;
        records[(std::size_t) i].extraUs = 250;
    }
    // With the extra 250 us the beats lie at 600250, 1100250 and 1600250 us, so the 500000 us
    // interval puts the new ones at 100250 and 2100250. Numbering from 1 makes the bar numbers 4,
    // 1, 2, 3, 4.
    analyzer::buildBeatGrid (records, 1, 2600250);
    ASSERT_EQ (records.size(), 5u);
    EXPECT_EQ (records.front().timeMs, 100);
    EXPECT_EQ (records.front().beatInBar, 4);
    EXPECT_EQ (records.back().timeMs, 2100);
    EXPECT_EQ (records.back().beatInBar, 4);

    analyzer::buildBeatGrid (records, 1, 2600249);
    EXPECT_EQ (records.size(), 5u); // 100 ms start has no room for 500 ms; end short by 1 us
}
} // namespace
