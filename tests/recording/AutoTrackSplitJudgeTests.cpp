// The split and silence judge inside a recording: split positions from a
// gap between two pieces of music, a stop after long silence, and its
// settings.
#include "RecordingTestSupport.h"

#include "Source/recording/AutoTrackSplitJudge.h"

#include "support/Signals.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
using namespace rectest;
constexpr double kJudgeRate = 44100.0;

// A steady tone at half of full scale, far above the default threshold of -30 dB, stands in for
// music.
std::vector<float> music (double seconds)
{
    return testkit::sine (440.0, kJudgeRate, (std::size_t) (seconds * kJudgeRate), 0.5);
}

TEST (AutoTrackSplitJudge, AGapBetweenTwoPiecesGivesOneSplit)
{
    testkit::TemporaryFolder folder;
    RecorderRig rig;
    auto& results = rig.results;
    auto info = wavInfo (folder.file ("set.wav"));
    info.trackSplitMode = 2;
    ASSERT_TRUE (rig.start (new juce::WavAudioFormat(), info));

    // One stream in 512-frame blocks: music, 4 s of silence, music.
    auto set = music (10.0);
    set.resize (set.size() + (std::size_t) (4.0 * kJudgeRate), 0.0f);
    // Eleven seconds, so the piece runs on to 25 s, well past the window that decides on the split
    // at about 18.9 s.
    const auto second = music (11.0);
    set.insert (set.end(), second.begin(), second.end());
    rig.play (set);
    rig.recorder().stopRecording();
    const auto* done = results.waitFor (vqxfrm::kRecFinished);
    ASSERT_NE (done, nullptr);
    // Window 37 of 22,528 frames ends 5 s into the second piece.
    ASSERT_EQ (done->splitPositionsMs.size(), 1);
    // 37 x 22,528 = 833,536 frames is 18,901 ms; 5,500 ms back gives 13,401 ms. That lies in the
    // gap from 10 to 14 s, about 0.6 s before the second piece.
    EXPECT_NEAR (done->splitPositionsMs[0], 833536.0 * 1000.0 / kJudgeRate - 5500.0, 1e-6);
    EXPECT_NEAR (done->splitPositionsMs[0], 13401.0, 0.1);
    EXPECT_FALSE (done->stoppedBySilence);
}

TEST (AutoTrackSplitJudge, LongSilenceEndsTheRecordingWhereTheJudgeDecides)
{
    // The silence stop must work with and without track splitting. With it, silence alone must not
    // give a split either.
    for (int splitMode : { 0, 2 })
    {
        SCOPED_TRACE (splitMode);
        testkit::TemporaryFolder folder;
        RecorderRig rig;
        auto& results = rig.results;
        auto info = wavInfo (folder.file ("quiet.wav"));
        info.stopOnSilence = true;
        info.trackSplitMode = splitMode;
        ASSERT_TRUE (rig.start (new juce::WavAudioFormat(), info));

        // More silence than needed: the recording ends by itself and what comes after the decision
        // stays out of the file.
        rig.playSilence ((std::size_t) (25.0 * kJudgeRate));
        const auto* done = results.waitFor (vqxfrm::kRecFinished);
        ASSERT_NE (done, nullptr);
        EXPECT_TRUE (done->stoppedBySilence);
        EXPECT_TRUE (done->splitPositionsMs.isEmpty());
        ASSERT_EQ (done->files.size(), 1);
        // 20 s are 882,000 frames. The judge decides at the ends of its windows: 39 x 22,528 =
        // 878,592 is too early, so the 40th ends it at 901,120 frames, about 20.4 s.
        EXPECT_NEAR (done->files[0].lengthMs, 901120.0 * 1000.0 / kJudgeRate, 1e-6);
        EXPECT_EQ (readWav (folder.file ("quiet.wav")).getNumSamples(), 901120);
        EXPECT_FALSE (rig.recorder().isRecording());
    }
}

// Out-of-range values are moved to the nearest limit, not refused: a threshold of 6 dB becomes 0,
// a stop after 1000 ms becomes 3000, a gap of -5 becomes 0. Values within range come back as they
// were set.
TEST (AutoTrackSplitJudge, SettingsAreClampedAsTheJudgeNeedsThem)
{
    RecorderRig rig;
    auto& recorder = rig.recorder();
    EXPECT_EQ (recorder.getSilenceThresholdDb(), -30.0);
    recorder.setSilenceThresholdDb (6.0);
    EXPECT_EQ (recorder.getSilenceThresholdDb(), 0.0);
    recorder.setSilenceThresholdDb (-40.0);
    EXPECT_EQ (recorder.getSilenceThresholdDb(), -40.0);

    EXPECT_EQ (recorder.getAutoStopSilenceMs(), 20000.0);
    recorder.setAutoStopSilenceMs (1000.0);
    EXPECT_EQ (recorder.getAutoStopSilenceMs(), 3000.0);

    recorder.setTrackGapMs (-5.0);
    EXPECT_EQ (recorder.getTrackGapMs(), 0.0);
    recorder.setNewTrackMinMs (8000.0);
    EXPECT_EQ (recorder.getNewTrackMinMs(), 8000.0);
}

} // namespace
