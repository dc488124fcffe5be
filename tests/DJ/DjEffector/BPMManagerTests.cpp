/*
 * Runs a tempo clock block by block and checks its BPM, its beat position and who hears about a
 * change. The tempo comes from a master's play head or from the tap detector, and stays at 120
 * when neither supplies one. A tapped tempo reaches the quantise listeners inside the block, on
 * the audio thread, while ordinary listeners get it from a queued task that timerCallback runs.
 * Tests that use an audio thread stop the callbacker's own timer and make that call by hand, so
 * they decide when the task runs.
 */
#include "FxTestSupport.h"

#include "Source/Audio/Sync/ISyncMaster.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "tests/support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vqxfrm;

namespace
{
struct RecordingListener : BPMManager::Listener
{
    void onTapBpmApplied (BPMManager*) override
    {
        ++taps;
        // Keeping the thread id lets a test tell a call made inside the audio block from one
        // delivered later by the timer callback.
        tapThread = std::this_thread::get_id();
    }
    void onBPMChanged (BPMManager* m) override
    {
        ++changes;
        lastBpm = m->getBpm();
    }
    int taps = 0, changes = 0;
    double lastBpm = 0.0;
    std::thread::id tapThread;
};

// A deck-like master: publishes a running record at its tempo.
class TestMaster : public ISyncMaster
{
public:
    explicit TestMaster (double bpm)
    {
        record.bpm = bpm;
        record.masterRunning = true;
        record.isPlaying = true;
        record.ppqPosition = 0.0;
        record.source = this;
    }
    const PlayHeadInfo* getPlayHead() const override { return &record; }
    PlayHeadInfo* getOwnPlayHead() override { return &record; }
    int getSubPriorityAsSyncMaster (int, bool, bool, bool) override { return 0; }
    // Frames are turned into beats at the current tempo: 512 frames at 120 BPM are 512 * 120 /
    // 2646000, about 0.0232 beats.
    void advance (int frames) { record.ppqPosition += frames * record.bpm / (60.0 * 44100.0); }
    PlayHeadInfo record;
};

void tick (BPMManager& manager, int frames)
{
    // The buffer has no channels because the clock needs just its length in frames.
    juce::AudioBuffer<float> buffer (0, frames);
    juce::MidiBuffer midi;
    manager.processBlock (buffer, midi);
}
} // namespace

TEST (BPMManager, LimitsTempoAndTimeSignature)
{
    EXPECT_EQ (BPMManager::limitBPM (10.0), 20.0);
    EXPECT_EQ (BPMManager::limitBPM (0.0), 20.0);
    EXPECT_EQ (BPMManager::limitBPM (2000.0), 1000.0);
    EXPECT_EQ (BPMManager::limitBPM (128.0), 128.0);
    // A zero in either part cannot form a time signature, so that part becomes 4, while a valid
    // 3/4 is kept.
    const auto fixed = BPMManager::limitTimeSigniture ({ 0, 4 });
    EXPECT_EQ (fixed.numerator, 4);
    EXPECT_EQ (fixed.denominator, 4);
    EXPECT_EQ (BPMManager::limitTimeSigniture ({ 4, 0 }).denominator, 4);
    const auto kept = BPMManager::limitTimeSigniture ({ 3, 4 });
    EXPECT_EQ (kept.numerator, 3);
}

TEST (BPMManager, WithoutMasterOrTapTheClockKeeps120AndIsQuiet)
{
    AudioThreadCallbacker callbacker (4096);
    BPMManager manager (&callbacker);
    RecordingListener listener;
    manager.addListener (&listener);
    for (int i = 0; i < 100; ++i)
        tick (manager, 512);
    EXPECT_EQ (manager.getClockBpm(), 120.0);
    // At 120 BPM a beat lasts 22050 frames, so 51200 frames make about 2.32 beats.
    EXPECT_NEAR (manager.getBeatPosition(), 100 * 512 / 22050.0, 1e-9);
    EXPECT_EQ (listener.changes + listener.taps, 0);
    manager.removeListener (&listener);
}

TEST (BPMManager, TappedTempoRunsTheNextBlockAndTellsQuantiseManagersAtOnce)
{
    AudioThreadCallbacker callbacker (4096);
    // Without this the timer could deliver the task on its own, and the check that the listener
    // has heard nothing yet would depend on timing.
    callbacker.stopTimer();
    BPMManager manager (&callbacker);
    RecordingListener quantizer, listener;
    manager.addQuantizeListener (&quantizer);
    manager.addListener (&listener);
    manager.setSource (BPMManager::tapSource);
    manager.getTapDetector().setTappedTempo (100.0);

    testkit::SimulatedAudioThread audio;
    audio.renderBlock ([&] (int) { tick (manager, 512); });
    EXPECT_EQ (manager.getClockBpm(), 100.0);
    EXPECT_EQ (quantizer.taps, 1);
    EXPECT_EQ (quantizer.tapThread, audio.id());
    EXPECT_EQ (listener.taps, 0);              // not yet: it travels as a task
    callbacker.timerCallback();                // the message thread's tick
    EXPECT_EQ (listener.taps, 1);
    EXPECT_EQ (listener.tapThread, std::this_thread::get_id());
    // The clock restarted its count with the tap.
    EXPECT_NEAR (manager.getBeatPosition(), 512 * 100.0 / (60.0 * 44100.0), 1e-9);
    manager.removeListener (&listener);
    manager.removeQuantizeListener (&quantizer);
    // The audio thread id is shared by the whole process, so it is cleared before the next test
    // runs.
    SystemThreadIdentifier::clearAudioThreadId();
}

TEST (BPMManager, ATappedTempoOfZeroIsLimitedNotDividedBy)
{
    BPMManager manager (nullptr);
    manager.setSource (BPMManager::tapSource);
    // A tempo of 0 would give a beat of endless length. It is raised to the lower limit of 20, so
    // the position still moves.
    manager.getTapDetector().setTappedTempo (0.0);
    tick (manager, 512);
    EXPECT_EQ (manager.getClockBpm(), 20.0);
    EXPECT_GT (manager.getBeatPosition(), 0.0);
}

TEST (BPMManager, AMasterTempoChangeSendsOneNotification)
{
    BPMManager manager (nullptr);
    RecordingListener listener;
    manager.addListener (&listener);
    TestMaster master (120.0);
    manager.setMaster (&master);
    for (int i = 0; i < 50; ++i)
    {
        master.advance (512);
        tick (manager, 512);
    }
    // The master runs at 120, the tempo the clock already has, so taking it over is not a change.
    EXPECT_EQ (listener.changes, 0);
    master.record.bpm = 126.0;
    for (int i = 0; i < 50; ++i)
    {
        master.advance (512);
        tick (manager, 512);
    }
    // The new tempo is seen in each of the 50 blocks but reported only in the first one that
    // differs.
    EXPECT_EQ (listener.changes, 1);
    EXPECT_EQ (manager.getBpm(), 126.0);
    EXPECT_EQ (listener.lastBpm, 126.0);

    // Below 40 BPM the master is ignored and the clock runs free.
    master.record.bpm = 30.0;
    tick (manager, 512);
    EXPECT_EQ (manager.getClockBpm(), 126.0);
    manager.removeListener (&listener);
}

TEST (BPMManager, NotificationsForARemovedListenerOrAGoneManagerAreSkipped)
{
    // The callbacker and both listeners are declared outside the inner scope, so they outlive the
    // manager and can still be used after it is destroyed.
    AudioThreadCallbacker callbacker (4096);
    callbacker.stopTimer();
    RecordingListener kept, removed;
    {
        BPMManager manager (&callbacker);
        manager.addListener (&kept);
        manager.addListener (&removed);
        manager.setSource (BPMManager::tapSource);
        testkit::SimulatedAudioThread audio;
        manager.getTapDetector().setTappedTempo (90.0);
        audio.renderBlock ([&] (int) { tick (manager, 512); });
        // The listener is removed after the tap was queued but before the task runs, so the list
        // has to be looked up at delivery, not when the task is made.
        manager.removeListener (&removed);
        callbacker.timerCallback();
        EXPECT_EQ (kept.taps, 1);
        EXPECT_EQ (removed.taps, 0);

        // This second tap leaves a task waiting when the scope ends and the manager is destroyed.
        // The callback after the scope must drop it, so kept.taps stays at 1.
        manager.getTapDetector().setTappedTempo (95.0);
        audio.renderBlock ([&] (int) { tick (manager, 512); });
    }
    callbacker.timerCallback();   // the manager has gone: nothing runs
    EXPECT_EQ (kept.taps, 1);
    SystemThreadIdentifier::clearAudioThreadId();
}
