/*
 * Writes known signals into the delay buffers' histories and compares what comes back at a given
 * delay. Where a stream is simulated, each block is written before it is read, because delays
 * count back from the write position. A ramp identifies the sample that was read, while constant
 * ones leave only the fade gain visible. Targets and modes are set directly in public fields:
 * jumpToTarget or applyDelay gives a settled start, and later changes are taken up by the next
 * prepareRead or read.
 */
#include "Source/Audio/DSP/FloatModule/Delay/DelayBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

using namespace vqxfrm;

namespace
{
// A ramp signal: sample k of the stream has the value k (so a read tells
// which sample it came from).
struct Counter
{
    std::vector<float> next (int n)
    {
        std::vector<float> v ((size_t) n);
        for (auto& x : v)
            x = (float) position++;
        return v;
    }
    // Starting at 1 keeps 0 free to mean silence or a place never written. The count runs on
    // across calls, so successive blocks form one ramp.
    int position = 1;
};
} // namespace

TEST (HistoryBuffer, SumOfSquaresFollowsTheSamplesHeldAndNeverGoesNegative)
{
    HistoryBuffer h (2, 100);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> loud (-1.0f, 1.0f);
    std::vector<float> all;
    for (int block = 0; block < 50; ++block)
    {
        std::vector<float> x (37);
        // Every tenth block is a million times quieter, so the sum has to follow large squares
        // leaving and tiny ones entering.
        for (auto& v : x)
            v = block % 10 == 9 ? 1e-6f * loud (random) : loud (random);
        all.insert (all.end(), x.begin(), x.end());
        h.write (x.data(), x.data(), 37);
        double exact = 0.0;
        // Recomputes the sum over the newest 100 samples at most. After one block the loop starts
        // at 0; after three, 111 samples have been written and it starts at 11.
        for (size_t i = all.size() - std::min<size_t> (100, all.size()); i < all.size(); ++i)
            exact += (double) all[i] * all[i];
        EXPECT_NEAR (h.getSumSquares (0), exact, 1e-4);
        EXPECT_GE (h.getSumSquares (1), 0.0f);
    }
    h.clear();
    EXPECT_EQ (h.getSumSquares (0), 0.0f);
    EXPECT_EQ (h.getValidLength(), 0);
}

TEST (HistoryBuffer, InterpolatedReadsHitTheTapsAtWholePositions)
{
    HistoryBuffer h (2, 64);
    Counter c;
    auto x = c.next (32);
    h.write (x.data(), x.data(), 32);
    // y(k) is the sample k positions before the write position: y(1) = 32.
    for (int interp : { HistoryBuffer::fourPoint, HistoryBuffer::linear })
    {
        EXPECT_FLOAT_EQ (h.readAt (5, 0.0f, interp).first, 28.0f);
        // A fraction just below 1 must meet the next older sample, y(6) = 27, so that a gliding
        // delay has no jump at whole positions.
        EXPECT_NEAR (h.readAt (5, 0.9999999f, interp).first, 27.0f, 1e-4);
        EXPECT_NEAR (h.readAt (5, 0.5f, interp).first, 27.5f, 1e-5);   // a straight line stays straight
    }
    EXPECT_EQ (h.readAt (40, 0.0f, HistoryBuffer::linear).first, 0.0f);   // beyond what was written
}

TEST (HistoryBuffer, BlockReadsAtADelay)
{
    HistoryBuffer h (2, 1000);
    Counter c;
    auto x = c.next (512);
    h.write (x.data(), x.data(), 512);
    std::vector<float> l (100, -1.0f), r (100, -1.0f);
    // The -1 fill tells silence that was written from a buffer left alone. The block at delay 300
    // starts at sample 512 - 300 + 1 = 213 and ends at 312; the refused read at delay 50 leaves
    // the -1 in place.
    h.readBlock (l.data(), r.data(), 600, 100);   // more than held: silence
    EXPECT_EQ (l[0], 0.0f);
    h.readBlock (l.data(), r.data(), 300, 100);
    EXPECT_EQ (l[0], 213.0f);
    EXPECT_EQ (r[99], 312.0f);
    std::fill (l.begin(), l.end(), -1.0f);
    h.readBlock (l.data(), r.data(), 50, 100);   // would pass the write position
    EXPECT_EQ (l[0], -1.0f);
}

TEST (NormalDelayBuffer, ChangeFadesOutThenInAtTheNewDelay)
{
    NormalDelayBuffer d (44100 + 512, 44100.0);
    d.targetDelay = 22050.0f;
    d.jumpToTarget();
    std::vector<float> ones (512, 1.0f), l (512), r (512);
    // 60 blocks write 30720 samples, more than the delay of 22050, so the output has reached the
    // ones before the change.
    for (int i = 0; i < 60; ++i)
    {
        d.history().write (ones.data(), ones.data(), 512);
        d.read (l.data(), r.data(), std::min (512, d.prepareRead (512)));
    }
    EXPECT_EQ (l[511], 1.0f);

    d.targetDelay = 11025.0f;
    d.history().write (ones.data(), ones.data(), 512);
    const int readable = d.prepareRead (512);
    EXPECT_EQ (readable, 11025);
    // The gain falls as (145 - i) / 145, reaches 0 at sample 145 and rises again at the same rate.
    // Both halves take 290 samples, so the whole change ends within this block of 512.
    d.read (l.data(), r.data(), 512);
    EXPECT_EQ (d.changing, 0);
    EXPECT_EQ (d.currentDelay, 11025.0f);
    EXPECT_EQ (l[0], 1.0f);
    EXPECT_NEAR (l[144], 1.0f / 145.0f, 1e-5);
    EXPECT_EQ (l[145], 0.0f);
    EXPECT_NEAR (l[146], 1.0f / 145.0f, 1e-5);
    EXPECT_EQ (l[300], 1.0f);
}

// The fade outlasts one block of 64 but ends within three. A target set meanwhile must not
// redirect it: the delay first settles at 1000, and only the following read starts towards 500.
TEST (CrossFadeDelayBuffer, NewTargetDuringAFadeWaitsForIt)
{
    CrossFadeDelayBuffer d (8192, 44100.0);
    d.targetDelay = 2000.0f;
    d.jumpToTarget();
    Counter c;
    std::vector<float> l (64), r (64);
    for (int i = 0; i < 80; ++i)
    {
        auto x = c.next (64);
        d.history().write (x.data(), x.data(), 64);
        d.read (l.data(), r.data(), 64);
    }
    d.targetDelay = 1000.0f;
    auto x = c.next (64);
    d.history().write (x.data(), x.data(), 64);
    d.read (l.data(), r.data(), 64);
    EXPECT_EQ (d.changing, 1);
    d.targetDelay = 500.0f;   // arrives mid-fade
    for (int i = 0; i < 2; ++i)
    {
        x = c.next (64);
        d.history().write (x.data(), x.data(), 64);
        d.read (l.data(), r.data(), 64);
    }
    EXPECT_EQ (d.changing, 0);
    EXPECT_EQ (d.currentDelay, 1000.0f);
    x = c.next (64);
    d.history().write (x.data(), x.data(), 64);
    d.read (l.data(), r.data(), 64);
    EXPECT_EQ (d.changing, 1);
    EXPECT_EQ (d.nextDelay, 500.0f);
}

TEST (TapeDelayBuffer, DelaysBelowTheBlockReadAsTheBlockLength)
{
    TapeDelayBuffer d (4096, 44100.0);
    // A block of 256 read at delay 10 would run past the write position, so the delay is held at
    // 256 and the first sample read is 769.
    d.targetDelay = 10.0f;
    d.jumpToTarget();
    Counter c;
    std::vector<float> l (256), r (256);
    for (int i = 0; i < 4; ++i)
    {
        auto x = c.next (256);
        d.history().write (x.data(), x.data(), 256);
        d.read (l.data(), r.data(), 256);
    }
    // Written up to 1024; sample 0 of the last block read 256 before the end.
    EXPECT_EQ (l[0], 1024.0f - 256.0f + 1.0f);
}

TEST (SpiralBuffer, FarTargetSetsTheSpeedLaw)
{
    SpiralBuffer d (44100 * 5, 44100.0, 0);
    d.targetDelay = 22050.0f;
    d.jumpToTarget();
    d.targetDelay = 44100.0f;
    // prepareRead alone sets the speed from the distance to the target. Here that is 22050, so 1 -
    // 22050 / 176400 = 0.875, its cube is about 0.67, and the speed is 0.21 - 0.134 = 0.076.
    EXPECT_EQ (d.prepareRead (512), 30);
    EXPECT_NEAR (d.targetSpeed, 0.21 - 0.2 * std::pow (1.0 - 22050.0 / 176400.0, 3.0), 1e-9);
    EXPECT_NEAR (d.targetSpeed, 0.076, 0.001);
    EXPECT_GT (d.acceleration, 0.0);
}

TEST (MultiModeDelayBuffer, SwitchesModeWithAFade)
{
    MultiModeDelayBuffer d (44100 + 512, 44100.0, 1);
    d.targetDelay = 4410.0f;
    d.applyDelay (true);
    std::vector<float> ones (256, 1.0f), l (256), r (256);
    for (int i = 0; i < 40; ++i)
    {
        d.history().write (ones.data(), ones.data(), 256);
        d.read (l.data(), r.data(), 256);
    }
    EXPECT_NEAR (l[255], 1.0f, 1e-6);
    // The old mode fades out during the next block, and the new one is active by the end of the
    // second. With constant ones in the history, any dip in the output comes from the fade.
    d.requestedMode = 0;
    d.history().write (ones.data(), ones.data(), 256);
    d.read (l.data(), r.data(), 256);
    EXPECT_LT (l[200], 0.5f);   // fading out
    d.history().write (ones.data(), ones.data(), 256);
    d.read (l.data(), r.data(), 256);
    EXPECT_EQ (d.activeMode, 0);
    for (int i = 0; i < 3; ++i)
    {
        d.history().write (ones.data(), ones.data(), 256);
        d.read (l.data(), r.data(), 256);
    }
    EXPECT_NEAR (l[255], 1.0f, 1e-6);
}
