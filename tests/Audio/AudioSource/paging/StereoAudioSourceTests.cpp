/*
 * Checks how a stereo source reads around warp points, at its edges and while it is not ready,
 * using a source held in memory. That source's frame n carries n on the left lane and -n on the
 * right, so the values in the output buffer show directly which positions were read. Tests arm a
 * point with setWarpPoint, read a block, then compare the lanes, the returned next position, the
 * offsets in ReadInfo and the number of listener calls.
 */
#include "MemoryAudioSource.h"

#include "support/CheckLog.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vqxfrm;
using pagingtest::MemoryAudioSource;

namespace
{
// Counts the warps reported to it and can run a callback from inside the notification, which lets
// a test change the source in the middle of a read.
struct CountingListener : public IStereoAudioSource::IWarpListener
{
    void onWarped (IStereoAudioSource* source) override
    {
        ++calls;
        lastSource = source;
        if (onCall)
            onCall (source);
    }

    int calls = 0;
    IStereoAudioSource* lastSource = nullptr;
    std::function<void (IStereoAudioSource*)> onCall;
};

// Sources are created with count 0 and handed around by counted reference.
struct SourceFixture
{
    // The raw pointer must be declared before the holder: members are initialised in declaration
    // order, and the holder is built from it. The holder's reference keeps the source alive for
    // the whole test.
    explicit SourceFixture (int length) : source (new MemoryAudioSource (length)), holder (source) {}
    MemoryAudioSource* source;
    StereoAudioSourcePtr<MemoryAudioSource> holder;
};

// The caller must keep from + count within the buffer, as the index is not checked.
std::vector<float> lefts (const std::vector<Float2>& frames, int from, int count)
{
    std::vector<float> values;
    for (int i = from; i < from + count; ++i)
        values.push_back (frames[size_t (i)].left);
    return values;
}

// Exact comparison with these floats works because the positions used here stay far below 2^24, up
// to which a float holds every integer.
std::vector<float> ramp (int first, int count, int step = 1)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back (float (first + i * step));
    return values;
}
} // namespace

// Reading from 900 gives 100 frames up to 999, then the jump from 1000 to 200 happens at offset
// 100. The other 412 frames start at 200, so the next position is 612.
TEST (StereoAudioSource, LoopIsTakenInsideTheReadAndReported)
{
    SourceFixture f (441000);
    CountingListener listener;
    f.source->addWarpListener (&listener);
    f.source->setWarpPoint (1000, 200, 0, true, false, nullptr);

    std::vector<Float2> out (512);
    ReadInfo info;
    const int next = f.source->read (out.data(), 900, 512, false, &info, true);

    EXPECT_EQ (lefts (out, 0, 100), ramp (900, 100));
    EXPECT_EQ (lefts (out, 100, 412), ramp (200, 412));
    EXPECT_EQ (info.warpOffsets, std::vector<int> ({ 100 }));
    EXPECT_EQ (next, 612);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (listener.lastSource, f.source);
    ASSERT_NE (f.source->getWarpPoint(), nullptr); // a lasting loop stays armed
}

// The loop from 1000 to 1064 is 64 frames long. The first jump comes after 1064 - 1010 = 54 frames
// and the others follow every 64 frames, up to 54 + 7 * 64 = 502.
TEST (StereoAudioSource, ShortLoopWarpsSeveralTimesInOneBlock)
{
    SourceFixture f (441000);
    CountingListener listener;
    f.source->addWarpListener (&listener);
    f.source->setWarpPoint (1064, 1000, 0, true, false, nullptr);

    std::vector<Float2> out (512);
    ReadInfo info;
    f.source->read (out.data(), 1010, 512, false, &info, true);

    EXPECT_EQ (info.warpOffsets, std::vector<int> ({ 54, 118, 182, 246, 310, 374, 438, 502 }));
    EXPECT_EQ (listener.calls, 8);
    for (int i = 0; i < 512; ++i)
    {
        // Frame 54 maps to 1000, frame 117 to 1063 and frame 118 to 1000 again.
        const int expected = i < 54 ? 1010 + i : 1000 + (i - 54) % 64;
        ASSERT_EQ (out[size_t (i)].left, float (expected)) << "frame " << i;
    }
}

// A jump taken before the first frame is reported to the listener but leaves no offset in
// ReadInfo. The block holds frames 200 to 215, so the next position is 216.
TEST (StereoAudioSource, ReadStartingAtTheEntranceJumpsWithoutAnOffset)
{
    SourceFixture f (441000);
    CountingListener listener;
    f.source->addWarpListener (&listener);
    f.source->setWarpPoint (1000, 200, 0, true, false, nullptr);

    std::vector<Float2> out (16);
    ReadInfo info;
    const int next = f.source->read (out.data(), 1000, 16, false, &info, true);

    EXPECT_TRUE (info.warpOffsets.empty());
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (lefts (out, 0, 16), ramp (200, 16));
    EXPECT_EQ (next, 216);
}

// A loop is taken only when playback reaches its entrance; a position already past 1000 is not
// pulled back into it.
TEST (StereoAudioSource, PositionBeyondTheLoopEntranceReadsLinearly)
{
    SourceFixture f (441000);
    CountingListener listener;
    f.source->addWarpListener (&listener);
    f.source->setWarpPoint (1000, 200, 0, true, false, nullptr);

    std::vector<Float2> out (64);
    ReadInfo info;
    EXPECT_EQ (f.source->read (out.data(), 1500, 64, false, &info, true), 1564);
    EXPECT_EQ (lefts (out, 0, 64), ramp (1500, 64));
    EXPECT_EQ (listener.calls, 0);
}

// The fifth argument makes the point a one-shot, which is gone after it has been taken.
TEST (StereoAudioSource, OneShotPointFiresOnceUnlessAListenerRearmsIt)
{
    SourceFixture f (441000);
    CountingListener listener;
    f.source->addWarpListener (&listener);
    f.source->setWarpPoint (1000, 5000, 0, true, true, nullptr);

    std::vector<Float2> out (64);
    ReadInfo info;
    f.source->read (out.data(), 990, 64, false, &info, true);
    EXPECT_EQ (out[10].left, 5000.0f);
    EXPECT_EQ (f.source->getWarpPoint(), nullptr);

    f.source->setWarpPoint (1000, 5000, 0, true, true, nullptr);
    // The callback arms a new point during the read. It must survive that read, so clearing the
    // used point may not wipe what a listener has just set.
    listener.onCall = [] (IStereoAudioSource* s) { s->setWarpPoint (7000, 100, 0, true, true, nullptr); };
    info.reset();
    f.source->read (out.data(), 990, 64, false, &info, true);
    ASSERT_NE (f.source->getWarpPoint(), nullptr);
    EXPECT_EQ (f.source->getWarpPoint()->entrance.sample, 7000);
}

// Buffers start filled with 7 so that frames the read fails to write would show up.
TEST (StereoAudioSource, ReverseAndEdgeReadsPadWithSilence)
{
    SourceFixture f (1000);
    std::vector<Float2> out (512, Float2 (7.0f));

    // A reverse read begins with the frame before the position: from 2 it delivers frames 1 and 0,
    // then two frames of silence, and ends at -2.
    EXPECT_EQ (f.source->readWithNoWarp (out.data(), 2, 4, true), -2);
    EXPECT_EQ (lefts (out, 0, 4), std::vector<float> ({ 1.0f, 0.0f, 0.0f, 0.0f }));
    EXPECT_EQ (out[0].right, -1.0f);

    // Only 100 of the 512 frames exist from 900 on, so the returned position stops at the length,
    // 1000. A start beyond the end, as in the next read, comes back as the last frame, 999.
    EXPECT_EQ (f.source->readWithNoWarp (out.data(), 900, 512, false), 1000);
    EXPECT_EQ (lefts (out, 0, 100), ramp (900, 100));
    EXPECT_EQ (lefts (out, 100, 412), std::vector<float> (412, 0.0f));

    EXPECT_EQ (f.source->readWithNoWarp (out.data(), 2000, 64, false), 999);
    EXPECT_EQ (lefts (out, 0, 64), std::vector<float> (64, 0.0f));

    std::fill (out.begin(), out.end(), Float2 (7.0f));
    // The ten frames before the start are silent, and the position still advances by the full 100,
    // from -10 to 90.
    EXPECT_EQ (f.source->readWithNoWarp (out.data(), -10, 100, false), 90);
    EXPECT_EQ (lefts (out, 0, 10), std::vector<float> (10, 0.0f));
    EXPECT_EQ (lefts (out, 10, 90), ramp (0, 90));
}

// Although 290 frames remain after position 10, a source shorter than the block delivers none of
// them and the position does not move.
TEST (StereoAudioSource, SourceShorterThanTheReadGivesSilenceOnly)
{
    SourceFixture f (300);
    std::vector<Float2> out (512, Float2 (7.0f));
    EXPECT_EQ (f.source->readWithNoWarp (out.data(), 10, 512, false), 10);
    EXPECT_EQ (lefts (out, 0, 512), std::vector<float> (512, 0.0f));
}

// A miss leaves the position at 500 in both cases; the flag decides only whether the read also
// asks the source to prepare.
TEST (StereoAudioSource, PositionNotReadyGivesSilenceAndAsksOnlyWhenAllowed)
{
    struct Case
    {
        bool noPrepareOnMiss;
        int expectedPrepares;
    };
    for (auto c : { Case { true, 0 }, Case { false, 1 } })
    {
        auto* source = new MemoryAudioSource (10000, nullptr, c.noPrepareOnMiss);
        StereoAudioSourcePtr<MemoryAudioSource> holder (source);
        source->ready = false;
        std::vector<Float2> out (64, Float2 (7.0f));
        EXPECT_EQ (source->readWithNoWarp (out.data(), 500, 64, false), 500);
        EXPECT_EQ (lefts (out, 0, 64), std::vector<float> (64, 0.0f));
        EXPECT_EQ (source->prepareCount, c.expectedPrepares);
    }
}

TEST (StereoAudioSource, SetWarpPointLimitsEndsAndRefusesEqualOnes)
{
    SourceFixture f (441000);
    f.source->setWarpPoint (5000, 5000, 0, true, false, nullptr);
    EXPECT_EQ (f.source->getWarpPoint(), nullptr);

    f.source->setWarpPoint (500000, 100, 0, true, false, nullptr);
    ASSERT_NE (f.source->getWarpPoint(), nullptr);
    // The entrance is limited to the last frame, 441000 - 1.
    EXPECT_EQ (f.source->getWarpPoint()->entrance.sample, 440999);
    EXPECT_EQ (f.source->getWarpPoint()->exit.sample, 100);

    // A one-ended point is kept but not taken by read.
    f.source->setWarpPoint (50, kUnsetWarpPosition, 0, true, false, nullptr);
    std::vector<Float2> out (100);
    ReadInfo info;
    EXPECT_EQ (f.source->read (out.data(), 0, 100, false, &info, true), 100);
    EXPECT_TRUE (info.warpOffsets.empty());
    EXPECT_EQ (f.source->getDistanceToEntrance (10, false), 40);
}

// Forward, the distance is entrance minus position; in reverse the exit takes the entrance's part
// and it is position minus exit. Going back from 900 with the exit at 1000 therefore gives -100, a
// position already inside the skipped stretch.
TEST (StereoAudioSource, DistanceRuleCoversLoopsSkipsAndOneEndedPoints)
{
    struct Case
    {
        int entrance, exit, position;
        bool reverse;
        int expected;
    };
    const Case cases[] = {
        { 1000, 200, 900, false, 100 },   { 1000, 200, 900, true, 700 },
        { 200, 1000, 100, false, 100 },   { 200, 1000, 1500, false, kNoEntranceAhead },
        { 200, 1000, 900, true, -100 },   { 200, 1000, 100, true, kNoEntranceAhead },
        { 300, kUnsetWarpPosition, 100, false, 200 }, { 300, kUnsetWarpPosition, 100, true, kNoEntranceAhead },
        { kUnsetWarpPosition, 50, 100, true, 50 },    { kUnsetWarpPosition, 50, 100, false, kNoEntranceAhead },
    };
    for (const auto& c : cases)
    {
        SourceFixture f (441000);
        f.source->setWarpPoint (c.entrance, c.exit, 0, true, false, nullptr);
        EXPECT_EQ (f.source->getDistanceToEntrance (c.position, c.reverse), c.expected)
            << c.entrance << " " << c.exit << " " << c.position << " " << c.reverse;
    }
}

// The main check is that the read returns at all; the exact position is left open and only has to
// be no later than the start.
TEST (StereoAudioSource, OneFrameLoopReadInReverseDoesNotHang)
{
    SourceFixture f (441000);
    f.source->setWarpPoint (1001, 1000, 0, true, false, nullptr);
    std::vector<Float2> out (256);
    ReadInfo info;
    const int next = f.source->read (out.data(), 1010, 256, true, &info, true);
    EXPECT_LE (next, 1010);
}

// Position 999 steps to the entrance itself, and only the step from 1000 jumps to 200. In reverse,
// 200 goes to 999, the last frame before the entrance.
TEST (StereoAudioSource, NextSamplePositionJumpsInsideTheWarp)
{
    SourceFixture f (441000);
    f.source->setWarpPoint (1000, 200, 0, true, false, nullptr);
    EXPECT_EQ (f.source->getNextSamplePosition (999, false), (SamplePosition { 1000, -1 }));
    EXPECT_EQ (f.source->getNextSamplePosition (1000, false), (SamplePosition { 200, -1 }));
    EXPECT_EQ (f.source->getNextSamplePosition (200, true), (SamplePosition { 999, -1 }));
    EXPECT_EQ (f.source->getNextSamplePosition (500, true), (SamplePosition { 499, -1 }));
}

// Each read passes the entrance at 100 once. The survivor is registered twice but called once per
// read, so duplicates are ignored. The dead listener is logged in the first read and is gone by
// the second, which leaves one log line.
TEST (StereoAudioSource, DeadListenerIsDroppedAndTheNextOneStillTold)
{
    SourceFixture f (441000);
    testkit::CheckLog log;

    CountingListener doomed;
    CountingListener survivor;
    f.source->addWarpListener (&doomed);
    f.source->addWarpListener (&survivor);
    f.source->addWarpListener (&survivor);
    pagingtest::killLivenessWord (&doomed);

    f.source->setWarpPoint (100, 0, 0, true, false, nullptr);
    std::vector<Float2> out (200);
    ReadInfo info;
    f.source->read (out.data(), 50, 100, false, &info, true);
    f.source->read (out.data(), 50, 100, false, &info, true);

    EXPECT_EQ (survivor.calls, 2);
    EXPECT_EQ (log.count ("IStereoAudioSource - onWarped"), 1);
}

// The position comes back unchanged and the refusal is logged.
TEST (StereoAudioSource, ZeroCountReadIsRefused)
{
    SourceFixture f (1000);
    testkit::CheckLog log;
    ReadInfo info;
    Float2 frame;
    EXPECT_EQ (f.source->read (&frame, 17, 0, false, &info, true), 17);
    EXPECT_TRUE (log.contains ("IStereoAudioSource - read"));
}
