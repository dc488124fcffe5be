/*
 * Checks that an effect on a beat-quantized layer gets its beat points on the exact grid frames,
 * using a probe that records the calls made to it. startProbe sets tempo, length and effect and
 * renders one block; a test then turns the layer on, renders up to a chosen frame and reads the
 * recorded points, calls and offsets. That first block counts, so render lengths are given as
 * target minus rig.frame. At 120 BPM a beat is 22050 frames.
 */
#include "FxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vqxfrm;
using fxtest::ProbeRig;

namespace
{
constexpr double kQuantizeRate = 44100.0;

// Selects the probe on layer 0 with a length and switches it in.
void startProbe (ProbeRig& rig, BeatFraction beats, double bpm, int block)
{
    rig.unit.getBpmManager()->setBpm (bpm);
    ASSERT_EQ (rig.unit.setBeat (0, beats), 0);
    ASSERT_EQ (rig.unit.selectEffect (0, 0), 0);
    rig.render (block, block);
    ASSERT_NE (rig.probe(), nullptr);
}

// Collects the frames of ordinary beat points. Entries marked atTurnOn only open the gate and are
// never returned themselves; with afterTurnOnOnly false the gate is open from the start.
std::vector<long long> gridPoints (const fxtest::ProbeEffect& probe, bool afterTurnOnOnly)
{
    std::vector<long long> frames;
    bool on = ! afterTurnOnOnly;
    for (const auto& call : probe.beatTimes)
    {
        if (call.atTurnOn)
        {
            on = true;
            continue;
        }
        if (on)
            frames.push_back (call.frame);
    }
    return frames;
}
} // namespace

class HalfBeatGrid : public ::testing::TestWithParam<int>
{
};

TEST_P (HalfBeatGrid, PointsStayExactlyOnTheGridForTenMinutes)
{
    const int block = GetParam();
    ProbeRig rig;
    startProbe (rig, { 1, 2 }, 120.0, block);
    rig.unit.turnOn (0);
    // 600 s are 26460000 frames, or 2400 half beats of 11025. The bound of 2390 below leaves room
    // for those before the turn-on takes effect.
    const long long tenMinutes = (long long) kQuantizeRate * 600;
    rig.render (tenMinutes - rig.frame, block);

    const auto points = gridPoints (*rig.probe(), true);
    ASSERT_GT (points.size(), 2390u);
    for (size_t i = 0; i < points.size(); ++i)
    {
        ASSERT_EQ (points[i] % 11025, 0) << "point " << i << " at frame " << points[i];
        if (i > 0)
        {
            // Equal spacing adds that no point is skipped or reported twice, which the modulo
            // check alone would let through.
            ASSERT_EQ (points[i] - points[i - 1], 11025) << "point " << i;
        }
    }
    EXPECT_GE (points.back(), tenMinutes - 11025);
    for (const auto& call : rig.probe()->beatTimes)
        EXPECT_FLOAT_EQ (call.timeMs, 250.0f);
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, HalfBeatGrid, ::testing::Values (64, 441, 512, 1024));

TEST (FxQuantizeManager, ThreeQuarterBeatsAt128BpmStayWithinHalfAFrame)
{
    ProbeRig rig;
    startProbe (rig, { 3, 4 }, 128.0, 512);
    rig.unit.turnOn (0);
    rig.render (4096, 512);
    ASSERT_TRUE (rig.unit.getLayer (0)->getQuantizeManager().isOnApplied());
    // Read at frame 4608, short of the first 0.75 beat step at about 15504, so that point k lies k
    // + 1 steps after the anchor.
    const double anchor = rig.unit.getLayer (0)->getQuantizeManager().getLastPoint();
    rig.render ((long long) kQuantizeRate * 600 - rig.frame, 512);

    const double framesPerBeat = kQuantizeRate * 60.0 / 128.0;
    const auto points = gridPoints (*rig.probe(), true);
    ASSERT_GT (points.size(), 1700u);
    for (size_t k = 0; k < points.size(); ++k)
    {
        // A step is 15503.90625 frames. Measuring from the anchor and not from the neighbouring
        // point shows that rounding does not add up: steps of 15504 frames would gain 0.09375 each
        // and pass the half frame at the sixth.
        const double exact = (anchor + 0.75 * double (k + 1)) * framesPerBeat;
        ASSERT_LE (std::abs ((double) points[k] - exact), 0.5) << "point " << k;
    }
    // frames (3/4) = 15504 whole frames, handed over as 351.5646 ms.
    EXPECT_NEAR (rig.probe()->beatTimes.back().timeMs, 351.5646f, 1e-3f);
}

struct OnRequestCase
{
    double position;
    bool switches;
    // The last two fields are read only when `switches` is true; the other rows hold zeros.
    double anchor;
    long long offsetFrames;
};

class OnRequestWindow : public ::testing::TestWithParam<OnRequestCase>
{
};

TEST_P (OnRequestWindow, TurnOnWaitsForTheFirstOrThirdQuarterOfABeat)
{
    const auto c = GetParam();
    ProbeRig rig;
    startProbe (rig, { 1, 1 }, 120.0, 441);
    // A block of 441 frames is 0.02 beat, so every listed position falls on a block end: 7.60 x
    // 22050 = 167580 = 380 blocks.
    const long long target = std::llround (c.position * 22050.0);
    rig.render (target - 441 - rig.frame, 441);
    rig.unit.turnOn (0);
    rig.render (441, 441);   // the block that ends at the position
    const auto& probe = *rig.probe();
    if (! c.switches)
    {
        EXPECT_TRUE (probe.turnOns.empty());
        return;
    }
    ASSERT_EQ (probe.turnOns.size(), 1u);
    // Negative because the anchor lies behind the turn-on: at 8.56 the third quarter began at 8.5,
    // 0.06 x 22050 = 1323 frames or 30 ms earlier.
    EXPECT_EQ (std::llround (probe.turnOns[0].offsetMs * kQuantizeRate / 1000.0), c.offsetFrames);
    EXPECT_DOUBLE_EQ (rig.unit.getLayer (0)->getQuantizeManager().getLastPoint(), c.anchor);
}

// Position 8.98 is refused although beat 9 is only 441 frames away: nearness to a beat does not
// count, only the quarter it falls in.
INSTANTIATE_TEST_SUITE_P (Positions, OnRequestWindow,
                          ::testing::Values (OnRequestCase { 7.60, true, 7.5, -2205 },
                                             OnRequestCase { 7.80, false, 0.0, 0 },
                                             OnRequestCase { 8.10, true, 8.0, -2205 },
                                             OnRequestCase { 8.56, true, 8.5, -1323 },
                                             OnRequestCase { 8.30, false, 0.0, 0 },
                                             OnRequestCase { 8.98, false, 0.0, 0 }));

TEST (EffectLayer, APointInsideABlockCutsTheEffectCall)
{
    ProbeRig rig;
    startProbe (rig, { 1, 1 }, 120.0, 441);
    rig.render (178605 - 441 - rig.frame, 441);
    rig.unit.turnOn (0);
    rig.render (441, 441);   // on at beat 8.1, anchored on beat 8
    ASSERT_EQ (rig.probe()->turnOns.size(), 1u);
    rig.render (198350 - rig.frame, 350);
    ASSERT_EQ (rig.frame, 198350);
    auto& probe = *rig.probe();
    const size_t before = probe.calls.size();
    const size_t pointsBefore = probe.beatTimes.size();
    rig.render (512, 512);   // beat 9 = frame 198450, 100 frames in
    ASSERT_EQ (probe.calls.size(), before + 2);
    EXPECT_EQ (probe.calls[before].frames, 100);
    EXPECT_EQ (probe.calls[before + 1].frames, 412);
    ASSERT_EQ (probe.beatTimes.size(), pointsBefore + 1);
    EXPECT_EQ (probe.beatTimes.back().frame, 198450);
}

TEST (EffectLayer, APointAtTheBlockEndIsPassedAtTheStartOfTheNextBlock)
{
    ProbeRig rig;
    startProbe (rig, { 1, 1 }, 120.0, 441);
    rig.render (178605 - 441 - rig.frame, 441);
    rig.unit.turnOn (0);
    rig.render (441, 441);
    auto& probe = *rig.probe();
    rig.render (198450 - rig.frame, 450);   // ends exactly on beat 9
    const size_t before = probe.calls.size();
    const size_t pointsBefore = probe.beatTimes.size();
    rig.render (512, 512);
    // A point on the closing edge belongs to the next block. At that block's frame 0 there is
    // nothing to cut off, so the effect gets a single call.
    EXPECT_EQ (probe.calls.size(), before + 1);
    ASSERT_EQ (probe.beatTimes.size(), pointsBefore + 1);
    EXPECT_EQ (probe.beatTimes.back().frame, 198450);
}

TEST (FxQuantizeManager, NegativeFractionRunsTheEffectBackwards)
{
    ProbeRig rig;
    startProbe (rig, { -1, 2 }, 120.0, 512);
    rig.unit.turnOn (0);
    rig.render (44100, 512);
    ASSERT_FALSE (rig.probe()->beatTimes.empty());
    // The sign of the fraction survives in the time: -1/2 x 500 ms = -250 ms.
    EXPECT_FLOAT_EQ (rig.probe()->beatTimes.back().timeMs, -250.0f);
    EXPECT_TRUE (rig.unit.getLayer (0)->getQuantizeManager().isReverse());
    EXPECT_FLOAT_EQ (rig.unit.getBeatTimeMs (0), -250.0f);
}

TEST (FxQuantizeManager, ZeroLengthsAreRefused)
{
    ProbeRig rig;
    startProbe (rig, { 1, 2 }, 120.0, 512);
    EXPECT_EQ (rig.unit.setBeat (0, { 0, 4 }), 3);
    EXPECT_EQ (rig.unit.setBeatTimeMs (0, 0), 3);
    rig.unit.turnOn (0);
    rig.render (44100, 512);   // would spin for ever on a zero length
    EXPECT_FLOAT_EQ (rig.unit.getBeatTimeMs (0), 250.0f);
}

TEST (FxQuantizeManager, AFallingClockIsReanchoredOnTheGrid)
{
    ProbeRig rig;
    startProbe (rig, { 1, 2 }, 120.0, 512);
    rig.unit.turnOn (0);
    // The blocks of 200 and 312 bring the frame to 16384, no multiple of 11025, so points left on
    // the old grid would fail below.
    rig.render (30 * 512 + 200, 512);
    rig.render (512 - 200, 512 - 200);  // the next block starts on a frame we know
    const long long reset = rig.frame;
    rig.unit.getBpmManager()->getClock().resetPosition();
    const size_t before = rig.probe()->beatTimes.size();
    rig.render (44100 * 4, 512);
    const auto& calls = rig.probe()->beatTimes;
    ASSERT_GT (calls.size(), before + 10);
    // After the fall the clock counts from 0 at `reset`: points lie on its
    // half beats again.
    size_t onGrid = 0;
    for (size_t i = before; i < calls.size(); ++i)
    {
        EXPECT_EQ ((calls[i].frame - reset) % 11025, 0) << "point at " << calls[i].frame;
        ++onGrid;
    }
    EXPECT_GE (onGrid, 15u);
}

TEST (AbstractFxUnit, BeatTimeOfOneBeatAt120BpmIs500Ms)
{
    ProbeRig rig;
    startProbe (rig, { 1, 1 }, 120.0, 512);
    rig.render (4096, 512);
    EXPECT_FLOAT_EQ (rig.unit.getBeatTimeMs (0), 500.0f);
    EXPECT_FLOAT_EQ (rig.unit.getBeatTimeMs (3), -1.0f);
}
