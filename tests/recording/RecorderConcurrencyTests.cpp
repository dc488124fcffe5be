// The recorder with a free-running audio thread: a 48 kHz graph recorded
// to a 44.1 kHz file while the control side reads and sets the recorder.
#include "RecordingTestSupport.h"

#include "support/MessageThread.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using namespace rectest;

// The test drives one recorder from two threads: the audio thread calls processBlock without pause
// from before the start until after the finished result, while this thread starts, polls, sets and
// stops.
TEST (RecorderConcurrency, AFortyEightKilohertzGraphRecordsAFortyFourKilohertzFile)
{
    constexpr double graphRate = 48000.0;
    constexpr int block = 480;
    testkit::TemporaryFolder folder;
    vqxfrm::GainAdjustableRecorderUnit unit (graphRate, block);
    auto& recorder = *unit.getRecorder();
    ResultCollector results;
    recorder.addListener (&results);

    // Eight seconds of 1000 Hz are 8000 whole periods of 48 samples, so the modulo in the audio
    // thread wraps without a jump in the wave.
    const auto tone = testkit::sine (1000.0, graphRate, 48000 * 8, 0.5);
    std::atomic<bool> quit { false };
    std::atomic<std::int64_t> played { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        std::size_t position = 0;
        while (! quit.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (c, i, tone[(position + (std::size_t) i) % tone.size()]);
            unit.processBlock (buffer, midi);
            position += block;
            played.fetch_add (block);
            std::this_thread::sleep_for (std::chrono::microseconds (5000)); // twice real time
        }
    });

    const auto file = folder.file ("converted.wav");
    recorder.startRecording (new juce::WavAudioFormat(), wavInfo (file, 44100));
    ASSERT_NE (results.waitFor (vqxfrm::kRecStarted), nullptr);
    const auto startedAt = played.load();
    // At least 288000 frames, or 600 blocks, pass after the started result while the calls below
    // run beside the audio thread.
    while (played.load() - startedAt < 48000 * 6)
    {
        recorder.getRecordingTimeMs();
        recorder.isWriterIdle();
        recorder.setSilenceThresholdDb (-31.0);
        recorder.setMinimumFreeStorage (1000000);
        testkit::pumpMessages (5);
    }
    recorder.stopRecording();
    // Blocks keep coming while the recorder stops. The pointer leads into the collector's vector
    // and stays valid because no messages are pumped after this.
    const auto* done = results.waitFor (vqxfrm::kRecFinished);
    // The thread is joined before the assertion, since a failed ASSERT returns from the test and
    // destroying a joinable std::thread ends the process.
    quit.store (true);
    audio.join();
    ASSERT_NE (done, nullptr);

    const auto captured = recorder.getCapturedFrames();
    double rate = 0.0;
    const auto audioFile = readWav (file, &rate);
    EXPECT_EQ (rate, 44100.0);
    // Six seconds captured, 288000 frames, come to 264600 frames in the file.
    EXPECT_NEAR (audioFile.getNumSamples(), captured * 44100.0 / graphRate, 64.0);
    // The result tells the length the file holds.
    EXPECT_NEAR (done->files[0].lengthMs, audioFile.getNumSamples() * 1000.0 / 44100.0, 1e-6);
    const float* left = audioFile.getReadPointer (0);
    EXPECT_NEAR (testkit::peakFrequency (left + 4410, 65536, 44100.0), 1000.0, 1.0);
    // A sine with a peak of 0.5 has an RMS of about 0.354, or -9.03 dB.
    EXPECT_NEAR (testkit::rmsDb (left + 4410, 65536), 20.0 * std::log10 (0.5 / std::sqrt (2.0)), 0.1);
    recorder.removeListener (&results);
}

} // namespace
