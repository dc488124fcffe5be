/*
 * Runs generated click and kick tracks with known beat positions through the whole beat analysis
 * and compares the reported grid with those positions. The tests cover tempi and sample rates,
 * tempo folding by range, silence, quick mode, a tempo change inside the track, a stop request on
 * the analysis thread, and off-beat hats that could be taken for beats. The fixtures switch
 * logging off for each test, and printed lines show the measured errors beside the fixed limits.
 */
#include "BeatAnalysisHarness.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/analysis/Beat/AnalysisStop.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace
{
// Also used by TEST_F cases below, which have no parameter: GetParam may be called only in the
// TEST_P case.
class ClickTrackBeats : public ::testing::TestWithParam<std::tuple<double, int>>
{
protected:
    // The switch applies beyond this fixture, so TearDown has to turn it on again for the tests
    // that follow.
    void SetUp() override { vqxfrm::LogSink::setEnabled (false); }
    void TearDown() override { vqxfrm::LogSink::setEnabled (true); }
};

TEST_P (ClickTrackBeats, TempoBarsAndBeatTimesFollowTheClicks)
{
    const auto [bpm, rate] = GetParam();
    const auto length = (std::size_t) (60.0 * rate);
    const auto signal = testkit::drumClickTrack (bpm, rate, length);
    const auto clicks = testkit::drumClickBeats (bpm, rate, length);
    const auto outcome = testkit::analyseBeats (signal, rate);

    std::printf ("bpm %.2f rate %d: analyzer %.4f (%zu beats), reported %u, %zu beats\n", bpm, rate,
                 (double) outcome.analyzerTempo, outcome.analyzerBeats, outcome.bpmTimes100, outcome.beats.size());
    // 0.01 BPM is one step of the reported value, so 127.50 may come back as 12749 to 12751.
    EXPECT_NEAR (outcome.bpmTimes100 / 100.0, bpm, 0.01);
    ASSERT_FALSE (outcome.beats.empty());

    const double beatMs = 60000.0 / bpm;
    std::vector<double> errors;
    for (const auto& beat : outcome.beats)
    {
        // The nearest beat of the click grid, extended past the signal's
        // ends where the analysis may place one more beat.
        const double periodMs = 60000.0 / bpm;
        // The click grid starts at 0 ms, so dividing by the period and rounding gives the index of
        // the nearest beat: at 120 BPM a beat at 1004 ms has k = 2 and an error of 4 ms.
        const auto k = (std::int64_t) std::llround (beat.timeMs / periodMs);
        const auto click = k < (std::int64_t) clicks.size() ? clicks[(std::size_t) k] * 1000.0 / rate : k * periodMs;
        const double best = beat.timeMs - click;
        const auto bestIndex = (std::size_t) k;
        errors.push_back (best);
        EXPECT_LE (std::abs (best), 10.0) << "beat at " << beat.timeMs << " ms";
        // Beat 0 carries number 1, so index 5 must carry 2. A grid numbered one beat off would
        // pass the time check but fail here.
        EXPECT_EQ (beat.beatInBar, (int) (bestIndex % 4) + 1) << "beat at " << beat.timeMs << " ms";
    }
    auto sorted = errors;
    std::sort (sorted.begin(), sorted.end());
    // With an even count this is the upper of the two middle values; the list cannot be empty
    // after the assertion above.
    const double median = sorted[sorted.size() / 2];
    std::printf ("  median error %.2f ms, min %.2f, max %.2f, first %u ms, last %u ms\n", median, sorted.front(),
                 sorted.back(), outcome.beats.front().timeMs, outcome.beats.back().timeMs);
    EXPECT_LE (std::abs (median), 3.0);
    // The grid has to cover the track: no more than about one beat may be left open at either end.
    EXPECT_LT (outcome.beats.front().timeMs, beatMs + 1.0);
    EXPECT_GT (outcome.beats.back().timeMs, 60000.0 - beatMs - 1.0);
}

INSTANTIATE_TEST_SUITE_P (TempiAndRates, ClickTrackBeats,
                          ::testing::Combine (::testing::Values (90.0, 120.0, 127.5, 174.0),
                                              ::testing::Values (44100, 48000)));
} // namespace

namespace
{
class ClickTrackRanges : public ::testing::Test
{
protected:
    void SetUp() override { vqxfrm::LogSink::setEnabled (false); }
    void TearDown() override { vqxfrm::LogSink::setEnabled (true); }
};

TEST_F (ClickTrackRanges, RangeZeroHalvesOneHundredTwentyToSixtyKeepingTheFirstBeat)
{
    const int rate = 44100;
    const auto signal = testkit::drumClickTrack (120.0, rate, (std::size_t) (60 * rate));
    const auto plain = testkit::analyseBeats (signal, rate, 1);
    const auto folded = testkit::analyseBeats (signal, rate, 0);
    // The comparison below only makes sense when range 1 leaves 120 BPM unfolded, so a mismatch
    // here ends the test.
    ASSERT_EQ (plain.bpmTimes100, 12000u);
    EXPECT_EQ (folded.bpmTimes100, 6000u);
    ASSERT_FALSE (folded.beats.empty());
    EXPECT_EQ (folded.beats.front().timeMs, plain.beats.front().timeMs);
    // Times are whole milliseconds, so a gap can be up to 1 ms off by rounding alone.
    for (std::size_t i = 1; i < folded.beats.size(); ++i)
        EXPECT_NEAR ((double) folded.beats[i].timeMs - folded.beats[i - 1].timeMs, 1000.0, 1.5);
    for (const auto& beat : folded.beats)
        EXPECT_EQ (beat.bpmX100, 6000);
}

TEST_F (ClickTrackRanges, RangeTwoDoublesNinetyFiveToOneHundredNinety)
{
    const int rate = 48000;
    const auto signal = testkit::drumClickTrack (95.0, rate, (std::size_t) (60 * rate));
    const auto outcome = testkit::analyseBeats (signal, rate, 2);
    EXPECT_EQ (outcome.bpmTimes100, 19000u);
    // 60 s hold 190 beats at the doubled tempo but only 95 at the analysed one, so the bound tells
    // them apart.
    ASSERT_GT (outcome.beats.size(), 150u);
    const double halfBeat = 60000.0 / 190.0;
    for (std::size_t i = 1; i < outcome.beats.size(); ++i)
        EXPECT_NEAR ((double) outcome.beats[i].timeMs - outcome.beats[i - 1].timeMs, halfBeat, 1.5);
}

TEST_F (ClickTrackRanges, SilenceHasNoTempoAndNoBeats)
{
    for (const int rate : { 44100, 48000 })
    {
        const std::vector<float> silence ((std::size_t) (20 * rate), 0.0f);
        const auto outcome = testkit::analyseBeats (silence, rate, 1);
        EXPECT_EQ (outcome.bpmTimes100, 0u);
        EXPECT_TRUE (outcome.beats.empty());
    }
}

TEST_F (ClickTrackRanges, QuickModeFollowsTheClicksWithoutFolding)
{
    const int rate = 44100;
    const auto signal = testkit::drumClickTrack (120.0, rate, (std::size_t) (60 * rate));
    // Range 0 would halve 120 to 60 in the full analysis; quick mode keeps the 120.
    const auto outcome = testkit::analyseBeats (signal, rate, 0, true);
    std::printf ("quick: %u, %zu beats\n", outcome.bpmTimes100, outcome.beats.size());
    EXPECT_NEAR (outcome.bpmTimes100 / 100.0, 120.0, 0.5);
}
} // namespace

namespace
{
TEST_F (ClickTrackRanges, QuickModeFollowsATempoChange)
{
    // 30 s at 120 BPM, then 30 s at 128 BPM continuing from the next beat.
    const int rate = 44100;
    const auto half = (std::size_t) (30 * rate);
    auto signal = testkit::drumClickTrack (120.0, rate, half);
    const auto second = testkit::drumClickTrack (128.0, rate, half);
    // 30 s at 120 BPM are 60 whole beats, so the second part's first click falls exactly where the
    // next beat is due.
    signal.insert (signal.end(), second.begin(), second.end());
    std::vector<double> clicksMs;
    for (const auto at : testkit::drumClickBeats (120.0, rate, half))
        clicksMs.push_back (at * 1000.0 / rate);
    for (const auto at : testkit::drumClickBeats (128.0, rate, half))
        clicksMs.push_back ((at + half) * 1000.0 / rate);
    clicksMs.push_back (clicksMs.back() + 60000.0 / 128.0); // where the grid may reach past the end

    const auto outcome = testkit::analyseBeats (signal, rate, 1, true);
    ASSERT_FALSE (outcome.beats.empty());
    std::size_t far = 0;
    double worst = 0.0;
    for (const auto& beat : outcome.beats)
    {
        double best = 1e9;
        for (const double click : clicksMs)
            best = std::min (best, std::abs (beat.timeMs - click));
        worst = std::max (worst, best);
        if (best > 10.0)
        {
            ++far;
            std::printf ("  beat at %u ms (bar %u) is %.1f ms from the nearest click\n", beat.timeMs,
                         (unsigned) beat.beatInBar, best);
        }
    }
    std::printf ("tempo change, quick: %u, %zu beats, %zu beyond 10 ms, worst %.1f ms\n", outcome.bpmTimes100,
                 outcome.beats.size(), far, worst);
    // One tempo stands for the whole track, so either part's value is accepted; the beat times
    // carry the real check.
    EXPECT_TRUE (outcome.bpmTimes100 == 12000u || outcome.bpmTimes100 == 12800u) << outcome.bpmTimes100;
    EXPECT_EQ (far, 0u);
}

// The beat analysis on a thread that is asked to stop leaves at its first
// check with AnalysisStopped; the same on a thread that goes on finds the
// tempo.
TEST_F (ClickTrackBeats, BeatAnalysisLeavesWhenItsThreadIsAskedToStop)
{
    const auto signal = testkit::drumClickTrack (120.0, 44100, 44100 * 20);
    for (const bool stop : { false, true })
    {
        SCOPED_TRACE (stop ? "asked to stop" : "running on");
        // Atomic because the launched thread writes them and this one polls them. done is stored
        // last, so outcome is final once done reads true.
        std::atomic<int> outcome { -1 }; // 0 stopped, else bpm x 100
        std::atomic<bool> done { false };
        ASSERT_TRUE (juce::Thread::launch ([&] {
            // The thread flags itself before the analysis starts, so the first check is sure to
            // see the request.
            if (stop)
                juce::Thread::getCurrentThread()->signalThreadShouldExit();
            try
            {
                outcome = (int) testkit::analyseBeats (signal, 44100).bpmTimes100;
            }
            catch (const AnalysisStopped&)
            {
                outcome = 0;
            }
            done = true;
        }));
        // Waits at most about two minutes, in steps of 1 ms.
        for (int i = 0; i < 120000 && ! done; ++i)
            juce::Thread::sleep (1);
        ASSERT_TRUE (done);
        if (stop)
            EXPECT_EQ (outcome, 0);
        else
            EXPECT_NEAR (outcome, 12000, 5);
    }
}

// A kick on every beat (a sine sweeping from 150 Hz to 50 Hz, decaying over
// about 60 ms) and a closed hi-hat (high-passed noise of 40 ms) halfway
// between at `hatLevel` (the kick peaks at 0.5): the beats are the kicks,
// from `firstBeatMs` on.
std::vector<float> kickAndOffBeatHat (double bpm, int rate, double seconds, double firstBeatMs, float hatLevel)
{
    std::vector<float> signal ((std::size_t) (seconds * rate), 0.0f);
    // A fixed seed gives the same hats on every call.
    std::uint32_t noise = 12345;
    const double period = 60.0 / bpm * rate;
    // The position stays a double and is rounded per kick, so the error does not build up over the
    // track.
    for (double beat = firstBeatMs * 0.001 * rate; beat < (double) signal.size(); beat += period)
    {
        const auto kick = (std::size_t) std::lround (beat);
        double phase = 0.0;
        for (std::size_t i = 0; i < (std::size_t) (0.15 * rate) && kick + i < signal.size(); ++i)
        {
            const double t = (double) i / rate;
            // The phase is summed sample by sample, which keeps the sine continuous while its
            // frequency falls: 150 Hz at the start, about 87 Hz after 30 ms.
            phase += 2.0 * M_PI * (50.0 + 100.0 * std::exp (-t / 0.03)) / rate;
            signal[kick + i] += (float) (0.5 * std::exp (-t / 0.06) * std::sin (phase));
        }
        const auto hat = (std::size_t) std::lround (beat + period / 2);
        float previous = 0.0f;
        for (std::size_t i = 0; i < (std::size_t) (0.04 * rate) && hat + i < signal.size(); ++i)
        {
            // The unsigned arithmetic wraps at 2^32, and the next line maps that range to about -1
            // to 1.
            noise = noise * 1664525u + 1013904223u;
            const float white = (float) ((double) noise / 4294967296.0 * 2.0 - 1.0);
            // The difference of neighbouring noise samples weakens the low frequencies, which
            // would resemble a kick.
            signal[hat + i] += (float) (hatLevel * std::exp (-(double) i / rate / 0.012)) * (white - previous);
            previous = white;
        }
    }
    return signal;
}

// The full analysis puts the grid about 1 ms before the kicks (its phase
// tune); the quick one, without a phase tune, stays on the kicks too and
// never takes the hats for the beats. A kick at 0 ms moves below the start
// in the phase tune and is dropped, so the grid starts one beat later.
TEST_F (ClickTrackBeats, KickWithOffBeatHatGridFollowsTheKicks)
{
    struct Case
    {
        double bpm, firstBeatMs;
        float hatLevel;
    };
    for (const auto& c : { Case { 120.0, 0.0, 0.3f }, Case { 124.0, 250.0, 0.9f }, Case { 128.0, 100.0, 0.6f } })
        for (const bool quick : { false, true })
        {
            SCOPED_TRACE (testing::Message() << c.bpm << " BPM, hat " << c.hatLevel << (quick ? ", quick" : ""));
            const int rate = 44100;
            const auto signal = kickAndOffBeatHat (c.bpm, rate, 30.0, c.firstBeatMs, c.hatLevel);
            const auto outcome = testkit::analyseBeats (signal, rate, 1, quick);
            ASSERT_FALSE (outcome.beats.empty());
            const double period = 60000.0 / c.bpm;
            std::vector<double> offsets;
            for (const auto& beat : outcome.beats)
            {
                // Folds the distance to the nearest kick into half a period either way: at 120 BPM
                // a beat at 499 ms after a kick at 0 ms is 1 ms early, not 499 ms late.
                double offset = std::fmod ((double) beat.timeMs - c.firstBeatMs, period);
                if (offset > period / 2)
                    offset -= period;
                if (offset < -period / 2)
                    offset += period;
                offsets.push_back (offset);
            }
            std::sort (offsets.begin(), offsets.end());
            const double median = offsets[offsets.size() / 2];
            std::printf ("kick+hat %.0f BPM, first kick %.0f ms, hat %.1f, %s: %u, %zu beats, first %u ms, "
                         "median offset %+.1f ms\n",
                         c.bpm, c.firstBeatMs, (double) c.hatLevel, quick ? "quick" : "full", outcome.bpmTimes100,
                         outcome.beats.size(), outcome.beats.front().timeMs, median);
            EXPECT_NEAR (outcome.bpmTimes100, c.bpm * 100.0, 1.0);
            // A grid locked to the hats would be off by half a period, at least 234 ms, far
            // outside both limits.
            if (quick)
                EXPECT_LT (std::abs (median), 20.0);
            else
                EXPECT_NEAR (median, -1.5, 1.5);
        }
}
} // namespace
