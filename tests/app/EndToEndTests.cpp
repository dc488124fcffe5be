#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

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

// An automatic crossfade while the zoomed-waveform frames are pulled at the
// display rate: from B (126 BPM) to A over 4 of B's beats (1,904 ms, the
// last report at 1,934 ms). Before it only B sounds, after it only A, and
// both decks' frames reached the screens.
TEST (EndToEnd, AnAutomixWithZoomFramesCrossfadesTheSessionTracks)
{
    testkit::TemporaryFolder folder;
    const auto recording = folder.file ("mix.wav");
    const auto script = "load 1 " + sessiontest::dataFile ("session-a.flac").getFullPathName().toStdString() + " 120 0\n"
                      + "load 2 " + sessiontest::dataFile ("session-b.flac").getFullPathName().toStdString() + " 126 0\n"
                      + "xfassign 1 a\nxfassign 2 b\npref Cross Fader Curve 1\nxfader 1\n"
                      + "frames on\nzoom 1 1500 0\nzoom 2 1500 0\nevents on\n"
                      + "record start " + recording.getFullPathName().toStdString() + "\n"
                      + "deck1 play\ndeck2 play\nwait 3000\nautomix 1 4\nwait 3000\nstatus\nrecord stop\nquit\n";
    const auto run = sessiontest::runSession (folder, script);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output.find ("error:"), std::string::npos) << run.output;
    EXPECT_NE (run.output.find ("ok automix 1"), std::string::npos) << run.output;
    EXPECT_NE (run.output.find ("event notifyEndAutoCrossFaderControl"), std::string::npos) << run.output;
    const auto frames = run.output.find ("zoom frames ");
    ASSERT_NE (frames, std::string::npos) << run.output;
    EXPECT_GT (std::atoi (run.output.c_str() + frames + 12), 60) << run.output; // both decks' frames, 60 a second

    // The crossfade starts about 3 s into the recording and ends by 5.1 s.
    const auto mix = sessiontest::readLeft (recording);
    ASSERT_GT (mix.size(), (std::size_t) (6.0 * 44100)) << run.output;
    const double aBefore = sessiontest::toneDb (mix, 1.0, 1.8, 300.0);
    const double bBefore = sessiontest::toneDb (mix, 1.0, 1.8, 2000.0);
    const double aAfter = sessiontest::toneDb (mix, 5.3, 0.7, 300.0);
    const double bAfter = sessiontest::toneDb (mix, 5.3, 0.7, 2000.0);
    std::printf ("A tone: %.2f then %.2f dBFS; B tone: %.2f then %.2f dBFS\n", aBefore, aAfter, bBefore, bAfter);
    EXPECT_LT (aBefore, -80.0);
    EXPECT_NEAR (aAfter, -19.80, 0.2);
    EXPECT_GT (bBefore, -25.0);
    EXPECT_LT (bAfter, -80.0);
}
