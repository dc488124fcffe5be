/*
 * Measures the space effect both from its sound and from its internal values. The comb test feeds
 * a noise burst and recovers delay and feedback from the tail alone, by autocorrelation and then
 * by the energy of successive repeats. The other tests process music or silence and check the
 * output, the levels, the core's values or the knob step, or read the per-rate tables directly.
 */
#include "DirectFxSupport.h"
#include "EchoFxMeasure.h"

#include "Source/DJ/DjEffector/FxComponent/Space/ColorFxSpace.h"
#include "tests/support/CheckLog.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vqxfrm;
using fxtest::knobAt;

namespace
{
constexpr int kSpaceRate = 44100;
constexpr int kSpaceBlock = 512;

// The lag in [lo, hi] at which x correlates best with itself over
// [from, from + length).
size_t bestLag (const std::vector<float>& x, size_t from, size_t length, size_t lo, size_t hi)
{
    // The caller must keep from >= hi, or i - k would wrap below zero, and from + length within x.
    // Of equal correlations the smallest lag is kept.
    double best = -1e300;
    size_t lag = lo;
    for (size_t k = lo; k <= hi; ++k)
    {
        double c = 0.0;
        for (size_t i = from; i < from + length; ++i)
            c += (double) x[i] * x[i - k];
        if (c > best)
        {
            best = c;
            lag = k;
        }
    }
    return lag;
}
} // namespace

TEST (ColorFxSpace, FullLeftCombsRepeatAtTheirDelaysWithTheirFeedback)
{
    ColorFxSpace fx (kSpaceRate, kSpaceBlock);
    fx.setParameter (0, 0.0f);
    fx.setParameter (1, 0.5f);
    fxtest::DirectRig rig (fx, false);
    fx.turnOn (0.0f);
    const size_t n = (size_t) 690 * kSpaceBlock; // about 8 s
    std::vector<float> l (n, 0.0f), r (n, 0.0f);
    // A burst of noise, then silence: the network's stages ring out within
    // about a second, the combs go on.
    uint32_t seed = 1;
    for (size_t i = 4096; i < 4096 + 2048; ++i)
    {
        // Unsigned arithmetic wraps by definition, so the burst is the same on every run.
        seed = seed * 1664525u + 1013904223u;
        l[i] = r[i] = ((float) (seed >> 9) / 8388608.0f - 1.0f) * 0.5f;
    }
    for (size_t pos = 0; pos < n; pos += kSpaceBlock)
        fx.process (l.data() + pos, r.data() + pos, kSpaceBlock);

    // Three seconds in, long after the burst ends at frame 6144, so only the combs are measured.
    const size_t from = (size_t) 3 * kSpaceRate;
    const size_t lagLeft = bestLag (l, from, 20000, 8600, 8850);
    const size_t lagRight = bestLag (r, from, 20000, 13750, 14000);
    RecordProperty ("leftRepeatFrames", std::to_string (lagLeft));
    RecordProperty ("rightRepeatFrames", std::to_string (lagRight));
    EXPECT_NEAR ((double) lagLeft, 8722.0, 1.0);
    EXPECT_NEAR ((double) lagRight, 13882.0, 1.0);

    // Energy goes with the square of amplitude, so the root of the ratio between two successive
    // repeats is the gain of one pass: an energy ratio of 0.843 gives 0.918.
    const double ratioLeft = std::sqrt (fxtest::energy (l, from + lagLeft, lagLeft) / fxtest::energy (l, from, lagLeft));
    const double ratioRight
        = std::sqrt (fxtest::energy (r, from + lagRight, lagRight) / fxtest::energy (r, from, lagRight));
    RecordProperty ("leftRatio", std::to_string (ratioLeft));
    RecordProperty ("rightRatio", std::to_string (ratioRight));
    EXPECT_NEAR (ratioLeft, 0.9181509, 0.005);
    EXPECT_NEAR (ratioRight, 0.8729203, 0.005);
}

TEST (ColorFxSpace, WetIsAddedAtTwiceItsLevel)
{
    ColorFxSpace fx (kSpaceRate, kSpaceBlock);
    fxtest::DirectRig rig (fx);
    std::vector<float> l (kSpaceBlock, 0.0f), r (kSpaceBlock, 0.0f);
    fx.process (l.data(), r.data(), kSpaceBlock);
    const auto levels = fx.getDryWetLevels();
    EXPECT_EQ (levels.dry, 1.0f);
    EXPECT_EQ (levels.wet, 2.0f);
}

TEST (ColorFxSpace, CentreLetsNothingIn)
{
    ColorFxSpace fx (kSpaceRate, kSpaceBlock);
    fx.setParameter (0, knobAt (127));
    fxtest::DirectRig rig (fx);
    const auto music = testkit::chordPad (9, false, kSpaceRate, 2.0);
    const auto out = rig.run (music);
    // The first two blocks are left out; from there the output must equal the input exactly, not
    // nearly.
    for (size_t i = 1024; i < out.size(); ++i)
        ASSERT_EQ (out[i], music[i]) << i;
}

TEST (ColorFxSpace, FeedbackAtTheEnds)
{
    struct Case
    {
        float space, tail, left, right;
    };
    // Steps 120 and 135 lie on either side of the centre and expect the same feedback, though the
    // second parameter is at opposite ends.
    const Case cases[] = {
        { 0.0f, 0.5f, 0.9181509f, 0.8729203f },
        { 1.0f, 1.0f, 0.9939664f, 0.9969736f },
        { knobAt (120), 1.0f, 0.25504982f, 0.11365636f },
        { knobAt (135), 0.0f, 0.25504982f, 0.11365636f },
    };
    for (const auto& c : cases)
    {
        ColorFxSpace fx (kSpaceRate, kSpaceBlock);
        fx.setParameter (0, c.space);
        fx.setParameter (1, c.tail);
        fxtest::DirectRig rig (fx);
        std::vector<float> l (kSpaceBlock, 0.0f), r (kSpaceBlock, 0.0f);
        fx.process (l.data(), r.data(), kSpaceBlock);
        EXPECT_NEAR (fx.getCore().value (SpaceCore::combFeedbackLeft), c.left, 1e-6f) << c.space;
        EXPECT_NEAR (fx.getCore().value (SpaceCore::combFeedbackRight), c.right, 1e-6f) << c.space;
    }
}

TEST (ColorFxSpace, TablesAreBuiltPerRateAndNeverRebuilt)
{
    // Addresses are compared as well as contents: a second request for a rate must return the very
    // same tables.
    const auto* t44 = &ColorFxSpace::tablesFor (44100);
    const auto* t48 = &ColorFxSpace::tablesFor (48000);
    const auto* t96 = &ColorFxSpace::tablesFor (96000);
    EXPECT_EQ (t44, &ColorFxSpace::tablesFor (44100));
    EXPECT_NE (t44, t48);
    // The top values stay below half of each rate: 23000 of 48000, 18000 of 24000, 15000 of 22050.
    EXPECT_EQ ((*t96)[SpaceCore::combCutoffLeft][0], 15000.0f);
    EXPECT_EQ ((*t96)[SpaceCore::combCutoffLeft][200], 23000.0f);
    EXPECT_EQ ((*t48)[SpaceCore::combCutoffLeft][200], 18000.0f);
    EXPECT_EQ ((*t44)[SpaceCore::combCutoffLeft][200], 15000.0f);
    // An effect at another rate leaves the 44.1 kHz tables as they were.
    ColorFxSpace at96 (96000, kSpaceBlock);
    EXPECT_EQ ((*t44)[SpaceCore::combCutoffLeft][200], 15000.0f);
}

TEST (ColorFxSpace, KnobFollowsOneStepPer29Frames)
{
    ColorFxSpace fx (kSpaceRate, kSpaceBlock);
    fx.setParameter (0, 0.0f);
    fxtest::DirectRig rig (fx);
    fx.setParameter (0, 1.0f);
    std::vector<float> l (kSpaceBlock, 0.0f), r (kSpaceBlock, 0.0f);
    int frames = 0;
    // 255 steps of 29 frames make 7395. Time is counted in whole blocks, hence the tolerance of
    // one block; the 20000-frame limit ends the loop if the knob never arrives.
    while (fx.getKnobStep() < 255 && frames < 20000)
    {
        fx.process (l.data(), r.data(), kSpaceBlock);
        frames += kSpaceBlock;
    }
    EXPECT_NEAR (frames, 7395, kSpaceBlock);
}
