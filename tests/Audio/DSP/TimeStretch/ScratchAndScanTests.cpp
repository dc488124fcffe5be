/*
 * Drives the scratch engine, which plays at a signed and ramped speed, and the scan engine, which
 * plays at unit speed or not at all. The caller keeps the whole-frame position and passes it back
 * to operate for the next block, while the engine keeps the current speed and the fractional
 * phase. The ramp cases step that state directly, without rendering sound. The rest render known
 * signals and compare the frames, pitch and positions that come out.
 */
#include "SignalSource.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/Float2_TimeStretchScan.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/Float2_TimeStretchScratch.h"
#include "support/CheckLog.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

using stretchtest::SignalSource;
using vqxfrm::Float2;
using vqxfrm::ReadInfo;
using vqxfrm::f2dsp::TimeStretchScan;
using vqxfrm::f2dsp::TimeStretchScratch;

namespace
{
struct Render
{
    std::vector<Float2> output;
    std::vector<int> positions; // position after each block
};

// Renders `blocks` blocks of `blockSize` with the speed set before each block.
template <typename Engine, typename SpeedAt>
Render render (Engine& engine, int start, int blocks, int blockSize, SpeedAt speedAt)
{
    Render r;
    std::vector<Float2> block ((std::size_t) blockSize);
    ReadInfo info;
    int position = start;
    for (int b = 0; b < blocks; ++b)
    {
        // With false the scratch engine glides to the new speed; with true, as other tests use
        // before rendering, it takes the speed at once.
        engine.setSpeed (false, speedAt (b));
        info.reset();
        // The returned position has to go into the next call, or every block would start from the
        // same place.
        position = engine.operate (position, block.data(), blockSize, &info, false);
        r.output.insert (r.output.end(), block.begin(), block.end());
        r.positions.push_back (position);
    }
    return r;
}
} // namespace

// Going from 1.0 to 2.0 in 512 samples takes steps of 1/512, which a double holds exactly. So 511
// steps stop just short, step 512 lands on 2.0, and further updates must not overshoot.
TEST (TimeStretchRamp, ReachesADoubledSpeedExactlyOnThe512thSample)
{
    TimeStretchScratch engine;
    engine.prepare (1024);
    engine.setSpeed (false, 2.0);
    for (int i = 0; i < 511; ++i)
        engine.updateSpeedBuffer (1);
    EXPECT_LT (engine.getCurrentSpeed(), 2.0);
    engine.updateSpeedBuffer (1);
    EXPECT_EQ (engine.getCurrentSpeed(), 2.0);
    engine.updateSpeedBuffer (100);
    EXPECT_EQ (engine.getCurrentSpeed(), 2.0);
}

// Spread over 512 samples, a change of 0.001 would need steps of about 0.000002. Arriving on
// sample 33 instead means a step between 0.0000303 and 0.0000313, so small changes finish early.
TEST (TimeStretchRamp, SmallChangeMovesAtTheMinimumStep)
{
    TimeStretchScratch engine;
    engine.prepare (1024);
    engine.setSpeed (false, 1.001);
    for (int i = 0; i < 32; ++i)
        engine.updateSpeedBuffer (1);
    EXPECT_LT (engine.getCurrentSpeed(), 1.001);
    engine.updateSpeedBuffer (1);
    EXPECT_EQ (engine.getCurrentSpeed(), 1.001);
}

TEST (TimeStretchRamp, UnitSpeedConvergesOntoWholeFrames)
{
    TimeStretchScratch engine;
    engine.prepare (1024);
    engine.setPhase (0.3);
    int position = 0;
    for (int i = 0; i < 125; ++i)
        position = engine.advancePosition (position, 1, nullptr);
    EXPECT_NE (engine.getPhase(), 0.0);
    position = engine.advancePosition (position, 1, nullptr);
    // The exact comparison matters: the phase has to land on zero, not merely near it, so that
    // later samples fall on whole source frames.
    EXPECT_EQ (engine.getPhase(), 0.0);
    const int before = position;
    EXPECT_EQ (engine.advancePosition (position, 100, nullptr), before + 100);
}

TEST (TimeStretchRamp, ExternalSpeedsNeedAnArray)
{
    testkit::CheckLog log;
    TimeStretchScratch engine;
    engine.prepare (64);
    engine.setExternalSpeedBuffer (true, nullptr);
    EXPECT_TRUE (log.contains ("Float2_TimeStretch - setExternalSpeedBuffer"));

    auto* source = SignalSource::fromMono (testkit::sine (440.0, 44100.0, 4096));
    engine.setAudioSource (source);
    std::vector<Float2> out (64);
    // The ramp stays in use: unit speed advances one frame per sample.
    EXPECT_EQ (engine.operate (100, out.data(), 64, nullptr, false), 164);
}

TEST (TimeStretchScratch, UnitSpeedPlaysTheSourceFramesAtThePositionReached)
{
    std::vector<Float2> frames;
    // Sine on the left and cosine on the right, so swapped channels would fail.
    for (int i = 0; i < 4096; ++i)
        frames.emplace_back ((float) std::sin (i * 0.01), (float) std::cos (i * 0.01));
    auto* source = new SignalSource (frames);
    TimeStretchScratch engine;
    engine.prepare (1024);
    engine.setAudioSource (source);
    std::vector<Float2> out (256);
    EXPECT_EQ (engine.operate (1000, out.data(), 256, nullptr, false), 1256);
    for (int i = 0; i < 256; ++i)
    {
        // The position advances before a frame is read: starting at 1000, the first sample plays
        // frame 1001 and the last plays 1256, the position returned.
        EXPECT_NEAR (out[(std::size_t) i].left, frames[(std::size_t) (1001 + i)].left * 0.9995727f, 1e-5f) << i;
        EXPECT_NEAR (out[(std::size_t) i].right, frames[(std::size_t) (1001 + i)].right * 0.9995727f, 1e-5f) << i;
    }
}

TEST (TimeStretchScratch, PitchFollowsTheSignedSpeed)
{
    struct Case
    {
        double speed;
        double expectedFrequency;
    };
    for (const Case c : { Case { 2.0, 880.0 }, Case { -1.0, 440.0 }, Case { 0.5, 220.0 } })
    {
        SCOPED_TRACE (c.speed);
        auto* source = SignalSource::fromMono (testkit::sine (440.0, 44100.0, 441000));
        TimeStretchScratch engine;
        engine.prepare (512);
        engine.setAudioSource (source);
        // Taking the speed at once leaves no ramp, so the final position is exact: 64 blocks of
        // 512 at speed 2.0 end at 265536, and at -1.0 at 167232.
        engine.setSpeed (true, c.speed);
        const auto r = render (engine, 200000, 64, 512, [&] (int) { return c.speed; });
        const auto steady = stretchtest::leftOf (r.output, 1024);
        EXPECT_NEAR (testkit::cents (testkit::peakFrequency (steady, 44100.0), c.expectedFrequency), 0.0, 1.0);
        EXPECT_EQ (r.positions.back(), 200000 + (int) std::lround (c.speed * 64 * 512));
        if (std::abs (c.speed) == 1.0)
        {
            // The 0.9995727 gain seen at unit speed costs less than 0.004 dB, well inside this
            // limit.
            EXPECT_NEAR (testkit::rmsDb (steady), testkit::rmsDb (testkit::sine (440.0, 44100.0, 4096)), 0.1);
        }
    }
}

TEST (TimeStretchScratch, RampThroughZeroReversesWithoutAJump)
{
    const auto signal = testkit::sine (440.0, 44100.0, 441000);
    auto* source = SignalSource::fromMono (signal);
    TimeStretchScratch engine;
    engine.prepare (512);
    engine.setAudioSource (source);
    // +1 down to -1 over 100 blocks, then hold.
    const auto r = render (engine, 100000, 160, 512, [] (int b) { return std::max (-1.0, 1.0 - 0.02 * b); });
    const auto out = stretchtest::leftOf (r.output, 16);
    std::size_t at = 0;
    float jump = 0.0f;
    for (std::size_t i = 1; i < out.size(); ++i)
        if (std::abs (out[i] - out[i - 1]) > jump)
        {
            jump = std::abs (out[i] - out[i - 1]);
            at = i;
        }
    // Speed never exceeds 1 in size, so the output should not change faster between samples than
    // the source itself does. Adding 16 undoes the samples skipped by leftOf, to give the place in
    // the whole render.
    EXPECT_LE (jump, testkit::largestJump (signal)) << "at block " << (at + 16) / 512 << " sample " << (at + 16) % 512;
    // It went forward, stopped, then came back.
    int furthest = 0;
    for (auto p : r.positions)
        furthest = std::max (furthest, p);
    // Speed reaches zero at block 50, after about 13000 frames forward. The remaining blocks
    // travel back about 43000 frames, so both limits leave room for the ramp's lag.
    EXPECT_GT (furthest, 100000 + 12000);
    EXPECT_LT (r.positions.back(), furthest - 20000);
}

TEST (TimeStretchScratch, StoppedSpeedHoldsThePosition)
{
    auto* source = SignalSource::fromMono (testkit::sine (440.0, 44100.0, 44100));
    TimeStretchScratch engine;
    engine.prepare (512);
    engine.setAudioSource (source);
    engine.setSpeed (true, 0.0);
    std::vector<Float2> out (512);
    EXPECT_EQ (engine.operate (5000, out.data(), 512, nullptr, false), 5000);
    // The moved-frame count is checked as well, since an unchanged position alone could hide
    // movement that cancelled out.
    EXPECT_EQ (engine.getMovedFrames(), 0);
}

TEST (TimeStretchScratch, BackwardsOverTheStartIsSilent)
{
    auto* source = SignalSource::fromMono (std::vector<float> (44100, 0.5f));
    TimeStretchScratch engine;
    engine.prepare (512);
    engine.setAudioSource (source);
    engine.setSpeed (true, -1.0);
    std::vector<Float2> out (512);
    engine.operate (100, out.data(), 512, nullptr, false);
    // Sample 99 reaches frame 0 and later ones lie before the source. Ten more samples are left
    // out, where interpolation may still mix in the 0.5 level.
    for (int i = 110; i < 512; ++i)
        ASSERT_NEAR (out[(std::size_t) i].left, 0.0f, 1e-3f) << i;
}

TEST (TimeStretchScratch, FollowsTheWarpPointAndReportsItsOffset)
{
    std::vector<Float2> frames;
    for (int i = 0; i < 20000; ++i)
        frames.emplace_back ((float) i / 20000.0f, 0.0f);
    auto* source = new SignalSource (frames);
    TimeStretchScratch engine;
    engine.prepare (512);
    engine.setAudioSource (source);
    source->setWarpPoint (5000, 1000, 0, true, false, nullptr);
    std::vector<Float2> out (512);
    ReadInfo info;
    const int next = engine.operate (4700, out.data(), 512, &info, false);
    // Has to stop the test when it fails, because front on an empty vector is undefined.
    ASSERT_FALSE (info.warpOffsets.empty());
    // Starting at 4700, sample 299 reaches frame 5000 and jumps to 1000. The 212 samples left in
    // the block then end at 1212.
    EXPECT_NEAR (info.warpOffsets.front(), 299, 1);
    EXPECT_NEAR (next, 1000 + 512 - 300, 1);
}

TEST (TimeStretchScratch, MissingSpeedsGiveSilenceAndKeepThePosition)
{
    testkit::CheckLog log;
    auto* source = SignalSource::fromMono (std::vector<float> (44100, 0.5f));
    TimeStretchScratch engine; // never prepared: no speed buffer
    engine.setAudioSource (source);
    // Filled with 9.0 so that a zero afterwards proves operate wrote silence instead of leaving
    // the buffer alone.
    std::vector<Float2> out (64, Float2 (9.0f));
    EXPECT_EQ (engine.operate (1000, out.data(), 64, nullptr, false), 1000);
    EXPECT_EQ (out[10], Float2());
}

TEST (TimeStretchScan, PlaysForwardAtUnitSpeedOrNothing)
{
    const auto signal = testkit::sine (440.0, 44100.0, 44100);
    auto* source = SignalSource::fromMono (signal);
    TimeStretchScan engine;
    engine.prepare (512);
    engine.setAudioSource (source);
    std::vector<Float2> out (512);
    // Neither size nor sign of a non-zero speed counts here: both values move 512 frames forward.
    for (const double speed : { 3.0, -2.0 })
    {
        engine.setSpeed (false, speed);
        EXPECT_EQ (engine.operate (1000, out.data(), 512, nullptr, false), 1512);
        // Sample 7 is frame 1007 bit for bit, with neither the one-frame lead nor the slight gain
        // of the scratch engine.
        EXPECT_EQ (out[7].left, signal[1007]);
    }
    engine.setSpeed (false, 0.0);
    EXPECT_EQ (engine.operate (1000, out.data(), 512, nullptr, false), 1000);
    // The buffer still held the previous block's sound, so a stopped scan has to overwrite it with
    // silence.
    EXPECT_EQ (out[7], Float2());
}
