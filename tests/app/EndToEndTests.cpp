#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

// The whole engine at real-time pace on the null output: two tracks, the
// crossfader held at 0, 0.5 and 1 while the mix is recorded. B is brought
// to A's tempo by its tempo control (its tone falls to 1905 Hz with master
// tempo off).
TEST (EndToEnd, ARecordedCrossfadeHasTheMixersLevels)
{
    testkit::TemporaryFolder folder;
    const auto recording = folder.file ("mix.wav");
    const auto run = sessiontest::runSession (folder, sessiontest::sessionScript (recording, "deck2 tempo -0.047619048"));
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output.find ("error:"), std::string::npos) << run.output;
    EXPECT_NE (run.output.find ("ok recording result 8,"), std::string::npos) << run.output;
    EXPECT_NE (run.output.find (", 0 frames dropped"), std::string::npos) << run.output;

    const auto mix = sessiontest::readLeft (recording);
    ASSERT_GT (mix.size(), (std::size_t) (23.5 * 44100)) << run.output;
    constexpr double bTone = 2000.0 * 120.0 / 126.0;
    const double aAt0 = sessiontest::toneDb (mix, 1.5, 6.0, 300.0);
    const double aAtHalf = sessiontest::toneDb (mix, 9.5, 6.0, 300.0);
    const double aAt1 = sessiontest::toneDb (mix, 17.5, 6.0, 300.0);
    const double bAt0 = sessiontest::toneDb (mix, 1.5, 6.0, bTone);
    const double bAtHalf = sessiontest::toneDb (mix, 9.5, 6.0, bTone);
    const double bAt1 = sessiontest::toneDb (mix, 17.5, 6.0, bTone);
    std::printf ("A tone: %.2f / %.2f / %.2f dBFS; B tone: %.2f / %.2f / %.2f dBFS\n", aAt0, aAtHalf, aAt1, bAt0, bAtHalf,
                 bAt1);

    // -20 dBFS, trim at step 127 (-8.79 dB) with the UI side's +3 dB extra
    // gain, the envelope (-0.01 dB), the recorder's +6 dB. The crossfader
    // curve (true, 18) keeps both sides at full level in the middle.
    EXPECT_NEAR (aAt0, -19.80, 0.1);
    EXPECT_NEAR (aAt0 - aAtHalf, 0.0, 0.1);
    EXPECT_LT (aAt1, -80.0);
    EXPECT_NEAR (bAt1 - bAtHalf, 0.0, 0.1);
    EXPECT_LT (bAt0, -80.0);
}
