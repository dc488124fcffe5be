/*
 * Compares what the roll effects play with the exact input frames they should be repeating.
 * RollRun drives a roll through the beat rig over a click track, files the output under the rig's
 * frame numbers, and takes the quantizer's last point at turn-on as the anchor from which expected
 * frames are counted. The parameterised tests repeat this over block sizes and cycle changes. Two
 * later tests drive an effect by hand with a ring of their own, where each block is written to the
 * ring before it is processed.
 */
#include "BeatFxRig.h"

#include "Source/DJ/DjEffector/FxComponent/Roll/MultiBeatFxReverseRoll.h"
#include "Source/DJ/DjEffector/FxComponent/Roll/MultiBeatFxRoll.h"
#include "Source/DJ/DjEffector/FxComponent/Roll/MultiBeatFxSlipRoll.h"

#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

using namespace vqxfrm;
using fxtest::BeatFxRig;

namespace
{
// One beat at 120 BPM and 44100 Hz: 60 / 120 * 44100 = 22050 frames, so a half-beat cycle is
// 11025.
constexpr long long kRollBeat = 22050;
// Frames between a point and the start of the repeat expected there. Comparisons begin 2 * 147 =
// 294 frames after a point, so that the fade-in does not enter them.
constexpr int kRamp = 147;
constexpr int kPadRingMs = 9000;

// Builds a factory for the rig to call later: the level is captured by value, and the new effect
// is returned as a raw pointer for the caller to own.
template <typename Roll>
BeatFxRig::Make roll (float level)
{
    return [level] (int rate, int frames, RingBuffer* ring) -> EffectBase* {
        auto* e = new Roll (rate, frames, ring);
        e->setParameter (0, level);
        return e;
    };
}

// A click on every beat over quiet noise (so that every stretch of it is
// unique and a match can be found without ambiguity).
std::vector<float> clickMusic (size_t n)
{
    auto clicks = testkit::clickTrack (120.0, 44100.0, n, 0, 0.9);
    const auto floor = fxtest::noise (n, 0.01f, 777u);
    for (size_t i = 0; i < n; ++i)
        clicks[i] += floor[i];
    return clicks;
}

struct RollRun
{
    RollRun (const BeatFxRig::Make& make, BeatFraction beats, int blockIn)
        : rig (make, kPadRingMs, false), block (blockIn), input (clickMusic ((size_t) (40 * kRollBeat)))
    {
        rig.select (beats, 120.0, block);
        // Two beats and 3000 frames (47100) are played before turn-on, so that there is music
        // behind the anchor for the reverse roll.
        feed (2 * kRollBeat + 3000);

        const long long before = rig.frame;
        auto on = rig.turnOn (block, [this] (long long f) { return at (f); });
        append (on, before);
        // The quantizer counts in beats, so a last point of 2.0 becomes input frame 44100.
        // Rounding keeps a value just under a whole frame from landing one frame early.
        anchor = std::llround (rig.quantizer().getLastPoint() * (double) kRollBeat);
    }

    float at (long long f) const { return f >= 0 && f < (long long) input.size() ? input[(size_t) f] : 0.0f; }

    // Renders n more frames of the music from where the rig stands. n must not be negative, as it
    // is cast to size_t; the tests pass a target frame less rig.frame.
    void feed (long long n)
    {
        std::vector<float> in ((size_t) n);
        const long long start = rig.frame;
        for (long long i = 0; i < n; ++i)
            in[(size_t) i] = at (start + i);
        append (rig.render (n, in, {}, block), start);
    }

    // Keeps the left channel so that its index equals the rig's frame. A gap before start becomes
    // zeros, and anything held from start on is replaced: with 1000 frames held, start 1200 adds
    // 200 zeros and start 900 drops 100.
    void append (const BeatFxRig::Stereo& out, long long start)
    {
        if ((long long) output.size() < start)
            output.resize ((size_t) start, 0.0f);
        output.resize ((size_t) start);
        output.insert (output.end(), out.left.begin(), out.left.end());
    }

    // The input frame whose stretch best matches the output at `t` (over
    // 2048 frames), searched within +-range of `guess`.
    long long sourceOf (long long t, long long guess, long long range) const
    {
        // The output must already reach t + 2048, as it is read without a bounds check. Candidates
        // run upwards and only a smaller error wins, so the earliest of equal matches is kept.
        long long best = guess;
        double bestError = 1e30;
        for (long long s = guess - range; s <= guess + range; ++s)
        {
            double e = 0.0;
            // Gives a candidate up once its error reaches the best so far; the sum never falls, so
            // the result is unchanged.
            for (long long i = 0; i < 2048 && e < bestError; ++i)
            {
                const double d = output[(size_t) (t + i)] - at (s + i);
                e += d * d;
            }
            if (e < bestError)
                bestError = e, best = s;
        }
        return best;
    }

    BeatFxRig rig;
    int block;
    std::vector<float> input;
    std::vector<float> output;
    long long anchor = 0;
};
} // namespace

class RollBlocks : public ::testing::TestWithParam<int>
{
};

TEST_P (RollBlocks, DryUntilTheFirstPointThenEachRepeatStarts147FramesLaterFromTheAnchor)
{
    const int block = GetParam();
    RollRun run (roll<MultiBeatFxRoll> (1.0f), { 1, 2 }, block);
    const long long length = kRollBeat / 2;
    run.feed (run.anchor + 6 * length + 4096 - run.rig.frame);
    ASSERT_GE (run.anchor, run.rig.onBlockStart - kRollBeat);

    // Dry up to the first point.
    for (long long t = run.rig.onBlockStart; t < run.anchor + length; ++t)
        ASSERT_EQ (run.output[(size_t) t], run.at (t)) << "frame " << t << " before the first point; anchor " << run.anchor
            << " on at " << run.rig.onBlockStart << " clock " << run.rig.unit.getBpmManager()->getBeatPosition() * kRollBeat
            << " frame " << run.rig.frame;

    for (int k = 1; k <= 5; ++k)
    {
        // Every repeat reads from the same anchor, not from the point before it. Repeat 2 is first
        // compared at anchor + 22050 + 294, where input frame anchor + 147 must be heard.
        const long long point = run.anchor + k * length;
        // Past the fade-in, frame for frame the audio from the anchor.
        for (long long t = point + 2 * kRamp; t < point + length; ++t)
            ASSERT_NEAR (run.output[(size_t) t], run.at (run.anchor + t - point - kRamp), 1e-6f)
                << "repeat " << k << ", frame " << t - point << " after its point, blocks of " << block;
        // Past the fade-in, the best match of the repeat lies at lag 0.
        EXPECT_EQ (run.sourceOf (point + 2 * kRamp, run.anchor + kRamp, 200) - (run.anchor + kRamp), 0)
            << "lag of repeat " << k;
    }
}

// A cycle of 11025 frames holds exactly 25 blocks of 441 but no whole number of the other sizes,
// so with those the points fall at changing places within a block.
INSTANTIATE_TEST_SUITE_P (BlockSizes, RollBlocks, ::testing::Values (64, 441, 512, 1024));

TEST (MultiBeatFxReverseRoll, PlaysBackwardsFromTheAnchorFromItsFirstBlock)
{
    for (int block : { 64, 512, 1024 })
    {
        RollRun run (roll<MultiBeatFxReverseRoll> (1.0f), { 1, 2 }, block);
        const long long length = kRollBeat / 2;
        run.feed (run.anchor + 3 * length + 4096 - run.rig.frame);
        const long long start = run.rig.onBlockStart;
        ASSERT_GE (start, 0);
        // From the first block (past the wet's fade-in), backwards from the anchor.
        for (long long t = start + kRamp; t < run.anchor + length; ++t)
            ASSERT_NEAR (run.output[(size_t) t], run.at (run.anchor - 1 - (t - start)), 1e-6f)
                << "frame " << t - start << " after turn-on, blocks of " << block;
        // Unlike the first pass, restarts carry the 147-frame lag: start + 147 and point + 294
        // must both give input frame anchor - 148.
        for (int k = 1; k <= 2; ++k)
        {
            const long long point = run.anchor + k * length;
            for (long long t = point + 2 * kRamp; t < point + length; ++t)
                ASSERT_NEAR (run.output[(size_t) t], run.at (run.anchor - 1 - (t - point - kRamp)), 1e-6f)
                    << "repeat " << k << ", blocks of " << block;
        }
    }
}

TEST (MultiBeatFxSlipRoll, OnTheBeatGridEachRepeatStarts147FramesLaterFromTheAnchor)
{
    RollRun run (roll<MultiBeatFxSlipRoll> (1.0f), { 1, 2 }, 512);
    const long long length = kRollBeat / 2;
    run.feed (run.anchor + 4 * length + 2048 - run.rig.frame);
    for (int k = 1; k <= 3; ++k)
    {
        const long long point = run.anchor + k * length;
        for (long long t = point + 2 * kRamp; t < point + length; t += 7)
            ASSERT_NEAR (run.output[(size_t) t], run.at (run.anchor + t - point - kRamp), 1e-6f) << "repeat " << k;
    }
}

// A cycle change made through the layer while a SLIP ROLL runs: at the
// window that takes the change the roll is handed the new cycle, captures a
// fresh loop from the new grid's anchor, and from the next restart each
// repeat is the input from that anchor, 147 frames after its point, in phase
// with the live clicks.
struct SlipCycleChange
{
    BeatFraction from, to;
    int block;
};

// GoogleTest finds this by argument-dependent lookup and prints the parameter with it, so it has
// to stay in the same namespace as the struct.
void PrintTo (const SlipCycleChange& change, std::ostream* out)
{
    *out << change.from.numerator << "/" << change.from.denominator << " to " << change.to.numerator << "/"
         << change.to.denominator << " beat, blocks of " << change.block;
}

class SlipRollCycleChange : public ::testing::TestWithParam<SlipCycleChange>
{
};

TEST_P (SlipRollCycleChange, ReCapturesAtTheNewAnchorAndStaysInPhase)
{
    const auto change = GetParam();
    RollRun run (roll<MultiBeatFxSlipRoll> (1.0f), change.from, change.block);
    const long long oldLength = kBeat * change.from.numerator / change.from.denominator;
    run.feed (run.anchor + 2 * oldLength + 3000 - run.rig.frame);

    run.rig.unit.setBeat (0, change.to);
    const double beats = double (change.to.numerator) / change.to.denominator;
    // The layer takes the new cycle at a later window, so blocks are fed until the quantizer
    // reports it. The limit of 1000 blocks ends the wait if it never does.
    for (int i = 0; i < 1000 && std::abs (run.rig.quantizer().getCurrentBeats() - beats) > 1e-9; ++i)
        run.feed (change.block);
    ASSERT_NEAR (run.rig.quantizer().getCurrentBeats(), beats, 1e-9);

    // Read only once the change has been taken: the last point now belongs to the new grid, while
    // run.anchor still belongs to the old one.
    const long long anchor = std::llround (run.rig.quantizer().getLastPoint() * (double) kBeat);
    const long long length = std::llround (beats * (double) kBeat);
    // The anchor must be behind the rig and the first restart still ahead, so that repeat 1 below
    // is rendered entirely after the change.
    ASSERT_LE (anchor, run.rig.frame);
    ASSERT_GT (anchor + length, run.rig.frame) << "the new grid's first point lies ahead";
    run.feed (anchor + 4 * length + 4096 - run.rig.frame);

    for (int k = 1; k <= 3; ++k)
    {
        const long long point = anchor + k * length;
        for (long long t = point + 2 * kRamp; t < point + length; t += 3)
            ASSERT_NEAR (run.output[(size_t) t], run.at (anchor + t - point - kRamp), 1e-6f)
                << "repeat " << k << " after the change, frame " << t - point << " after its point, blocks of "
                << change.block;
        EXPECT_EQ (run.sourceOf (point + 2 * kRamp, anchor + kRamp, 200) - (anchor + kRamp), 0)
            << "lag of repeat " << k << " after the change";
    }
}

INSTANTIATE_TEST_SUITE_P (LongerAndShorter, SlipRollCycleChange,
                          ::testing::Values (SlipCycleChange { { 1, 2 }, { 1, 1 }, 512 },
                                             SlipCycleChange { { 1, 1 }, { 1, 2 }, 441 },
                                             SlipCycleChange { { 1, 2 }, { 1, 1 }, 64 },
                                             SlipCycleChange { { 1, 1 }, { 1, 2 }, 1024 }));

TEST (MultiBeatFxSlipRoll, ReCapturesOnlyOnACycleChangeAboveFourFramesAndPlaysDryUntilTheNextRestart)
{
    // The layer's part played by hand: each block is written into the input
    // ring, then processed; restarts come at block starts.
    constexpr int block = 441;
    RingBuffer source (2 * 44100 * 9, 512);
    MultiBeatFxSlipRoll slip (44100, block, &source);
    slip.setParameter (0, 1.0f);
    slip.activate (false, 1.0f);
    const auto input = fxtest::noise (44100 * 30);
    std::vector<float> out;
    std::vector<float> l (block), r (block);
    // The output's length doubles as the input position, so out[t] and input[t] are the same
    // moment. The callback runs between the ring write and process, and b starts from 0 again in
    // each call.
    auto runBlocks = [&] (int count, const std::function<void (int)>& atBlock) {
        for (int b = 0; b < count; ++b)
        {
            const size_t at = out.size();
            std::copy (input.begin() + (long) at, input.begin() + (long) at + block, l.begin());
            r = l;
            source.write (l.data(), r.data(), block);
            atBlock (b);
            slip.process (l.data(), r.data(), block);
            out.insert (out.end(), l.begin(), l.end());
        }
    };
    // 25 * 441 = 11025 frames are 250 ms at 44100 Hz, so each restart falls exactly on a block
    // start.
    const int cycle = 25; // blocks of 11025 frames
    slip.setBeatTime (250.0f, 0.0f);
    slip.turnOn (0.0f);
    auto triggers = [&] (int b) {
        if (b > 0 && b % cycle == 0)
            slip.resetBeatTime (0.0f);
    };
    runBlocks (4 * cycle, triggers);
    // Cycle k without its first 294 frames. Cycle 1 serves as the reference below because the
    // first restart comes at its start.
    auto cycleAt = [&] (int k) {
        const size_t from = (size_t) (k * cycle * block + 2 * kRamp), to = (size_t) ((k + 1) * cycle * block);
        return std::vector<float> (out.begin() + (long) from, out.begin() + (long) to);
    };
    EXPECT_EQ (cycleAt (2), cycleAt (1)) << "the loop is kept on equal cycles";
    EXPECT_EQ (cycleAt (3), cycleAt (1));

    // Two frames longer: the same loop.
    runBlocks (2 * cycle, [&] (int b) {
        // 250.05 ms is about 11027.2 frames against 11025, a change too small to call for a new
        // loop.
        if (b == 0)
            slip.setBeatTime (250.05f, 0.0f);
        else
            triggers (b);
    });
    EXPECT_EQ (cycleAt (5), cycleAt (1));

    // Twice as long: a fresh capture, heard as the dry input until the next
    // restart.
    runBlocks (3 * cycle, [&] (int b) {
        // 500 ms is 22050 frames, or 50 blocks, so the next restart comes at block 50 and block 25
        // gets none.
        if (b == 0)
            slip.setBeatTime (500.0f, 0.0f);
        else if (b == 2 * cycle)
            slip.resetBeatTime (0.0f);
    });
    const size_t changed = (size_t) (6 * cycle * block);
    for (size_t t = changed + 600; t < changed + 2 * cycle * block; ++t)
        ASSERT_EQ (out[t], input[t]) << "frame " << t - changed << " after the change";
    const size_t restart = changed + (size_t) (2 * cycle * block);
    bool differs = false;
    for (size_t t = restart + 2 * kRamp; t < restart + 2000; ++t)
        differs = differs || out[t] != input[t];
    EXPECT_TRUE (differs) << "the new loop is heard after the next restart";
}

TEST (MultiBeatFxRollBase, LevelDepthCrossFadesAlongTheTable)
{
    EXPECT_FLOAT_EQ (MultiBeatFxRollBase::crossFadeLevel (0), 1.0f);
    EXPECT_FLOAT_EQ (MultiBeatFxRollBase::crossFadeLevel (128), 0.0f);
    struct Case
    {
        int step;
        float level;
    };
    for (auto c : { Case { 1, 0.99993896f }, Case { 32, 0.9370098f }, Case { 64, 0.7480392f },
                    Case { 96, 0.43308815f }, Case { 120, 0.11420026f }, Case { 127, 0.007843257f },
                    Case { 65, 0.7401044f }, Case { 63, 0.7558519f } })
        EXPECT_NEAR (MultiBeatFxRollBase::crossFadeLevel (c.step), c.level, 3.1e-5f) << c.step;

    // No ring is needed here, as only setters and getters are called and nothing is processed.
    MultiBeatFxRoll r (44100, 512, nullptr);
    EXPECT_STREQ (r.getName(), "ROLL");
    EXPECT_EQ (r.setRemainingBeatTime (100.0f), 2);
    // 5000 ms would be 220500 frames, but the loop is held to 176400, which is 4000 ms.
    r.setBeatTime (5000.0f, 0.0f);
    EXPECT_EQ (r.getCore().getLoopLengthFrames(), 176400);
    r.setBeatTime (-500.0f, 0.0f);   // a reverse cycle: the shortest loop
    EXPECT_EQ (r.getCore().getLoopLengthFrames(), 441);
    MultiBeatFxSlipRoll s (44100, 512, nullptr);
    MultiBeatFxReverseRoll v (44100, 512, nullptr);
    EXPECT_STREQ (s.getName(), "SLIP ROLL");
    EXPECT_STREQ (v.getName(), "REV ROLL");
}

TEST (MultiBeatFxRoll, AnOffsetNearTheRingEndStillAdvances)
{
    // A restart placed in the ring's last ramp by a large negative offset:
    // the reader fades out and returns to the loop start instead of stalling.
    RingBuffer source (2 * 44100 * 10, 512);
    MultiBeatFxRoll r (44100, 512, &source);
    r.activate (false, 1.0f);
    r.turnOn (0.0f);
    std::vector<float> l (512, 0.1f), rr (512, 0.1f);
    source.write (l.data(), rr.data(), 512);
    r.process (l.data(), rr.data(), 512);
    r.setBeatTime (100.0f, -3999.0f);
    // 20 blocks are 10240 frames, more than twice the 4410 frames of a 100 ms loop, so the reader
    // has to come round and carry on.
    for (int b = 0; b < 20; ++b)
    {
        std::fill (l.begin(), l.end(), 0.1f);
        rr = l;
        source.write (l.data(), rr.data(), 512);
        ASSERT_EQ (r.process (l.data(), rr.data(), 512), 0);
    }
    SUCCEED();
}
