/*
 * Tests the preview player in two settings. Alone, it is rendered beside a plain player on the
 * same file and compared sample by sample; inside the DJ system, its sound is looked for on the
 * device output and in a recording made at the same time. Loading, buffering and writing go on in
 * other threads, so the helpers poll for them before audio is compared.
 */
#include "EngineTestRig.h"

#include "Source/engine/PreviewPlayerUnit.h"

#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/recording/GainAdjustableRecorderUnit.h"

#include "support/Signals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
// 10 to the power of -9/20.
constexpr float kMinus9Db = 0.35481339f;

// Gives up after about five seconds without reporting it, so a track that never loads shows up in
// the caller's later checks.
void waitForLoad (vqxfrm::AudioPlayerUnit& player)
{
    for (int i = 0; i < 5000 && ! player.isLoaded(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

// Waits until the player's first `frames` frames are resident: two players
// paging the same file each on their own thread only play alike where both
// have the audio.
void waitForFrames (vqxfrm::AudioPlayerUnit& player, int frames)
{
    for (int i = 0; i < 5000; ++i)
    {
        // There may be no source yet, in which case this round just sleeps and tries again.
        if (auto* source = player.getCore().getState().source.get())
        {
            juce::SparseSet<int> ranges;
            source->getBufferedRanges (ranges);
            // The range has to be covered without a gap from frame 0; the end is exclusive.
            if (ranges.containsRange ({ 0, frames }))
                return;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}
} // namespace

// The preview is the simple player's own output lowered 9 dB, from the
// first block: the same file through both, sample for sample.
TEST (PreviewPlayer, IsTheSimplePlayerNineDecibelsDownFromTheFirstBlock)
{
    // Serves only to write the track file here; the players are rendered by hand and not through
    // its engine.
    enginetest::EngineRig files (256, false);
    const auto track = files.writeTrack ("tone.wav", testkit::sine (440.0, 44100.0, 44100 * 3, 0.5f));
    // This thread calls processBlock itself, so it registers as the audio thread, and unregisters
    // at the end of the test.
    vqxfrm::SystemThreadIdentifier::setAudioThreadId();

    vqxfrm::PreviewPlayerUnit preview;
    vqxfrm::AudioPlayerUnit plain;
    preview.prepareToPlay (44100.0, 256);
    plain.prepareToPlay (44100.0, 256);
    EXPECT_EQ (preview.getRampLength(), 145);
    EXPECT_NEAR (preview.getOutputGain(), kMinus9Db, 1e-6f);
    ASSERT_TRUE (preview.load (track));
    ASSERT_TRUE (plain.load (track));
    waitForLoad (preview);
    waitForLoad (plain);
    // 25600 frames, about 0.58 s, which is the stretch both players must have buffered before they
    // start.
    constexpr int kComparedBlocks = 100;
    waitForFrames (preview, kComparedBlocks * 256);
    waitForFrames (plain, kComparedBlocks * 256);
    preview.play();
    plain.play();

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> a (2, 256), b (2, 256);
    double loudest = 0.0;
    for (int block = 0; block < kComparedBlocks; ++block)
    {
        preview.processBlock (a, midi);
        plain.processBlock (b, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
            {
                ASSERT_NEAR (a.getSample (ch, i), b.getSample (ch, i) * kMinus9Db, 1e-6f) << "block " << block;
                // Two silent players would also match each other, so the plain one must come close
                // to the tone's 0.5 peak.
                loudest = std::max (loudest, (double) std::abs (b.getSample (ch, i)));
            }
    }
    EXPECT_GT (loudest, 0.4) << "the player played";

    vqxfrm::PreviewPlayerUnit at48k;
    at48k.prepareToPlay (48000.0, 256);
    EXPECT_EQ (at48k.getRampLength(), 158);

    // An empty path unloads: silence.
    ASSERT_TRUE (preview.load (juce::String()));
    // The second call overwrites the first block unexamined, which leaves room for a closing ramp;
    // the next block must be exactly zero.
    preview.processBlock (a, midi);
    preview.processBlock (a, midi);
    EXPECT_EQ (a.getMagnitude (0, 256), 0.0f);
    vqxfrm::SystemThreadIdentifier::clearAudioThreadId();
}

// In the DJ system the preview reaches the master channels and not the
// recorder, which records the mixer.
TEST (PreviewPlayer, IsOnTheMasterAndNotInTheRecording)
{
    enginetest::EngineRig rig (256, true);
    ASSERT_NE (rig.output(), nullptr);
    const auto track = rig.writeTrack ("tone.wav", testkit::sine (440.0, 44100.0, 44100 * 6, 0.5f));
    auto owned = std::make_unique<vqxfrm::PreviewPlayerUnit> (rig.system().getCallbacker());
    // The system takes the player over, so this pointer is kept to control it afterwards.
    auto* preview = owned.get();
    rig.system().addPreviewPlayer (std::move (owned));
    EXPECT_EQ (rig.system().getNumPreviewPlayers(), 1);
    ASSERT_TRUE (preview->load (track));
    waitForLoad (*preview);

    const auto recording = rig.folder.file ("rec.wav");
    auto& recorder = *rig.system().getRecorder()->getRecorderControl();
    vqxfrm::RecInfo info;
    info.filePath = recording.getFullPathName();
    recorder.startRecording (new juce::WavAudioFormat(), info);
    // Ends once the writer is no longer idle, so that playing starts with the recording under way.
    // It also ends if recording stops, which the check below catches.
    for (int i = 0; i < 5000 && recorder.isRecording() && recorder.isWriterIdle(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    ASSERT_TRUE (recorder.isRecording());

    preview->play();
    std::vector<float> left;
    for (int block = 0; block < 400; ++block)
    {
        // Offline rendering runs faster than real time; the pause gives the recorder's writer time
        // to keep up.
        std::this_thread::sleep_for (std::chrono::microseconds (500));
        ASSERT_TRUE (rig.render (1, &left));
    }
    recorder.stopRecordingNow();

    // 400 blocks are about 2.3 s of the 6 s track, so the tone is still playing in these last
    // 16384 frames.
    const std::vector<float> tail (left.end() - 16384, left.end());
    EXPECT_NEAR (testkit::peakFrequency (tail, 44100.0), 440.0, 5.0);
    // 0.5 (-6.02 dBFS peak, -9.03 dB RMS) lowered 9 dB.
    EXPECT_NEAR (testkit::rmsDb (tail), -9.03 - 9.0, 0.2);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (recording.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    // More than a second must have been recorded, or the silence check would pass on an almost
    // empty file.
    ASSERT_GT (reader->lengthInSamples, 44100);
    juce::AudioBuffer<float> recorded (2, (int) reader->lengthInSamples);
    reader->read (&recorded, 0, recorded.getNumSamples(), 0, true, true);
    EXPECT_LT (juce::Decibels::gainToDecibels (recorded.getMagnitude (0, recorded.getNumSamples()), -200.0f), -80.0f);
}
