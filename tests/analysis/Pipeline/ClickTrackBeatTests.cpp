#include "BeatAnalysisHarness.h"

#include "Source/Common/Tools/LogSink.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
class ClickTrackBeats : public ::testing::TestWithParam<std::tuple<double, int>>
{
protected:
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
    EXPECT_NEAR (outcome.bpmTimes100 / 100.0, bpm, 0.01);
    ASSERT_FALSE (outcome.beats.empty());

    const double beatMs = 60000.0 / bpm;
    std::vector<double> errors;
    for (const auto& beat : outcome.beats)
    {
        // The nearest beat of the click grid, extended past the signal's
        // ends where the analysis may place one more beat.
        const double periodMs = 60000.0 / bpm;
        const auto k = (std::int64_t) std::llround (beat.timeMs / periodMs);
        const auto click = k < (std::int64_t) clicks.size() ? clicks[(std::size_t) k] * 1000.0 / rate : k * periodMs;
        const double best = beat.timeMs - click;
        const auto bestIndex = (std::size_t) k;
        errors.push_back (best);
        EXPECT_LE (std::abs (best), 10.0) << "beat at " << beat.timeMs << " ms";
        EXPECT_EQ (beat.beatInBar, (int) (bestIndex % 4) + 1) << "beat at " << beat.timeMs << " ms";
    }
    auto sorted = errors;
    std::sort (sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::printf ("  median error %.2f ms, min %.2f, max %.2f, first %u ms, last %u ms\n", median, sorted.front(),
                 sorted.back(), outcome.beats.front().timeMs, outcome.beats.back().timeMs);
    EXPECT_LE (std::abs (median), 3.0);
    EXPECT_LT (outcome.beats.front().timeMs, beatMs + 1.0);
    EXPECT_GT (outcome.beats.back().timeMs, 60000.0 - beatMs - 1.0);
}

INSTANTIATE_TEST_SUITE_P (TempiAndRates, ClickTrackBeats,
                          ::testing::Combine (::testing::Values (90.0, 120.0, 127.5, 174.0),
                                              ::testing::Values (44100, 48000)));
} // namespace
