#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>

// The session with beat sync: B synced to A (master tempo off) and played.
// The engine's `sync 2 on` reaches the deck's sync command through djmix's
// `deck2 sync on`.
TEST (SessionSync, ASyncedDeckClicksWithTheMasterAtTheCrossfadersMiddle)
{
    testkit::TemporaryFolder folder;
    const auto recording = folder.file ("mix.wav");
    const auto run = sessiontest::runSession (folder, sessiontest::sessionScript (recording, "sync 2 on"));
    ASSERT_EQ (run.exitCode, 0) << run.output;
    ASSERT_EQ (run.output.find ("error:"), std::string::npos) << run.output;
    EXPECT_NE (run.output.find ("ok recording result 8,"), std::string::npos) << run.output;
    EXPECT_NE (run.output.find (", 0 frames dropped"), std::string::npos) << run.output;

    const auto mix = sessiontest::readLeft (recording);
    ASSERT_GT (mix.size(), (std::size_t) (23.5 * 44100)) << run.output;

    // At 0.5: every B click within 5 ms (0.01 beat) of an A click, B's
    // clicks 500.0 ms apart on average.
    const auto a = sessiontest::clickOnsets (mix, 9.5, 6.0, 1000.0);
    const auto b = sessiontest::clickOnsets (mix, 9.5, 6.0, 4000.0 * 120.0 / 126.0);
    ASSERT_GE (a.size(), 10u);
    ASSERT_GE (b.size(), 10u);
    const double worst = sessiontest::worstDistance (b, a);
    const double meanIntervalMs = (b.back() - b.front()) / (double) (b.size() - 1) * 1000.0;
    std::printf ("B clicks: worst distance to an A click %.2f ms, mean interval %.3f ms\n", worst * 1000.0, meanIntervalMs);
    EXPECT_LT (worst, 0.005);
    EXPECT_NEAR (meanIntervalMs, 500.0, 0.2);

    // The tones as in the unsynced session; B's at 1905 Hz.
    constexpr double bTone = 2000.0 * 120.0 / 126.0;
    const double aAt0 = sessiontest::toneDb (mix, 1.5, 6.0, 300.0);
    EXPECT_NEAR (aAt0, -19.80, 0.1);
    // With both decks up (+3 dB trim each), their clicks together reach the
    // master limiter, which takes about 0.1 dB off both tones (0.08 and 0.11).
    EXPECT_NEAR (aAt0 - sessiontest::toneDb (mix, 9.5, 6.0, 300.0), 0.0, 0.15);
    EXPECT_LT (sessiontest::toneDb (mix, 17.5, 6.0, 300.0), -80.0);
    EXPECT_NEAR (sessiontest::toneDb (mix, 17.5, 6.0, bTone) - sessiontest::toneDb (mix, 9.5, 6.0, bTone), 0.0, 0.15);
    EXPECT_LT (sessiontest::toneDb (mix, 1.5, 6.0, bTone), -80.0);
}
