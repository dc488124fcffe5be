// The stereo sample queue with a writer and a reader on two threads, and
// the input adjuster's calibration steps made while another thread renders.
#include "Source/Audio/DSP/FloatModule/Adjuster/InputAdjusterUnit.h"
#include "Source/Audio/DSP/FloatModule/Adjuster/StereoSampleFifo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cmath>
#include <thread>
#include <vector>

using namespace vqxfrm;

namespace
{
// The writer sends the sample numbers 1, 2, 3, ... `total` (a whole number
// of blocks) on the left and their negatives on the right, in blocks of
// `block`; the reader takes chunks of
// 1 to 37 samples as fast as it can. What the reader gets must be samples
// the writer sent, in order, each pair whole, each chunk a run of
// consecutive numbers (only the writer's drops make gaps, between chunks).
struct QueueRace
{
    long long received = 0, chunks = 0, gaps = 0, lastSeen = 0;
    bool pairsWhole = true, ordered = true, chunksConsecutive = true;

    void run (StereoSampleFifo& fifo, int block, long long total)
    {
        std::atomic<bool> done { false };
        std::thread writer ([&]
        {
            std::vector<float> l ((size_t) block), r ((size_t) block);
            for (long long next = 1; next <= total;)
            {
                for (int i = 0; i < block; ++i, ++next)
                {
                    l[(size_t) i] = (float) next;
                    r[(size_t) i] = -(float) next;
                }
                fifo.write (l.data(), r.data(), block);
                if ((next / block) % 16 == 0)
                    std::this_thread::yield();
            }
            done.store (true, std::memory_order_release);
        });

        std::vector<float> l (64), r (64);
        for (int want = 1;; want = want % 37 + 1)
        {
            const bool finished = done.load (std::memory_order_acquire);
            const int got = fifo.read (l.data(), r.data(), want);
            check (l, r, got);
            if (got == 0 && finished && fifo.getNumReady() == 0)
                break;
        }
        writer.join();
    }

    void check (const std::vector<float>& l, const std::vector<float>& r, int got)
    {
        if (got == 0)
            return;
        ++chunks;
        received += got;
        for (int i = 0; i < got; ++i)
        {
            const auto value = (long long) l[(size_t) i];
            pairsWhole = pairsWhole && r[(size_t) i] == -l[(size_t) i];
            if (i > 0)
                chunksConsecutive = chunksConsecutive && value == (long long) l[(size_t) i - 1] + 1;
        }
        const auto first = (long long) l[0];
        ordered = ordered && first > lastSeen;
        gaps += first > lastSeen + 1 ? 1 : 0;
        lastSeen = (long long) l[(size_t) got - 1];
    }
};
} // namespace

TEST (StereoSampleFifoConcurrency, KeepNewestNeverHandsOutAnOverwrittenSample)
{
    // Whole blocks of 48; samples stay exact in float up to 2^24.
    constexpr long long total = 48 * 20'000;
    StereoSampleFifo fifo (61, true);
    QueueRace race;
    race.run (fifo, 48, total);
    EXPECT_TRUE (race.pairsWhole);
    EXPECT_TRUE (race.ordered);
    EXPECT_TRUE (race.chunksConsecutive);
    // The newest samples are kept: the last one sent is the last one read.
    EXPECT_EQ (race.lastSeen, total);
    EXPECT_GT (race.chunks, 0);
    std::printf ("keep newest: %lld of %lld samples read in %lld chunks, %lld gaps\n", race.received, total,
                 race.chunks, race.gaps);
}

TEST (StereoSampleFifoConcurrency, DroppingModeDeliversInOrder)
{
    constexpr long long total = 2'000'000;
    StereoSampleFifo fifo (257);
    QueueRace race;
    race.run (fifo, 64, total);
    EXPECT_TRUE (race.pairsWhole);
    EXPECT_TRUE (race.ordered);
    EXPECT_GT (race.received, 0);
    EXPECT_LE (race.received, total);
}

TEST (InputAdjusterConcurrency, CalibrationStepsWhileAnotherThreadRenders)
{
    InputAdjusterUnit unit;
    unit.setTap (std::make_unique<StereoSampleFifo> (2048, true));
    unit.prepareToPlay (44100.0, 512);
    unit.startAutoCalibration();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        long long frame = 0;
        while (! stop.load (std::memory_order_acquire))
        {
            for (int i = 0; i < 512; ++i, ++frame)
            {
                const double phase = 2.0 * M_PI * 1000.0 * (double) frame / 44100.0;
                buffer.setSample (0, i, (float) (0.5 * std::sin (phase)));
                buffer.setSample (1, i, (float) (0.25 * std::cos (phase)));
            }
            unit.processBlock (buffer, midi);
            blocks.fetch_add (1, std::memory_order_relaxed);
        }
    });

    // The level step raises the weaker right channel; the steps here come as
    // fast as the test can make them (the timers' pacing does not matter to
    // the hand-over).
    std::vector<float> l (256), r (256);
    while (blocks.load (std::memory_order_relaxed) < 100)
        std::this_thread::yield();
    for (int i = 0; i < 400; ++i)
    {
        unit.timerCallback (InputAdjusterUnit::kLevelTimer);
        unit.timerCallback (InputAdjusterUnit::kPhaseTimer);
        (void) unit.getMeanSquare (true);
        (void) unit.getPhaseRatio();
        unit.getTap()->read (l.data(), r.data(), 256);
        if (i % 20 == 0)
            std::this_thread::yield();
        if (! unit.isCalibrating())
            break;
    }
    stop.store (true, std::memory_order_release);
    audio.join();
    // How far the level step got depends on how the two threads were
    // scheduled (the calibration's outcome is checked on a simulated clock in
    // InputAdjusterTests); here only the direction of the hand-over counts.
    EXPECT_EQ (unit.getGainLeft(), 1.0f);
    EXPECT_GE (unit.getGainRight(), 1.0f);
}
