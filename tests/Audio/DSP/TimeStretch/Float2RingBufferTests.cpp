/*
 * Exercises a queue of stereo frames through write, read and queued, whose returned counts say how
 * many frames really moved. The single-threaded cases fix the limits: a full ring, an oversized
 * request, a short read and a block that wraps. The last case runs one writing and one reading
 * thread on a shared ring with no lock around the calls.
 */
#include "Source/Audio/DSP/Float2Module/TimeStretch/Float2_RingBuffer.h"
#include "support/CheckLog.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using vqxfrm::Float2;
using vqxfrm::f2dsp::Float2_RingBuffer;

namespace
{
std::vector<Float2> ramp (int n, float start = 1.0f)
{
    std::vector<Float2> frames;
    for (int i = 0; i < n; ++i)
        frames.emplace_back (start + (float) i, -(start + (float) i));
    return frames;
}
} // namespace

TEST (Float2RingBuffer, KeepsOneSlotEmptyAndDropsTheSurplus)
{
    Float2_RingBuffer ring (8);
    const auto frames = ramp (8);
    EXPECT_EQ (ring.write (frames.data(), 8), 7);
    EXPECT_EQ (ring.queued(), 7);

    std::vector<Float2> out (8);
    EXPECT_EQ (ring.read (out.data(), 8), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (out[(std::size_t) i], frames[(std::size_t) i]);
}

TEST (Float2RingBuffer, RefusesRequestsLargerThanTheRing)
{
    testkit::CheckLog log;
    Float2_RingBuffer ring (8);
    const auto frames = ramp (9);
    // A request above the ring's size is refused whole and logged, whereas 8 frames into 8 slots
    // are cut to 7.
    EXPECT_EQ (ring.write (frames.data(), 9), 0);
    EXPECT_EQ (ring.queued(), 0);
    std::vector<Float2> out (9);
    EXPECT_EQ (ring.read (out.data(), 9), 0);
    EXPECT_TRUE (log.contains ("Float2_RingBuffer - write"));
    EXPECT_TRUE (log.contains ("Float2_RingBuffer - read"));
}

TEST (Float2RingBuffer, ShortReadLeavesTheRestOfTheDestination)
{
    Float2_RingBuffer ring (8);
    const auto frames = ramp (3);
    ring.write (frames.data(), 3);
    std::vector<Float2> out (5, Float2 (42.0f));
    EXPECT_EQ (ring.read (out.data(), 5), 3);
    EXPECT_EQ (out[2], frames[2]);
    EXPECT_EQ (out[3], Float2 (42.0f));
    EXPECT_EQ (out[4], Float2 (42.0f));
}

TEST (Float2RingBuffer, BlocksStraddlingTheEndWrap)
{
    Float2_RingBuffer ring (8);
    std::vector<Float2> out (8);
    const auto first = ramp (5);
    ring.write (first.data(), 5);
    // Five frames in and out leave the ring empty but part-way round, so the next six take slots 5
    // to 7, then 0 to 2.
    ring.read (out.data(), 5);
    const auto second = ramp (6, 100.0f);
    EXPECT_EQ (ring.write (second.data(), 6), 6);
    EXPECT_EQ (ring.read (out.data(), 6), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (out[(std::size_t) i], second[(std::size_t) i]);
}

TEST (Float2RingBuffer, OneReaderAndOneWriterSeeEveryFrameInOrder)
{
    Float2_RingBuffer ring (64);
    constexpr int total = 20000;
    std::thread writer ([&] {
        int next = 0;
        while (next < total)
        {
            Float2 frames[16];
            const int n = std::min (16, total - next);
            for (int i = 0; i < n; ++i)
                frames[i] = Float2 ((float) (next + i));
            // A nearly full ring may accept fewer than n frames. Advancing by the accepted count
            // makes the next pass rebuild and offer the rest again.
            next += ring.write (frames, n);
        }
    });
    int expected = 0;
    bool inOrder = true;
    while (expected < total)
    {
        Float2 frames[16];
        // Returns 0 while the ring is empty, so this loop spins until the writer catches up.
        const int n = ring.read (frames, 16);
        for (int i = 0; i < n; ++i)
            inOrder = inOrder && frames[i].left == (float) expected++;
    }
    writer.join();
    EXPECT_TRUE (inOrder);
}
