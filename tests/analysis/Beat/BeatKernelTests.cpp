/*
 * Pins the numeric behaviour of the beat analysis, from peak timing and filters through candidate
 * clean-up to the finished beat grid. Small cases carry positions and tempos worked out by hand,
 * mostly at 44100 Hz, where 500 ms are 22050 samples. Faster routines are run beside a plain
 * reference, either a slow loop written in the test or the same filter run on its own, and must
 * give identical bits or values. Filters and sensors carry state between calls, so those tests
 * depend on the order and splitting of the calls. The last tests cover grid scoring and the
 * analyser's setup rules.
 */
#include "Source/Common/Tools/LogSink.h"
#include "Source/analysis/Beat/Analyzer.h"
#include "Source/analysis/Beat/BeatInfoAnalyzer.h"
#include "Source/analysis/Beat/BeatInfoAnalyzerContext.h"
#include "Source/analysis/Beat/BeatSensor.h"
#include "Source/analysis/Beat/IirPassFilter.h"
#include "Source/analysis/Beat/UnitBeatAdjust.h"
#include "Source/analysis/Beat/UnitEnvelopeMaker.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Builds a beat from just the fields these tests vary; the others keep the entry's defaults. The
// default interval of 500 ms is 120 BPM.
BeatInfoEntry beatAt (std::int32_t position, std::int32_t band = 0, float intervalMs = 500.0f)
{
    BeatInfoEntry e;
    e.position = position;
    e.band = band;
    e.intervalMs = intervalMs;
    return e;
}

std::vector<std::int32_t> positionsOf (const std::vector<BeatInfoEntry>& list)
{
    std::vector<std::int32_t> out;
    for (const auto& e : list)
        out.push_back (e.position);
    return out;
}

TEST (BandPeakDetector, TimesFollowTheRate)
{
    struct Case
    {
        std::int32_t rate;
        std::uint64_t hold, holdOff, segment;
    };
    // The counts are times multiplied by the rate: 0.29 s gives 12789 samples at 44100 Hz and
    // 13920 at 48000, and 1.7 s gives 74970 and 81600. The segment is one sample short of 1.3 s at
    // both rates, 57329 instead of 57330, so rounding it up would fail here.
    for (const auto& c : { Case { 44100, 12789, 74970, 57329 }, Case { 48000, 13920, 81600, 62399 } })
    {
        peakss::BandPeakDetector d;
        d.configure (c.rate);
        EXPECT_EQ (d.hold, c.hold) << c.rate;
        EXPECT_EQ (d.holdOff, c.holdOff) << c.rate;
        EXPECT_EQ (d.firstSegment, c.segment) << c.rate;
        // Right after configuring, the next segment boundary equals the first one.
        EXPECT_EQ (d.nextSegment, c.segment) << c.rate;
        EXPECT_FLOAT_EQ (d.threshold, 0.001f);
    }
}

TEST (BeatSensor, SixHundredMillisecondsIsReadAsOneAndAHalfThenOneAndAQuarterThenThreeQuartersThenOneBeat)
{
    peakss::BeatSensor sensor;
    peakss::BeatListSignal sink;
    std::vector<BeatInfoEntry> list;
    sink.attach (&list);
    sensor.setup (44100, 44100 * 10, &sink);
    auto& history = sensor.history (0);
    sensor.analyseInterval (history, 44100);             // the first peak records no interval
    EXPECT_TRUE (sensor.lastTriedRows().empty());
    EXPECT_FLOAT_EQ (history.back (0).intervalMs, 0.0f);
    // 26460 samples are 600 ms at 44.1 samples per millisecond.
    sensor.analyseInterval (history, 44100 + 26460);     // 600 ms later
    // The rows are the readings in the test's name, in that order. Taken as 1.5 beats, 600 ms
    // means 400 ms a beat; as 1.25 beats 480 ms; as 0.75 beats 800 ms; and as one beat 600 ms. Row
    // 2 is not tried.
    EXPECT_EQ (sensor.lastTriedRows(), (std::vector<std::int32_t> { 0, 1, 3, 4 }));
    EXPECT_FALSE (history.found); // one interval gives no support yet
}

TEST (BeatSensor, SteadyPeaksGiveTheirPeriodWithSupport)
{
    peakss::BeatSensor sensor;
    peakss::BeatListSignal sink;
    std::vector<BeatInfoEntry> list;
    sink.attach (&list);
    sensor.setup (44100, 44100 * 60, &sink);
    auto& history = sensor.history (2);
    // Twelve peaks give eleven intervals, because the first peak has no predecessor to measure
    // from.
    for (int k = 1; k <= 12; ++k)
        sensor.analyseInterval (history, (std::uint64_t) k * 22050); // 500 ms apart
    EXPECT_TRUE (history.found);
    EXPECT_NEAR (history.period, 500.0f, 0.01f);
    EXPECT_GE (history.support, 3);
}

TEST (BeatInfoAnalyzer, GridToleranceIsAnEighthOfABeatAtLeastFiftyMilliseconds)
{
    // 500 ms are 22050 samples, and an eighth of that is 2756.25, cut to 2756.
    EXPECT_EQ (BeatInfoAnalyzer::gridTolerance (500.0 * 44.1, 44100), 2756);
    // At 180 BPM a beat is 14700 samples, whose eighth is about 1837. That is below 50 ms, or 2205
    // samples, so the lower limit applies.
    EXPECT_EQ (BeatInfoAnalyzer::gridTolerance (60000.0 / 180.0 * 44.1, 44100), 2205);
}

TEST (BeatInfoAnalyzer, FindNearestBeatKeepsTheEarlierOnEqualDistance)
{
    const std::vector<BeatInfoEntry> list { beatAt (1000), beatAt (1200) };
    std::int32_t index = 99;
    // Position 1100 lies exactly 100 from both beats. The tolerance is inclusive, so both qualify,
    // and the earlier one wins.
    EXPECT_EQ (BeatInfoAnalyzer::findNearestBeat (list, 1100, 100, index), 1000);
    EXPECT_EQ (index, 0);
    // With a tolerance of 50 neither beat is near enough, and the index is overwritten with -1 as
    // well, unlike the case of an empty list below.
    EXPECT_EQ (BeatInfoAnalyzer::findNearestBeat (list, 1100, 50, index), -1);
    EXPECT_EQ (index, -1);
    EXPECT_EQ (BeatInfoAnalyzer::findNearestBeat (list, 1190, 50, index), 1200);
    EXPECT_EQ (index, 1);
    index = 7;
    EXPECT_EQ (BeatInfoAnalyzer::findNearestBeat ({}, 1100, 100, index), -1);
    EXPECT_EQ (index, 7); // an empty list leaves the index alone
}

TEST (BeatInfoAnalyzer, GapRepairFillsAMissingBeat)
{
    // The step of 1000 between 500 and 1500 is twice its neighbours, so one beat is inserted
    // halfway.
    std::vector<BeatInfoEntry> beats { beatAt (0), beatAt (500), beatAt (1500), beatAt (2000) };
    BeatInfoAnalyzer::repairGaps (beats);
    EXPECT_EQ (positionsOf (beats), (std::vector<std::int32_t> { 0, 500, 1000, 1500, 2000 }));
}

TEST (BeatInfoAnalyzer, GapRepairMergesADoubledBeat)
{
    // The beats at 1000 and 1050 are far closer than the usual 500. The check does not fix which
    // of them survives or where it ends up, only that no step shorter than 400 remains.
    std::vector<BeatInfoEntry> beats { beatAt (0), beatAt (500), beatAt (1000), beatAt (1050), beatAt (1500), beatAt (2000) };
    BeatInfoAnalyzer::repairGaps (beats);
    for (std::size_t i = 1; i < beats.size(); ++i)
        EXPECT_GE (beats[i].position - beats[i - 1].position, 400) << i;
}

TEST (BeatInfoAnalyzer, RegularGridRunsThroughTheBandedBeatsFromTheStart)
{
    std::vector<BeatInfoEntry> beats;
    // Only the first and last beats have a band. They lie 100000 samples and 100 beats apart,
    // which gives a spacing of exactly 1000.
    for (int i = 0; i <= 100; ++i)
        beats.push_back (beatAt (10000 + i * 1000, i == 0 || i == 100 ? 2 : -1));
    // The interval argument is 0 here, so the spacing has to come from the two banded beats. The
    // grid is then extended both ways, back to 0 and on to the end at 200000.
    const auto grid = BeatInfoAnalyzer::regularGrid (beats, 0, 100, 200000, 0.0, 44.1);
    ASSERT_FALSE (grid.empty());
    EXPECT_EQ (grid.front().position, 0);
    EXPECT_EQ (grid[1].position, 1000);
    EXPECT_EQ (grid.back().position, 200000);
    // With a grid starting at 0 and a step of 1000, index 10 is the first banded beat at 10000 and
    // index 110 the last one at 110000. Both keep their band.
    EXPECT_EQ (grid[10].anchored, 1);
    EXPECT_EQ (grid[10].band, 2);
    EXPECT_EQ (grid[110].band, 2);
    EXPECT_FLOAT_EQ (grid.front().intervalMs, (float) (1000.0 / 44.1));
}

TEST (BeatInfoAnalyzer, RegularGridWithOneBandedBeatUsesTheSectionInterval)
{
    // First and last banded beat are the same beat (or missing): the
    // section's own period runs through it; no division by zero.
    const std::vector<BeatInfoEntry> beats { beatAt (22050, 1) };
    const auto grid = BeatInfoAnalyzer::regularGrid (beats, 0, 0, 441000, 22050.0, 44.1);
    // 441000 divided by 22050 is 20 steps, and since both ends are included that makes 21 beats.
    ASSERT_EQ (grid.size(), 21u);
    EXPECT_EQ (grid.front().position, 0);
    EXPECT_EQ (grid[1].position, 22050);
    EXPECT_EQ (grid.back().position, 441000);
    for (const auto& beat : grid)
        EXPECT_TRUE (std::isfinite (beat.intervalMs));
    // Without a second banded beat and without an interval there is no spacing to work with, so
    // the result is an empty grid.
    EXPECT_TRUE (BeatInfoAnalyzer::regularGrid (beats, 0, 0, 441000, 0.0, 44.1).empty());
}

TEST (BeatInfoAnalyzer, HistogramBinsRoundToWholeAndTenthBpm)
{
    // The interval stands for 127.96 BPM. Rounding gives 128 whole beats and 1280 tenths, where
    // truncation would give 127 and 1279.
    const float interval = 60000.0f / 127.96f;
    EXPECT_EQ (BeatInfoAnalyzer::coarseBin (interval), 128);
    EXPECT_EQ (BeatInfoAnalyzer::fineBin (interval), 1280);
    // An interval of zero has no tempo and gets -1, so callers must check the bin before using it
    // as an index.
    EXPECT_EQ (BeatInfoAnalyzer::coarseBin (0.0f), -1);
}

TEST (BeatInfoAnalyzer, TempoMatchAcceptsHalfAndDoubleTempo)
{
    EXPECT_TRUE (BeatInfoAnalyzer::tempoMatches (500.0, 500.0));
    EXPECT_TRUE (BeatInfoAnalyzer::tempoMatches (250.0, 500.0));
    EXPECT_TRUE (BeatInfoAnalyzer::tempoMatches (1000.0, 500.0));
    EXPECT_TRUE (BeatInfoAnalyzer::tempoMatches (519.0, 500.0));
    EXPECT_FALSE (BeatInfoAnalyzer::tempoMatches (520.0, 500.0)); // the 20 ms bound is exclusive
    // 666.7 ms is a 4:3 ratio to 500 ms. It is far from the interval itself, its half and its
    // double, so it is rejected.
    EXPECT_FALSE (BeatInfoAnalyzer::tempoMatches (666.7, 500.0));
}

TEST (BeatInfoAnalyzer, SingleTempoKeepsHalfAndDoubleTempoCandidates)
{
    vqxfrm::LogSink::setEnabled (false);
    BeatInfoAnalyzer cleaner;
    cleaner.sampleRate = 44100;
    BeatInfoAnalyzer::Input input;
    // Positions are a steady 500 ms apart, but 8 of the 40 entries claim 1000 ms and 4 claim 250
    // ms. The result must still be 120 BPM with evenly spaced beats.
    for (int i = 0; i < 40; ++i)
        input.candidates.push_back (beatAt (i * 22050, 2, i % 5 == 0 ? 1000.0f : i % 7 == 0 ? 250.0f : 500.0f));
    std::vector<BeatInfoEntry> output;
    const float tempo = cleaner.analyze (input, output, 40 * 22050, 16, 12, 0);
    // Logging is switched back on before the checks, so an ASSERT that leaves the test early
    // cannot leave it off for later tests.
    vqxfrm::LogSink::setEnabled (true);
    EXPECT_NEAR (tempo, 120.0f, 0.01f);
    ASSERT_FALSE (output.empty());
    for (std::size_t i = 1; i < output.size(); ++i)
        EXPECT_NEAR (output[i].position - output[i - 1].position, 22050, 1);
}

// Candidates as the beat sensor's reports leave them: reports of a few
// peaks each (code = report << 8 | peaks), intervals near `intervalMs` and
// its half and double with some that match none, positions ascending with
// pairs closer than an eighth of a beat.
std::vector<BeatInfoEntry> sensedCandidates (std::uint32_t seed, std::size_t count, float intervalMs)
{
    // The generator is seeded by the caller, so a failing case can be repeated from the seed shown
    // in its trace.
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::vector<BeatInfoEntry> list;
    std::int32_t position = 0, report = 1, peaks = 3;
    for (std::size_t i = 0; i < count; ++i)
    {
        // A new report starts with a chance of 15 percent. Its number grows by one or two, so some
        // numbers never occur, and all entries of one report share the same peak count.
        if (unit (random) < 0.15f)
        {
            report += 1 + (std::int32_t) (unit (random) * 2.0f);
            peaks = 1 + (std::int32_t) (unit (random) * 9.0f);
        }
        const float pick = unit (random);
        // About 60 percent keep the interval, 15 percent halve it, 15 percent double it, and the
        // remaining tenth gets a factor of 1.37, which should match none of these.
        const float scale = pick < 0.6f ? 1.0f : pick < 0.75f ? 0.5f : pick < 0.9f ? 2.0f : 1.37f;
        BeatInfoEntry e;
        e.position = position;
        e.intervalMs = intervalMs * scale * (0.97f + 0.06f * unit (random));
        e.spanBeats = 0.25f * (float) (1 + (std::int32_t) (unit (random) * 8.0f));
        // The peak count stays below 256, so it fits the low byte and the report number can be
        // read back with a shift by 8.
        e.code = report << 8 | peaks;
        e.band = (std::int32_t) (unit (random) * 6.0f);
        list.push_back (e);
        const float step = unit (random);
        // Three steps in ten are under 2000 samples, while the others are at least 11000. For
        // comparison, an eighth of a 500 ms beat is 2756 samples. A short step can also be 0, so
        // equal positions are possible.
        position += step < 0.3f ? (std::int32_t) (unit (random) * 2000.0f) : 5000 + (std::int32_t) (step * 20000.0f);
    }
    return list;
}

void expectSameCandidates (const std::vector<BeatInfoEntry>& got, const std::vector<BeatInfoEntry>& expected)
{
    // An ASSERT in a helper returns only from the helper, which is enough here to keep the loop
    // from reading past the shorter list.
    ASSERT_EQ (got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (got[i].position, expected[i].position);
        EXPECT_EQ (got[i].code, expected[i].code);
        EXPECT_EQ (got[i].band, expected[i].band);
        // Comparing the bytes demands the very same float; even a difference in the last bit or in
        // the sign of zero fails.
        EXPECT_EQ (std::memcmp (&got[i].intervalMs, &expected[i].intervalMs, sizeof (float)), 0);
        EXPECT_EQ (std::memcmp (&got[i].spanBeats, &expected[i].spanBeats, sizeof (float)), 0);
    }
}

TEST (BeatInfoAnalyzer, CandidateFiltersInOneWalkKeepWhatEraseOneByOneKept)
{
    struct Case
    {
        std::uint32_t seed;
        std::size_t count;
        float intervalMs;
        std::size_t sections;
    };
    // The sizes include an empty list, a single entry and a pair, and one case has no sections at
    // all.
    for (const Case& t : { Case { 1, 0, 500.0f, 1 }, Case { 2, 1, 500.0f, 1 }, Case { 3, 2, 468.75f, 0 },
                           Case { 4, 300, 468.75f, 1 }, Case { 5, 3000, 500.0f, 3 }, Case { 6, 5000, 428.57f, 7 },
                           Case { 7, 2000, 352.94f, 2 } })
    {
        SCOPED_TRACE (t.seed);
        const auto candidates = sensedCandidates (t.seed, t.count, t.intervalMs);
        const std::int32_t trackLength = candidates.empty() ? 1000 : candidates.back().position + 1000;

        // The tempo filter as erase after erase.
        auto expected = candidates;
        {
            // For the first candidate there is no previous interval, so the flag keeps this 0 from
            // being compared.
            float previous = 0.0f;
            bool first = true;
            for (std::size_t i = 0; i < expected.size();)
            {
                const float interval = expected[i].intervalMs;
                const bool keep = BeatInfoAnalyzer::tempoMatches (interval, t.intervalMs)
                               || (! first && BeatInfoAnalyzer::tempoMatches (interval, previous));
                first = false;
                // This is updated even when the entry is erased. Each candidate is compared with
                // its predecessor in the original list, not with the last one kept, and a single
                // walk has to remember the same value.
                previous = interval;
                if (keep)
                    ++i;
                else
                    expected.erase (expected.begin() + (std::ptrdiff_t) i);
            }
        }
        auto got = candidates;
        beatinfo::keepTempoMatches (got, t.intervalMs);
        expectSameCandidates (got, expected);
        if (t.count > 10)
        {
            EXPECT_LT (got.size(), t.count); // some went
        }

        // Sections of different beats over the first three quarters of the
        // track, so that the last candidates lie past every section's end
        // only when the sections stop short of the track.
        std::vector<BeatInfoEntry> sections;
        for (std::size_t k = 0; k < t.sections; ++k)
        {
            BeatInfoEntry section;
            section.position = (std::int32_t) ((std::int64_t) trackLength * 3 / 4 * (std::int64_t) k
                                               / (std::int64_t) t.sections);
            section.intervalMs = t.intervalMs * (1.0f + 0.1f * (float) k);
            sections.push_back (section);
        }
        // One or two sections reach to the end of the track. With three or more they stop at three
        // quarters, so the candidates behind that point must stay untouched.
        const std::int32_t sectionsEnd = t.sections > 2 ? trackLength * 3 / 4 : trackLength;

        // The near-duplicate filter as erase after erase.
        const auto filtered = expected;
        // Peak counts indexed by report number, taken before any near duplicate is erased, so that
        // later erasing cannot change a lookup. Zero marks a report not met yet, which works
        // because generated counts start at 1.
        std::vector<std::int32_t> peakCounts;
        for (const auto& e : filtered)
        {
            const auto report = (std::size_t) (e.code >> 8);
            if (report >= peakCounts.size())
                peakCounts.resize (report + 1, 0);
            if (peakCounts[report] == 0)
                peakCounts[report] = e.code & 0xff;
        }
        auto peakCount = [&peakCounts] (const BeatInfoEntry& e) { return peakCounts[(std::size_t) (e.code >> 8)]; };
        std::size_t idx = 1;
        for (std::size_t k = 0; k < sections.size(); ++k)
        {
            const std::int64_t end = k + 1 < sections.size() ? sections[k + 1].position : sectionsEnd;
            // An eighth of the section's beat in samples: 500 ms times 44100 times 0.000125 is
            // 2756.25, cut to 2756.
            const auto h = (std::int64_t) (sections[k].intervalMs * 44100.0 * 0.000125);
            while (idx < expected.size() && expected[idx].position < end)
            {
                // The index runs on across sections, so the first candidate of a section is still
                // compared with the last one kept before it, using the new section's distance.
                if ((std::int64_t) expected[idx].position - expected[idx - 1].position < h)
                {
                    // The entry whose report has more peaks survives, and on a tie the earlier one
                    // does. The index stays put after either erase, so the survivor is next
                    // compared with the candidate that follows.
                    if (peakCount (expected[idx - 1]) < peakCount (expected[idx]))
                        expected.erase (expected.begin() + (std::ptrdiff_t) idx - 1);
                    else
                        expected.erase (expected.begin() + (std::ptrdiff_t) idx);
                }
                else
                {
                    ++idx;
                }
            }
        }
        got = filtered;
        beatinfo::dropNearDuplicates (got, sections, sectionsEnd, 44100);
        expectSameCandidates (got, expected);
        if (t.count > 10 && ! sections.empty())
        {
            EXPECT_LT (got.size(), filtered.size()); // some went here too
        }
    }
}

TEST (BeatInfoAnalyzer, ProgressLinesGoOnlyToItsLogFile)
{
    std::vector<std::string> lines;
    // The handler collects whatever reaches the shared sink. It refers to the local vector, so it
    // is taken out again before the test ends.
    vqxfrm::LogSink::setHandler ([&lines] (std::string_view line) { lines.emplace_back (line); });
    for (const bool withFile : { false, true })
    {
        SCOPED_TRACE (withFile);
        std::FILE* file = withFile ? std::tmpfile() : nullptr;
        BeatInfoAnalyzer cleaner;
        cleaner.logFile = file;
        BeatInfoAnalyzer::Input input;
        std::vector<BeatInfoEntry> output { beatAt (5) };
        // With no candidates the analysis stops early and returns tempo 0. The beat placed in the
        // output beforehand shows that the list is not cleared.
        EXPECT_EQ (cleaner.analyze (input, output, 1000, 0, 0, 0), 0.0f);
        EXPECT_EQ (output.size(), 1u); // an early stop leaves the output as it was
        if (file != nullptr)
        {
            // The stream was just written to, and C requires a reposition before reading from it.
            // The file is opened in binary mode, so the carriage return in the expected line is
            // kept.
            std::rewind (file);
            char text[256] = {};
            ASSERT_NE (std::fgets (text, sizeof (text), file), nullptr);
            EXPECT_EQ (std::string (text), "BeatInfoAnalyzer::analyze() 拍情報の解析開始\r\n");
            std::fclose (file);
        }
    }
    vqxfrm::LogSink::setHandler ({});
    EXPECT_TRUE (lines.empty());
}

TEST (AnalysisFilters, CascadeWithoutSectionsCopiesAndOneSampleBlockStepsOnce)
{
    // A cascade with no sections must pass samples through instead of leaving the output at its
    // zeros.
    balib::IirPassFilter empty;
    const float in[3] = { 1.0f, -2.0f, 3.0f };
    float out[3] = {};
    empty.process (in, out, 3);
    EXPECT_EQ (out[0], 1.0f);
    EXPECT_EQ (out[2], 3.0f);

    balib::LowPathFilter2D a, b;
    a.designLowPass (balib::kTwoPi150Hz, 44100, balib::kButterworthAlpha);
    b.designLowPass (balib::kTwoPi150Hz, 44100, balib::kButterworthAlpha);
    const double x[4] = { 0.5, -0.25, 1.0, 0.75 };
    double y[4];
    // One filter gets blocks of a single sample and the other is stepped directly. Outputs and the
    // older state values must be exactly equal, so a block of one may not skip or repeat a state
    // update.
    for (int i = 0; i < 4; ++i)
        b.runDouble (x + i, y + i, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (a.step (x[i]), y[i]);
    EXPECT_EQ (a.x2, b.x2);
    EXPECT_EQ (a.y2, b.y2);
}

TEST (AnalysisFilters, PairInOnePassEqualsTheTwoSectionsOneAfterTheOther)
{
    balib::LowPathFilter2D a, b, pairA, pairB;
    a.designLowPass (balib::kTwoPi150Hz, 44100, balib::kButterworthAlpha);
    b.designHighPass (balib::kTwoPi640Hz, 44100, balib::kButterworthAlpha);
    // The copies are made before any sample is processed, so both routes start from the same
    // coefficients and state.
    pairA = a;
    pairB = b;
    std::vector<double> x (300), middle (300), separate (300), paired (300);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 20000.0 * std::sin (0.37 * (double) i) * std::cos (0.011 * (double) i);
    // Two calls each, so the carried state counts too.
    for (const auto& [from, n] : { std::pair<int, int> { 0, 173 }, std::pair<int, int> { 173, 127 } })
    {
        a.runDouble (x.data() + from, middle.data() + from, n);
        b.runDouble (middle.data() + from, separate.data() + from, n);
        // The pair feeds the first section's output straight into the second, without the
        // intermediate buffer of the separate route. Splitting 300 samples into 173 and 127 makes
        // the second call depend on the state left by the first.
        balib::SecondOrderSection::runPair (pairA, pairB, x.data() + from, paired.data() + from, n);
    }
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ (paired[i], separate[i]) << i;
    EXPECT_EQ (pairA.x1, a.x1);
    EXPECT_EQ (pairA.y2, a.y2);
    EXPECT_EQ (pairB.x2, b.x2);
    EXPECT_EQ (pairB.y1, b.y1);
}

TEST (AnalysisFilters, FourCascadesSideBySideEqualEachRunOnItsOwn)
{
    // The beat sensor's section counts, its shape with the longer cascade
    // in another lane, longer cascades of odd length, and one too short to
    // share the lanes; two calls, so the carried state counts too.
    const std::vector<std::array<int, 4>> cases { { 2, 2, 4, 2 }, { 4, 2, 2, 2 }, { 3, 2, 5, 6 }, { 2, 1, 2, 2 } };
    for (const auto& counts : cases)
    {
        std::array<balib::IirPassFilter, 4> together, alone;
        for (int f = 0; f < 4; ++f)
        {
            together[(std::size_t) f].setSectionCount (counts[(std::size_t) f]);
            for (int s = 0; s < counts[(std::size_t) f]; ++s)
            {
                auto& section = together[(std::size_t) f].section (s);
                // The cutoff depends on lane and section: lane 0 starts at the base value and lane
                // 2 at seven times it. Coefficients taken from the wrong lane would therefore
                // change the output.
                const double cutOff = balib::kTwoPi150Hz * (1.0 + 3.0 * f + 0.5 * s);
                if ((f + s) % 2 == 0)
                    section.designLowPass (cutOff, 44100, balib::kButterworthAlpha);
                else
                    section.designHighPass (cutOff, 44100, balib::kButterworthAlpha);
            }
        }
        // Copied once the sections are designed and before any processing, so both sets begin
        // identical.
        alone = together;

        const int n = 1200, first = 588;
        std::vector<float> x ((std::size_t) n);
        for (int i = 0; i < n; ++i)
            x[(std::size_t) i] = std::round (20000.0f * std::sin (0.29f * (float) i) * std::cos (0.007f * (float) i));
        std::array<std::vector<float>, 4> side, own;
        for (int f = 0; f < 4; ++f)
        {
            side[(std::size_t) f].assign ((std::size_t) n, 0.0f);
            own[(std::size_t) f].assign ((std::size_t) n, 0.0f);
        }
        for (const auto& [from, count] : { std::pair<int, int> { 0, first }, std::pair<int, int> { first, n - first } })
        {
            // All four cascades read the same input and write to separate outputs. Each output
            // pointer is advanced by the same offset as the input, so the second call continues
            // where the first stopped.
            balib::IirPassFilter::processFour (together.data(), x.data() + from,
                                               { side[0].data() + from, side[1].data() + from, side[2].data() + from,
                                                 side[3].data() + from },
                                               count);
            for (int f = 0; f < 4; ++f)
                alone[(std::size_t) f].process (x.data() + from, own[(std::size_t) f].data() + from, count);
        }
        for (int f = 0; f < 4; ++f)
        {
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (side[(std::size_t) f][(std::size_t) i], own[(std::size_t) f][(std::size_t) i])
                    << "cascade " << f << " of " << counts[(std::size_t) f] << " sections, sample " << i;
            for (int s = 0; s < counts[(std::size_t) f]; ++s)
            {
                // Equal samples alone do not prove that the state was written back after the last
                // call, so the state of each section is compared too.
                EXPECT_EQ (together[(std::size_t) f].section (s).x1, alone[(std::size_t) f].section (s).x1);
                EXPECT_EQ (together[(std::size_t) f].section (s).y2, alone[(std::size_t) f].section (s).y2);
            }
        }
    }
}

TEST (AnalysisFilters, EnvelopeHasOneValuePerBlockIncludingAPartialLastBlock)
{
    UnitEnvelopeMaker maker;
    maker.setup (44100, 1000);
    // 2000 values are 1000 stereo frames; process is given the number of frames, not of values.
    std::vector<std::int16_t> frames (2000, 1000);
    maker.process (frames.data(), 1000);
    EXPECT_EQ (maker.getEnvelope().size(), 8u);
    EXPECT_NE (maker.getEnvelope()[7], 0);
    // Out-of-range values wrap around instead of being clamped: 40000 becomes -25536, not 32767.
    EXPECT_EQ (balib::wrapToInt16 (40000.0), (std::int16_t) (40000 - 65536));
}

TEST (UnitBeatAdjust, GridsRunToTheEndAndScoreAroundInnerBeats)
{
    UnitBeatAdjust adjust;
    const std::int32_t total = 44100 * 10;
    adjust.setup (44100, total);
    adjust.setBeatCount (4);
    // A start at the usable length leaves no room for a beat, so no grid is added at all, not even
    // an empty one.
    adjust.makeGrid (adjust.getUsableLength(), 120.0);
    EXPECT_EQ (adjust.getGridCount(), 0);
    // The start is 110249, one below a quarter of the 441000 input frames, yet only a single beat
    // fits after it. Grid positions are therefore not counted in input frames.
    adjust.makeGrid (total / 4 - 1, 120.0);
    ASSERT_EQ (adjust.getGridCount(), 1);
    EXPECT_EQ (adjust.getGrid (0).size(), 1u);

    adjust.makeGrid (0, 120.0);
    ASSERT_EQ (adjust.getGridCount(), 2);
    // Ten seconds at 120 BPM hold 20 beats of 500 ms.
    EXPECT_EQ (adjust.getGrid (1).size(), 20u); // beyond the beat count, to the end

    // Clicks at every beat give a score; a missing row leaves it alone.
    const auto signal = testkit::drumClickTrack (120.0, 44100, (std::size_t) total);
    std::vector<std::int16_t> frames;
    for (float s : signal)
    {
        // Each sample is scaled to 16 bits and written twice, as left and right channel, which
        // gives as many stereo frames as the signal has samples.
        frames.push_back ((std::int16_t) (s * 32767.0f));
        frames.push_back ((std::int16_t) (s * 32767.0f));
    }
    adjust.addFrames (frames.data(), total);
    double score = -1.0;
    adjust.scoreGrid (20, 1, score);
    EXPECT_GT (score, 0.0);
    // Starting from -1 tells a score that was not written apart from a real score of 0.
    double untouched = -1.0;
    adjust.scoreGrid (20, 5, untouched);
    EXPECT_EQ (untouched, -1.0);
    // Two beats are both ends of the grid, with no inner beat between them. The score is then set
    // to 0, unlike the missing row above, which writes nothing.
    double twoBeats = -1.0;
    adjust.scoreGrid (2, 1, twoBeats);
    EXPECT_EQ (twoBeats, 0.0);
}

TEST (Analyzer, SetupRefusesBadArgumentsAndAZeroHintTurnsSensingOff)
{
    Analyzer wrongRate;
    wrongRate.setup (22050, 1000, 32, 0);
    EXPECT_FALSE (wrongRate.isSetUp());
    Analyzer noFrames;
    noFrames.setup (44100, 0, 32, 0);
    EXPECT_FALSE (noFrames.isSetUp());
    Analyzer negativeHint;
    // The hint is unsigned, so -1 arrives as the largest 32-bit value and has to be recognised as
    // negative again.
    negativeHint.setup (44100, 1000, (std::uint32_t) -1, 0);
    EXPECT_FALSE (negativeHint.isSetUp());

    Analyzer window16, window24, constant;
    // Window 16 is kept only when the last argument is 1. A hint of 24 becomes 32, and so does 16
    // when the last argument is 0.
    window16.setup (48000, 1000, 16, 1);
    window24.setup (48000, 1000, 24, 1);
    constant.setup (48000, 1000, 16, 0);
    EXPECT_EQ (window16.getBpmWindow(), 16);
    EXPECT_EQ (window24.getBpmWindow(), 32);
    EXPECT_EQ (constant.getBpmWindow(), 32);

    const int rate = 44100;
    const auto signal = testkit::drumClickTrack (120.0, rate, (std::size_t) (10 * rate));
    std::vector<float> scaled (signal.size());
    // The blocks are floats but on the 16-bit scale, so the signal is multiplied by 32767 first.
    for (std::size_t i = 0; i < signal.size(); ++i)
        scaled[i] = signal[i] * 32767.0f;
    Analyzer off;
    // The click track has a clear 120 BPM beat, so the empty lists and the tempo of 0 come from
    // the zero hint and not from silent input.
    off.setup (rate, (std::int32_t) signal.size(), 0, 0);
    off.processBlock (scaled.data(), scaled.data(), (std::int32_t) scaled.size());
    off.run();
    EXPECT_TRUE (off.getBeatList().empty());
    EXPECT_EQ (off.getResultTempo(), 0.0f);
    EXPECT_TRUE (off.getResultBeats().empty());
}
} // namespace
