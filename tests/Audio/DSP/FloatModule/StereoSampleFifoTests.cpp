/*
 * Checks a two-channel queue on a circular buffer and its two ways of dealing with a block that
 * does not fit: dropping the end of the new block, or giving up the oldest unread samples. A queue
 * of 8 slots holds 7 samples, since equal indices mean empty. The tests first move the indices by
 * writing and reading, so that the block under test wraps round the end, and then compare the
 * samples that are read back.
 */
#include "Source/Audio/DSP/FloatModule/Adjuster/StereoSampleFifo.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vqxfrm;

namespace
{
std::vector<float> values (int n, float start)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = start + (float) i;
    return v;
}
} // namespace

TEST (StereoSampleFifo, KeepsOneSlotEmptyWrapsAndDropsWhatDoesNotFit)
{
    StereoSampleFifo f (8);
    // The channels count from 1 and from -1, so the fourth samples are 4 and 2 and a mix-up would
    // show.
    auto a = values (6, 1.0f), neg = values (6, -1.0f);
    f.write (a.data(), neg.data(), 6);
    EXPECT_EQ (f.getNumReady(), 6);
    std::vector<float> l (8), r (8);
    EXPECT_EQ (f.read (l.data(), r.data(), 4), 4);
    EXPECT_EQ (l[3], 4.0f);
    EXPECT_EQ (r[3], 2.0f);
    auto b = values (10, 100.0f);
    f.write (b.data(), b.data(), 10); // 2 ready, 5 free: 100..104 kept, the rest dropped
    EXPECT_EQ (f.getNumReady(), 7);
    // A read asks for as much as it likes and gets what is there; the return value says how many
    // samples are valid.
    EXPECT_EQ (f.read (l.data(), r.data(), 8), 7);
    EXPECT_EQ (std::vector<float> (l.begin(), l.begin() + 7), (std::vector<float> { 5, 6, 100, 101, 102, 103, 104 }));
}

TEST (StereoSampleFifo, KeepNewestMovesTheReadIndexOnSoTheBlockFits)
{
    StereoSampleFifo f (8, true);
    auto a = values (8, 1.0f);
    f.write (a.data(), a.data(), 3);
    std::vector<float> l (8), r (8);
    f.read (l.data(), r.data(), 3); // both indices at 3
    f.write (a.data(), a.data(), 5);  // 5 unread at 3..7, write index at 0
    EXPECT_EQ (f.getWriteIndex(), 0);
    EXPECT_EQ (f.getReadIndex(), 3);
    auto b = values (4, 50.0f);
    // The block needs four slots and two are free, so write itself moves the read index from 3 to
    // 5 and the samples 1 and 2 are lost. In this mode a write can change both indices.
    f.write (b.data(), b.data(), 4);
    EXPECT_EQ (f.getReadIndex(), 5);
    EXPECT_EQ (f.getWriteIndex(), 4);
    EXPECT_EQ (f.read (l.data(), r.data(), 8), 7);
    EXPECT_EQ (std::vector<float> (l.begin(), l.begin() + 7), (std::vector<float> { 3, 4, 5, 50, 51, 52, 53 }));
}

TEST (StereoSampleFifo, KeepNewestDropsOnlyWhatTheBlockLacks)
{
    // 4 unread at slots 2..5 with room for 3; a block of 4 that wraps
    // round the end drops exactly one old sample.
    StereoSampleFifo f (8, true);
    auto a = values (8, 1.0f);
    std::vector<float> l (8), r (8);
    f.write (a.data(), a.data(), 2);
    f.read (l.data(), r.data(), 2);
    f.write (a.data(), a.data(), 4); // 1..4 at slots 2..5
    auto b = values (4, 50.0f);
    f.write (b.data(), b.data(), 4);
    EXPECT_EQ (f.getNumReady(), 7);
    EXPECT_EQ (f.read (l.data(), r.data(), 8), 7);
    EXPECT_EQ (std::vector<float> (l.begin(), l.begin() + 7), (std::vector<float> { 2, 3, 4, 50, 51, 52, 53 }));

    // A block longer than the queue leaves its newest seven.
    auto c = values (20, 100.0f);
    // The queue was emptied just before. Of 100 to 119, the first 13 cannot stay, which leaves 113
    // to 119.
    f.write (c.data(), c.data(), 20);
    EXPECT_EQ (f.read (l.data(), r.data(), 8), 7);
    EXPECT_EQ (std::vector<float> (l.begin(), l.begin() + 7), (std::vector<float> { 113, 114, 115, 116, 117, 118, 119 }));
}
