/*
 * Tests AudioPlayerUnit with real files: tracks are written to a temporary folder, loaded,
 * rendered through processBlock and compared with a reference decode times the envelope gain.
 * Load, play and seek requests are followed by a render that carries them out, and listeners hear
 * of changes once messages are pumped. Because pages are read in the background, tests either hold
 * buffering still to get a fixed result or keep rendering until sound appears.
 */
#include "Audio/AudioSource/paging/MemoryAudioSource.h"
#include "Audio/AudioSource/paging/PagingTestSupport.h"
#include "EnvelopeGains.h"

#include "Source/Audio/AudioSource/BufferingThread.h"
#include "Source/Audio/Player/AudioPlayer/Unit/AudioPlayerUnit.h"

#include "support/CheckLog.h"
#include "support/MessageThread.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace vqxfrm;
using namespace pagingtest;

namespace
{
constexpr int kRate = 44100;
constexpr int kBlock = 256;
using playertest::kFade;

float gainAt (int level)
{
    return playertest::envelopeGain (level);
}

struct ChangeCounter : public IAudioPlayerStatListener
{
    void onAudioPlayerStateChanged (IAudioPlayerState*) override { ++stateChanges; }
    // The loaded flag is taken from the state during the callback, so it shows what a listener
    // sees at that moment.
    void onAudioPlayerSourceChanged (IAudioPlayerState* state) override
    {
        ++sourceChanges;
        lastLoaded = state->isLoaded();
    }
    std::atomic<int> stateChanges { 0 }, sourceChanges { 0 };
    bool lastLoaded = false;
};

// Buffering stands still while the fixture lives unless a test lets it go.
struct HeldBuffering
{
    HeldBuffering() { PagingAudioSource::BufferingThread::holdAll (true); }
    // The hold applies to the whole process. Releasing it here means that a failed ASSERT, which
    // leaves the test early, cannot keep buffering stopped for later tests.
    ~HeldBuffering() { PagingAudioSource::BufferingThread::holdAll (false); }
    void release() { PagingAudioSource::BufferingThread::holdAll (false); }
};

class AudioPlayerUnitTest : public ::testing::Test
{
protected:
    AudioPlayerUnitTest() { unit.prepareToPlay (kRate, kBlock); }

    const juce::AudioBuffer<float>& render (int count = kBlock)
    {
        // The last argument avoids reallocation, so counts up to the initial 1024 frames reuse the
        // same memory. Clearing first means a block the unit leaves alone reads as silence.
        buffer.setSize (2, count, false, false, true);
        buffer.clear();
        audio.renderBlock ([&] (int) { unit.processBlock (buffer, midi); });
        return buffer;
    }

    static bool isSilent (const juce::AudioBuffer<float>& block)
    {
        return block.getMagnitude (0, block.getNumSamples()) == 0.0f;
    }

    // Declared before the unit and so destroyed after it: the folder is still there while the unit
    // is torn down.
    testfiles::TempFolder folder;
    AudioPlayerUnit unit;
    testkit::SimulatedAudioThread audio;
    juce::AudioBuffer<float> buffer { 2, 1024 };
    juce::MidiBuffer midi;
};
} // namespace

TEST_F (AudioPlayerUnitTest, PlayBeforeThePagesArriveIsSilentOnTimeThenFadesIn)
{
    const auto file = writeTrack (folder, "t.flac", FileKind::flac, kRate, identifyingSamples (5 * kRate, kRate));
    const auto reference = decodeReference (file, kRate);
    HeldBuffering held;
    unit.load (file.getFullPathName());
    unit.play();

    testkit::RealtimeGuard::resetViolations();
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE (isSilent (render())) << "block " << i;
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    EXPECT_EQ (unit.getPlayingTimeMs(), 0);

    held.release();
    // The condition renders a block on each try, so when it succeeds the buffer holds the first
    // audible one. The head has waited at 0 until then, which is why sample i can be compared with
    // reference frame i.
    ASSERT_TRUE (waitUntil ([&] { return ! isSilent (render()); }));
    for (int i = 0; i < kBlock; ++i)
    {
        const float expected = reference[size_t (i)].left * (i < kFade ? gainAt (i) : gainAt (kFade - 1));
        ASSERT_NEAR (buffer.getSample (0, i), expected, 1.0e-6f) << "frame " << i;
    }
    EXPECT_TRUE (unit.isPlaying());
}

TEST_F (AudioPlayerUnitTest, SeekInMillisecondsMovesToTheSampleAndPlays)
{
    const auto file = writeTrack (folder, "t.wav", FileKind::wav, kRate, identifyingSamples (5 * kRate, kRate));
    // With buffering held, the head cannot advance during the render, so the position is exactly
    // the target: 1000 ms at 44,100 Hz is sample 44100.
    HeldBuffering held;
    unit.load (file.getFullPathName());
    render();
    unit.setPlayingTimeMs (1000, true);
    render();
    EXPECT_EQ (unit.getCore().getState().playingPos.load(), 44100);
    EXPECT_TRUE (unit.isPlaying());
    EXPECT_EQ (unit.getPlayingTimeMs(), 1000);
    EXPECT_EQ (unit.getTotalTimeMs(), 5000);

    // One sample is about 0.023 ms yet is reported as 1 ms, so the conversion rounds up.
    audio.renderBlock ([&] (int) { unit.getCore().doMovePlayingPos (nullptr, 1, false); });
    EXPECT_EQ (unit.getPlayingTimeMs(), 1);
}

TEST_F (AudioPlayerUnitTest, BlockLargerThanPreparedIsRenderedWithoutAllocating)
{
    const auto file = writeTrack (folder, "t.wav", FileKind::wav, kRate, identifyingSamples (5 * kRate, kRate));
    const auto reference = decodeReference (file, kRate);
    unit.load (file.getFullPathName());
    unit.play();
    ASSERT_TRUE (waitUntil ([&] { return ! isSilent (render()); }));
    // Read before the large block, this is the source frame of its first sample. The fade-in is
    // already over, so all 512 frames are expected at the steady gain.
    const int position = unit.getCore().getState().playingPos.load();

    testkit::RealtimeGuard::resetViolations();
    render (2 * kBlock);
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    for (int i = 0; i < 2 * kBlock; ++i)
        ASSERT_NEAR (buffer.getSample (1, i), reference[size_t (position + i)].right * gainAt (kFade - 1), 1.0e-6f) << i;
}

TEST_F (AudioPlayerUnitTest, UnloadEmptiesThePlayerAndTellsTheListeners)
{
    ChangeCounter counter;
    unit.addAudioPlayerStatListener (&counter);
    const auto file = writeTrack (folder, "t.wav", FileKind::wav, kRate, identifyingSamples (kRate, kRate));
    unit.load (file.getFullPathName());
    // The render carries out the load, and pumping then delivers the notification; unloading below
    // needs the same two steps.
    render();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return counter.sourceChanges.load() == 1; }));
    EXPECT_TRUE (unit.isLoaded());
    EXPECT_TRUE (counter.lastLoaded);

    unit.unload();
    render();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return counter.sourceChanges.load() == 2; }));
    EXPECT_FALSE (unit.isLoaded());
    EXPECT_FALSE (counter.lastLoaded);
    // The counter is local while the unit belongs to the fixture, so it must be removed before it
    // goes out of scope.
    unit.removeAudioPlayerStatListener (&counter);
}

TEST_F (AudioPlayerUnitTest, DeadListenerIsDroppedAndTheNextOneStillTold)
{
    testkit::CheckLog log;
    ChangeCounter doomed, survivor;
    unit.addAudioPlayerStatListener (&doomed);
    unit.addAudioPlayerStatListener (&survivor);
    // The object itself still exists, so its count can be read at the end to show that it was
    // never called. The survivor is registered after it, which proves that the broadcast goes on
    // past the dead entry.
    killLivenessWord (&doomed);

    const auto file = writeTrack (folder, "t.wav", FileKind::wav, kRate, identifyingSamples (kRate, kRate));
    unit.load (file.getFullPathName());
    render();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return survivor.sourceChanges.load() == 1; }));
    EXPECT_EQ (doomed.sourceChanges.load(), 0);
    EXPECT_TRUE (log.contains ("StatBroadcaster - notifyToListeners"));
    unit.removeAudioPlayerStatListener (&survivor);
}
