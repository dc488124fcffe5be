/*
 * Checks how a TimeStampProcessor spreads jog counts that carry time stamps over audio blocks. A
 * test queues counts, touches or settings, then runs blocks through TimeStampRig, which moves a
 * manual clock on by the length of the block, and reads what the RecordingProcessor behind the
 * processor was handed. Nothing is expected downstream before a block runs, so the cases queue
 * first and render afterwards. The clock is shared by the whole process, which is why the rig sets
 * it on construction and returns it to system time on destruction.
 */
#include "JogTestSupport.h"

#include "Source/controller/jog/TimeStampProcessor.h"

#include <gtest/gtest.h>

#include <numeric>

using DjController::JogClock;
using DjController::TimeStampProcessor;
using Variant = DjController::TimeStampProcessor::Variant;
using jogtest::RecordingProcessor;

namespace
{

constexpr int kBlock = jogtest::kBlockFrames;
constexpr int kRate = jogtest::kBlockRate;
using jogtest::kBlockMs;

struct TimeStampRig
{
    explicit TimeStampRig (Variant variant, double intervalMs = 2.0) : processor (variant, 1, intervalMs)
    {
        JogClock::setManualMs (100000.0);
        processor.setNext (&next);
    }
    ~TimeStampRig() { JogClock::useSystemTime(); }

    void block (int samples = kBlock)
    {
        processor.processPreCommand (samples, kRate);
        // The clock moves between the two halves, so the first sees the start of the block and the
        // second its end; 4410 samples move it by 100 ms.
        JogClock::advanceManualMs (samples * 1000.0 / kRate);
        processor.processPostRendering (samples, kRate, 0);
    }

    TimeStampProcessor processor;
    RecordingProcessor next;
};

} // namespace

TEST (TimeStampProcessor, UsbScratchReplaysCountsAtThePaceTheyCame)
{
    TimeStampRig rig (Variant::usbScratch);
    for (const double t : { 0.0, 2.0, 4.0, 6.0 })
        rig.processor.process (3.0, t);
    for (int i = 0; i < 30; ++i)
        rig.block();
    const auto handed = rig.next.processed();
    ASSERT_GE (handed.size(), 3u);
    // The first entry is spread over 56 ms, so a block of about 5.805 ms takes 3 * 5.805 / 56 =
    // 0.311 of its 3 counts.
    EXPECT_NEAR (handed[0], 3.0 * kBlockMs / 56.0, 1e-9); // 0.311
    EXPECT_NEAR (handed[0], 0.311, 5e-4);
    EXPECT_NEAR (handed[1], 11.397, 5e-4);
    EXPECT_NEAR (handed[2], 0.293, 5e-4);
    // 0.311 + 11.397 + 0.293 already gives the 4 * 3 queued counts up to rounding, so the
    // remaining blocks must add nothing.
    EXPECT_NEAR (std::accumulate (handed.begin(), handed.end(), 0.0), 12.0, 1e-12);
    EXPECT_TRUE (rig.next.saw ("stop")) << "the quiet time ends the input";
    EXPECT_TRUE (rig.processor.isIdle());
}

TEST (TimeStampProcessor, BluetoothZeroWhileInactiveLeavesItInactive)
{
    TimeStampRig rig (Variant::bleScratch, 5.0);
    rig.processor.process (0.0, 0.0);
    rig.block();
    EXPECT_TRUE (rig.processor.isIdle());
    EXPECT_TRUE (rig.next.processed().empty());
}

TEST (TimeStampProcessor, BluetoothEmptyBlockHoldsTheSpeedAndQuietEndsTheInput)
{
    TimeStampRig rig (Variant::bleScratch, 5.0);
    rig.processor.process (1.0, 0.0);
    // The first entry spans 100 ms: 17 blocks take shares of it, the 18th
    // takes the rest and finds nothing after it.
    std::vector<double> handed;
    int blocksUntilStop = 0;
    // The limit of 60 blocks, about 348 ms, keeps the loop finite if no stop comes. The counter
    // includes the block that stopped, hence the - 1 further down.
    for (int i = 0; i < 60 && ! rig.next.saw ("stop"); ++i, ++blocksUntilStop)
        rig.block();
    handed = rig.next.processed();
    ASSERT_GT (handed.size(), 18u);
    EXPECT_NEAR (handed[0], kBlockMs / 100.0, 1e-12);
    EXPECT_EQ (handed[18], 1000.0) << "a block without jog data repeats the last speed";
    // The last non-zero count went in block 18 (at about 104 ms); the input
    // ends with the first block more than 100 ms later.
    const double lastCountAt = 17 * kBlockMs, stopAt = (blocksUntilStop - 1) * kBlockMs;
    // 100 / 5.805 is 17.2, so the stop falls 18 blocks after the last count, at about 104.5 ms.
    EXPECT_GT (stopAt - lastCountAt, 100.0);
    EXPECT_LE (stopAt - lastCountAt, 100.0 + kBlockMs);
    EXPECT_TRUE (rig.next.saw ("flush"));
    EXPECT_TRUE (rig.processor.isIdle());
}

TEST (TimeStampProcessor, SearchReversalHandsOnEveryQueuedCountAtOnce)
{
    for (const auto variant : { Variant::usbSearch, Variant::bleSearch })
    {
        TimeStampRig rig (variant);
        rig.processor.process (2.0, 0.0);
        rig.processor.process (2.0, 2.0);
        rig.processor.process (-2.0, 4.0);
        rig.block();
        const auto handed = rig.next.processed();
        ASSERT_EQ (handed.size(), 1u);
        // The queue holds 2 + 2 - 2 = 2, handed on in a single call instead of in timed shares.
        EXPECT_DOUBLE_EQ (handed[0], 2.0) << rig.processor.getName();
    }
}

TEST (TimeStampProcessor, PlainVariantCapsLongGapsAtTheMessageInterval)
{
    TimeStampRig rig (Variant::plain, 2.0);
    rig.processor.process (1.0, 0.0);  // 2 ms
    rig.processor.process (1.0, 12.0); // 12 ms > maxGap 5: 2 ms
    rig.block (44);                    // 0.998 ms
    rig.block (132);                   // 2.993 ms: the rest of the first, the second
    const auto handed = rig.next.processed();
    ASSERT_EQ (handed.size(), 2u);
    // The first block takes 0.998 of 2 ms; the second takes the remaining 1.002 ms and 1.991 ms of
    // the next entry, 1.996 counts in all. Spread over 12 ms, the second entry would add only
    // 0.166.
    EXPECT_NEAR (handed[0] + handed[1], 1.0 + 0.5 * (2.993 - 1.002), 0.01);
}

TEST (TimeStampProcessor, TouchAndReleaseInOneBlockPassOnlyTheReleaseAfterIt)
{
    TimeStampRig rig (Variant::usbScratch);
    rig.processor.setTouch (true, 0.0);
    rig.processor.setTouch (false, 0.0);
    rig.block();
    ASSERT_EQ (rig.next.calls.size(), 1u);
    EXPECT_EQ (rig.next.calls[0].what, "release");
}

TEST (TimeStampProcessor, ZeroLengthBlocksHandNothingOn)
{
    TimeStampRig rig (Variant::usbScratch);
    rig.processor.process (3.0, 0.0);
    rig.block (0);
    // Called directly because block() passes kRate; a rate of zero must not reach a division or
    // use up queued time.
    rig.processor.processPreCommand (256, 0);
    EXPECT_TRUE (rig.next.processed().empty());
    rig.block();
    const auto handed = rig.next.processed();
    ASSERT_EQ (handed.size(), 1u);
    EXPECT_TRUE (std::isfinite (handed[0]));
    // Still the full first share, so the empty blocks took nothing from the entry.
    EXPECT_NEAR (handed[0], 3.0 * kBlockMs / 56.0, 1e-12);
}

TEST (TimeStampProcessor, SettingsReachTheChainAtTheNextBlock)
{
    TimeStampRig rig (Variant::usbScratch);
    rig.processor.setVinyl (false);
    rig.processor.setJogPause (true, 0.0);
    rig.processor.setCountPerRotate (420);
    EXPECT_TRUE (rig.next.calls.empty()) << "nothing reaches the chain off the audio thread";
    rig.block();
    EXPECT_TRUE (rig.next.saw ("vinyl"));
    EXPECT_TRUE (rig.next.saw ("jogPause"));
    EXPECT_TRUE (rig.next.saw ("countPerRotate"));
}

TEST (TimeStampProcessor, FullRingDropsAndCountsNewCounts)
{
    TimeStampRig rig (Variant::usbScratch);
    const int capacity = DjController::JogCountTimeRingBuffer::kCapacity - 1;
    for (int i = 0; i < capacity + 5; ++i)
        rig.processor.process (1.0, i * 2.0);
    EXPECT_EQ (rig.processor.getDroppedCount(), 5u);
    // What was queued is intact: the blocks hand on exactly the kept counts.
    double total = 0.0;
    for (int i = 0; i < 5000 && ! rig.next.saw ("stop"); ++i)
    {
        rig.block (4410); // 100 ms
        for (const double c : rig.next.processed())
            total += c;
        // Only the counts already added are removed, so none is added twice and a recorded "stop"
        // stays visible to the loop condition.
        rig.next.calls.erase (std::remove_if (rig.next.calls.begin(), rig.next.calls.end(),
                                              [] (const jogtest::Handed& h) { return h.what == "process"; }),
                              rig.next.calls.end());
    }
    EXPECT_NEAR (total, (double) capacity, 1e-6);
}
