/*
 * Tests the test kit itself, so that other tests can rely on its results. The guard is tried both
 * ways: forbidden calls on the simulated audio thread must be counted, and permitted ones must
 * leave the count at zero. The signal measurements are compared with values known from the
 * generated input. Violation counts outlive a single guard, so the guard tests reset them before
 * rendering.
 */
#include "support/CheckLog.h"
#include "support/RealtimeGuard.h"
#include "support/Signals.h"
#include "support/SimulatedAudioThread.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

using testkit::RealtimeGuard;

TEST (TestKit, GuardCatchesAllocationLockSleepAndWriteOnTheAudioThread)
{
    if (! RealtimeGuard::isAvailable())
        GTEST_SKIP() << "no interposer in this build";

    struct Case
    {
        const char* name;
        RealtimeGuard::Kind kind;
        std::function<void()> work;
    };
    // Each call is one the optimiser must keep: an allocation whose pointer
    // is stored (a new/delete pair that nothing observes may be dropped) and
    // a write whose size it cannot see (a zero-length write is folded away).
    std::mutex mutex;
    static const char* volatile text = "";
    static volatile std::size_t noBytes = 0;
    const Case cases[] = {
        { "new", RealtimeGuard::Kind::allocate, [] {
              char* volatile kept = new char[100];
              delete[] kept;
          } },
        { "malloc", RealtimeGuard::Kind::allocate, [] {
              void* volatile kept = std::malloc (noBytes + 100);
              std::free (kept);
          } },
        { "mutex", RealtimeGuard::Kind::lock, [&] { std::lock_guard<std::mutex> lock (mutex); } },
        { "sleep", RealtimeGuard::Kind::sleep, [] { std::this_thread::sleep_for (std::chrono::microseconds (1)); } },
        { "fwrite", RealtimeGuard::Kind::write, [] { std::fwrite (text, 1, noBytes, stderr); } },
    };

    testkit::SimulatedAudioThread audio;
    for (const auto& c : cases)
    {
        // Clears what the previous case counted, so a kind that no longer registers cannot pass on
        // old violations.
        RealtimeGuard::resetViolations();
        audio.renderBlock ([&] (int) { c.work(); });
        EXPECT_GT (RealtimeGuard::violationCount (c.kind), 0u) << c.name;
    }
}

TEST (TestKit, CleanAudioCodePassesTheGuardAndIsTheAudioThread)
{
    RealtimeGuard::resetViolations();
    std::mutex mutex;
    bool wasAudioThread = false;
    float sum = 0.0f;
    testkit::SimulatedAudioThread audio;
    // The captured variables need no atomics: renderBlocks returns only after the last block has
    // finished, and the test thread reads them after that.
    audio.renderBlocks (10, [&] (int block) {
        wasAudioThread = vqxfrm::SystemThreadIdentifier::isAudioThread();
        // try_lock never waits, so the guard must not count it as a blocking lock.
        if (mutex.try_lock())
            mutex.unlock();
        sum += (float) block;
        VQX_CHECK_FAILED ("renderBlock"); // check reports are real-time safe
    });
    EXPECT_TRUE (wasAudioThread);
    EXPECT_FALSE (vqxfrm::SystemThreadIdentifier::isAudioThread());
    // Block indices 0 to 9 add up to 45, which shows that all ten blocks ran with consecutive
    // indices.
    EXPECT_EQ (sum, 45.0f);
    EXPECT_EQ (RealtimeGuard::violationCount(), 0u) << RealtimeGuard::describeViolations();
}

TEST (TestKit, CheckLogComposesFileAndMethod)
{
    testkit::CheckLog log;
    vqxfrm::CheckMessage::report ("/a/b/FastMessageBuffer.h", "allocateBlock");
    // The expected entry has neither the directory nor the extension of the reported path.
    EXPECT_TRUE (log.contains ("FastMessageBuffer - allocateBlock"));
}

TEST (TestKit, SignalMeasurements)
{
    const auto tone = testkit::sine (1000.0, 44100.0, 44100, 1.0);
    // The FFT takes 32768 of the 44100 samples, giving bins about 1.35 Hz apart, so the 0.05 Hz
    // tolerance also tests the interpolation between bins.
    EXPECT_NEAR (testkit::peakFrequency (tone, 44100.0), 1000.0, 0.05);
    EXPECT_NEAR (testkit::rmsDb (tone), -3.0103, 0.01);
    EXPECT_LT (testkit::outOfBandDb (tone, 44100.0, 1000.0, 20.0), -60.0);

    const auto clicks = testkit::clickTrack (120.0, 44100.0, 44100 * 2, 100);
    const auto found = testkit::onsets (clicks);
    // At 120 BPM clicks are 22050 samples apart: 100, 22150, 44200 and 66250 fit in the 88200
    // samples, while the next, 88300, does not.
    ASSERT_EQ (found.size(), 4u);
    EXPECT_EQ (found[0], 100u);
    EXPECT_EQ (found[1], 100u + 22050u);
    EXPECT_GT (testkit::largestJump (clicks), 0.8f);
}
