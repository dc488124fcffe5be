#include "StretchHarness.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_TimeStretchFGPR.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using stretchtest::SignalSource;
using vqxfrm::Float2;

TEST (TimeStretchFGPRThreads, WorkerIsNamedAndRunsFromConstruction)
{
    dsp::TimeStretchFGPR engine;
    EXPECT_EQ (engine.getThreadName(), juce::String ("FGPR:"));
    EXPECT_TRUE (engine.isThreadRunning());
}

TEST (TimeStretchFGPRThreads, StalledWorkerNeverDelaysABlock)
{
    constexpr int blockSize = 512;
    const double ratio = 1.08;
    const auto signal = testkit::sine (440.0, 44100.0, 44100 * 26, 0.5);
    auto* source = SignalSource::fromMono (signal);
    dsp::TimeStretchFGPR engine;
    engine.prepare (1024);
    engine.setAudioSource (source);
    engine.setSpeed (true, ratio);
    engine.reset (1000);

    testkit::SimulatedAudioThread audio;
    std::vector<Float2> block (blockSize), output;
    vqxfrm::ReadInfo info;
    int position = 1000;
    double slowestMs = 0.0;
    testkit::RealtimeGuard::resetViolations();

    // Blocks come at the audio rate, the worker's pace on a device. Under
    // ThreadSanitizer the worker's stretching runs several times slower than
    // real time, so there the blocks come at a quarter of that rate: the
    // worker then keeps the lead it has on a device, and what the test
    // judges (no block waits for the stall, the worker's output comes back
    // after one recovery) is the design's, not the race detector's cost.
#if defined(__SANITIZE_THREAD__)
    constexpr double kPaceFactor = 4.0;
#else
    constexpr double kPaceFactor = 1.0;
#endif
    const auto period = std::chrono::microseconds ((long long) (kPaceFactor * 1.0e6 * blockSize / 44100.0));
    auto next = std::chrono::steady_clock::now();
    // 160 blocks in real time, then more (up to 20 s of audio) until the
    // worker's output is back: on a loaded machine the worker may take longer
    // to catch up after the stall.
    constexpr int stallAt = 40, stallMs = 200, minimumBlocks = 160, maximumBlocks = 160 + 1720;
    int blocks = 0;
    for (; blocks < maximumBlocks && (blocks < minimumBlocks || ! engine.isPlayingWorkerOutput()); ++blocks)
    {
        if (blocks == stallAt)
            engine.stallWorkerForTesting (stallMs);
        audio.renderBlock ([&] (int) {
            const auto start = std::chrono::steady_clock::now();
            info.reset();
            position = engine.operate (position, block.data(), blockSize, &info, false);
            const auto ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
            testkit::RealtimeGuard::Suspend suspend;
            slowestMs = std::max (slowestMs, ms);
        });
        output.insert (output.end(), block.begin(), block.end());
        next += period;
        std::this_thread::sleep_until (next);
    }

    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    // No block waited for the stalled worker (a waiting block would take the
    // whole stall; the margin leaves room for a loaded machine's scheduling).
    EXPECT_LT (slowestMs, stallMs / 2.0);
    // No block fell silent: the internal stretcher covered the stall.
    for (std::size_t b = 2; b < output.size() / blockSize; ++b)
        ASSERT_GT (testkit::rmsDb (stretchtest::leftOf (output, b * blockSize, (b + 1) * blockSize)), -12.0) << b;
    // And the worker's output came back.
    EXPECT_TRUE (engine.isPlayingWorkerOutput());
    // The position reported is the one heard; the recovery's splices place
    // it within a few dozen frames (about a millisecond) of the tempo's.
    EXPECT_NEAR ((double) position, 1000.0 + ratio * blocks * blockSize, 64.0);
}
