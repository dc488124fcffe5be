/*
 * Checks how a source made of several slots moves playback from one slot to another, at once or at
 * a chosen sample, and how it holds, replaces and drops the sources in its slots. The tests share
 * a fixture whose frames carry both a slot and a frame number, so one sample shows which source
 * was read and where. A deferred switch is armed first, then completed either by reading across
 * the switch sample or by an outside call to onWarped.
 */
#include "MemoryAudioSource.h"

#include "Source/Audio/AudioSource/MultiSlotAudioSource.h"

#include "support/CheckLog.h"

#include <gtest/gtest.h>

#include <array>

using namespace vqxfrm;
using pagingtest::MemoryAudioSource;

namespace
{
struct SlotCountingListener : public IStereoAudioSource::IWarpListener
{
    void onWarped (IStereoAudioSource*) override { ++calls; }
    int calls = 0;
};

// A four-slot source as the sampler builds it, slot i holding a source whose
// left lane reads frame + 100000 * (i + 1).
struct FourSlots
{
    FourSlots()
    {
        // The slots must exist before they are filled, because setAudioSource turns down an index
        // at or past their count.
        for (int i = 0; i < 4; ++i)
            multi->addSlot();
        for (int i = 0; i < 4; ++i)
        {
            clips[size_t (i)] = new MemoryAudioSource (44100);
            clips[size_t (i)]->offset = 100000.0f * float (i + 1);
            multi->setAudioSource (clips[size_t (i)], i);
        }
        multi->addWarpListener (&listener);
    }

    // Which slot a frame came from.
    static int slotOf (const Float2& frame) { return int (frame.left / 100000.0f) - 1; }
    // Float holds whole numbers exactly up to 2^24, so nothing is lost here: 300024 splits into
    // slot 2 and frame 24.
    static int frameOf (const Float2& frame) { return int (frame.left) % 100000; }

    StereoAudioSourcePtr<MultiSlotAudioSource> multi { new MultiSlotAudioSource() };
    // Plain pointers, valid only while the multi-slot source keeps its references: emptying a slot
    // can destroy the clip behind the entry.
    std::array<MemoryAudioSource*, 4> clips {};
    SlotCountingListener listener;
};
} // namespace

TEST (MultiSlotAudioSource, DeferredSwitchReadsTheOutgoingSlotUpToTheSwitchSample)
{
    FourSlots f;
    f.multi->switchSlot (2, 1000, 0);
    EXPECT_EQ (f.multi->getSelectedSlot(), 2);
    EXPECT_EQ (f.multi->getOutgoingSlot(), 0);
    EXPECT_EQ (f.multi->getNmSamplesToDiscontinuousPoint (600, false), 400);
    EXPECT_EQ (f.multi->getExitPosition (false), (SamplePosition { 0, 2 }));
    // Sample 999 is the last of the outgoing slot and is followed by frame 0 of slot 2; 500 simply
    // goes on to 501, with -1 for no change of slot.
    EXPECT_EQ (f.multi->getNextSamplePosition (999, false), (SamplePosition { 0, 2 }));
    EXPECT_EQ (f.multi->getNextSamplePosition (500, false), (SamplePosition { 501, -1 }));

    std::vector<Float2> block (512);
    ReadInfo info;
    // Sample 1000 lies at offset 1000 - 512 = 488 of this block. The other 24 frames come from
    // slot 2, so the returned position is 24.
    int position = f.multi->read (block.data(), 512, 512, false, &info, true);
    EXPECT_EQ (FourSlots::slotOf (block[487]), 0);
    EXPECT_EQ (FourSlots::frameOf (block[487]), 999);
    EXPECT_EQ (info.warpOffsets, std::vector<int> { 488 });
    EXPECT_EQ (FourSlots::slotOf (block[488]), 2);
    EXPECT_EQ (FourSlots::frameOf (block[488]), 0);
    EXPECT_EQ (position, 24);
    EXPECT_EQ (f.multi->getOutgoingSlot(), -1);
    EXPECT_EQ (f.listener.calls, 1);

    info.reset();
    f.multi->read (block.data(), position, 512, false, &info, true);
    EXPECT_EQ (FourSlots::slotOf (block[0]), 2);
    EXPECT_EQ (FourSlots::frameOf (block[511]), 24 + 511);
}

TEST (MultiSlotAudioSource, SwitchCompletedByTheStretchEnginesOnWarped)
{
    FourSlots f;
    f.multi->switchSlot (2, 1000, 0);
    f.multi->onWarped (true);
    EXPECT_EQ (f.multi->getOutgoingSlot(), -1);
    EXPECT_EQ (f.multi->getWarpPoint(), nullptr);
    std::vector<Float2> frame (1);
    f.multi->readSimply (frame.data(), 10, 1, false);
    EXPECT_EQ (FourSlots::slotOf (frame[0]), 2);
}

TEST (MultiSlotAudioSource, ImmediateSwitchAndSwitchToTheSelectedSlot)
{
    FourSlots f;
    f.multi->switchSlot (0, 100, 0);
    EXPECT_EQ (f.multi->getOutgoingSlot(), -1);
    EXPECT_EQ (f.listener.calls, 0);

    // A switch sample of -1 means now: no outgoing slot is left to play out and the listener hears
    // of it during the call.
    f.multi->switchSlot (3, -1, 0);
    EXPECT_EQ (f.multi->getSelectedSlot(), 3);
    EXPECT_EQ (f.listener.calls, 1);
    std::vector<Float2> frame (1);
    f.multi->readSimply (frame.data(), 10, 1, false);
    EXPECT_EQ (FourSlots::slotOf (frame[0]), 3);
}

TEST (MultiSlotAudioSource, SecondDeferredSwitchRearmsFromTheNewSelection)
{
    FourSlots f;
    f.multi->switchSlot (1, 1000, 0);
    f.multi->switchSlot (2, 2000, 50);
    // Slot 1 was selected but not yet reached when the second switch came, and still it becomes
    // the outgoing slot.
    EXPECT_EQ (f.multi->getOutgoingSlot(), 1);
    EXPECT_EQ (f.multi->getSelectedSlot(), 2);
    ASSERT_NE (f.multi->getWarpPoint(), nullptr);
    EXPECT_EQ (f.multi->getWarpPoint()->entrance, (SamplePosition { 2000, 1 }));
    EXPECT_EQ (f.multi->getWarpPoint()->exit, (SamplePosition { 50, 2 }));
}

TEST (MultiSlotAudioSource, SlotsAreFilledOnlyWithinTheirCount)
{
    testkit::CheckLog log;
    FourSlots f;
    auto* extra = new MemoryAudioSource (10);
    StereoAudioSourcePtr<MemoryAudioSource> holder (extra);
    f.multi->setAudioSource (extra, 4);
    EXPECT_TRUE (log.contains ("MultiSlotAudioSource - setAudioSource"));
    // Only the holder's own reference remains, so a refused source is not retained.
    EXPECT_EQ (extra->getReferenceCount(), 1);

    f.multi->setAudioSource (extra, 1);
    f.multi->setAudioSource (extra, 1);
    EXPECT_EQ (extra->getReferenceCount(), 2);

    f.multi->setAudioSource (nullptr, 1);
    EXPECT_EQ (extra->getReferenceCount(), 1);
}

TEST (MultiSlotAudioSource, SamplingRateReachesEveryFilledSlot)
{
    FourSlots f;
    f.multi->setAudioSource (nullptr, 3);
    EXPECT_TRUE (f.multi->setSamplingRate (48000));
    // Emptying slot 3 may have destroyed its clip, so the loop stops before clips[3].
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (f.clips[size_t (i)]->lastRateSet, 48000);
}

TEST (MultiSlotAudioSource, EmptySlotReadsAsSilence)
{
    FourSlots f;
    f.multi->setAudioSource (nullptr, 0);
    EXPECT_EQ (f.multi->getLength(), 0);
    EXPECT_FALSE (f.multi->isReady (0, false));
    std::vector<Float2> block (64, Float2 (5.0f));
    ReadInfo info;
    f.multi->read (block.data(), 0, 64, false, &info, true);
    for (const auto& frame : block)
        EXPECT_EQ (frame, Float2());
}
