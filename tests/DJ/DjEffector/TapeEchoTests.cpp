/*
 * Feeds impulses, tones and music through the tape echo core and the two colour echoes built
 * around it, and checks when the echoes land and how loud they are. CoreRig drives the core
 * directly, and its output holds the echoes alone, so the core tests read it as it comes. The
 * colour effects pass the dry signal too, so their tests run through a DirectRig and subtract the
 * input with minus before measuring. Echoes at whole-frame delays are read at one sample;
 * fractional ones are smeared over several frames and are measured by energy centre, sum or
 * spectrum instead.
 */
#include "DirectFxSupport.h"
#include "EchoFxMeasure.h"

#include "Source/DJ/DjEffector/FxComponent/DubEcho/ColorFxDubEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/ColorFxEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/Core/TapeEchoCore.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace vqxfrm;
using fxtest::knobAt;
using fxtest::impulseAt;

namespace
{
constexpr int kTapeEchoRate = 44100;
constexpr int kTapeEchoBlock = 512;

// A tape echo core as its owners drive it: gain stage and windows off.
struct CoreRig
{
    // Both stages are switched off and the delay set before activate, so the core starts at its
    // final settings and a test can expect exact sample values from the first frame.
    explicit CoreRig (float delayMs, float feedback, int type = 1) : core (kTapeEchoRate, kTapeEchoBlock)
    {
        core.setInOutGainEnabled (false);
        core.setStartStopDelayEnabled (false);
        core.setParameter (TapeEchoCore::delayTime, delayMs);
        core.setParameter (TapeEchoCore::feedbackGain, feedback);
        core.setParameter (TapeEchoCore::delayType, (float) type);
        core.activate (true, 1.0f);
    }

    // Feeds the same signal to both channels, processes it in place block by block and returns the
    // left channel only. The last block may be shorter: 20000 frames at 512 end with a call of 32.
    std::vector<float> run (const std::vector<float>& input, int block = kTapeEchoBlock)
    {
        std::vector<float> l (input), r (input);
        for (size_t pos = 0; pos < l.size(); pos += (size_t) block)
        {
            const int n = (int) std::min<size_t> ((size_t) block, l.size() - pos);
            // Each call here is a block of its own, so the position inside the block goes back to
            // 0. A block split over several calls needs rising offsets instead.
            core.offset = 0;
            core.process (l.data() + pos, r.data() + pos, n);
        }
        return l;
    }

    TapeEchoCore core;
};

// Used as output minus input to leave the echoes. The length comes from a, so b must be at least
// as long.
std::vector<float> minus (const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> d (a.size());
    for (size_t i = 0; i < a.size(); ++i)
        d[i] = a[i] - b[i];
    return d;
}

} // namespace

// ------------------------------------------------------------------ tape echo core

TEST (TapeEchoCore, NoFeedbackGivesOneEchoAfterTheDelayTime)
{
    // The three delay types must agree at this setting. 100 ms is exactly 4410 frames, so no
    // interpolation spreads the echo and one sample at 5410 carries all of it. The 20000 frames
    // also reach past 9820, where a second pass would show if feedback leaked in.
    for (int type : { 0, 1, 2 })
    {
        CoreRig rig (100.0f, 0.0f, type);
        const auto out = rig.run (impulseAt (1000, 20000));
        for (size_t i = 0; i < out.size(); ++i)
        {
            const float expected = i == 1000 + 4410 ? 1.0f : 0.0f;
            ASSERT_NEAR (out[i], expected, 1e-6f) << "type " << type << " frame " << i;
        }
    }
}

TEST (TapeEchoCore, ShortestDelayEchoesWithinABlock)
{
    // 0.16666667 ms: 7.35 frames, far shorter than the 512-frame block.
    CoreRig rig (0.16666667f, 0.5f);
    // Frame 3200 lies 128 frames into the block that starts at 3072, so the four echoes checked,
    // which end by frame 3232, must all come out of the block that took the impulse in.
    const auto out = rig.run (impulseAt (3000 + 200, 8192));
    const double expectedDelay = 0.16666667 * 0.001 * kTapeEchoRate;
    for (int k = 1; k <= 4; ++k)
    {
        // k passes through the interpolating read spread echo k over the
        // frames 7k .. 8k after the impulse.
        const size_t from = 3200 + (size_t) (7 * k);
        // The sum gives the level of a spread echo and the moment divided by the sum gives its
        // mean delay. Echo 2 covers frames 14 to 16 with a sum of 0.5 and a mean of 14.7. Up to
        // echo 4 the windows do not overlap, so no echo counts towards another.
        double sum = 0.0, moment = 0.0;
        for (size_t i = from; i <= from + (size_t) k; ++i)
        {
            sum += out[i];
            moment += out[i] * (double) (i - 3200);
        }
        // The exponent is k - 1 because feedback acts only on what goes round again: the first
        // echo comes out at full level.
        EXPECT_NEAR (sum, std::pow (0.5, k - 1), 1e-4) << "echo " << k;
        EXPECT_NEAR (moment / sum, k * expectedDelay, 0.01) << "echo " << k;
    }
}

TEST (TapeEchoCore, SilentUntilAFullDelayIsHeldAndOffsetsFillTheBlock)
{
    CoreRig rig (50.0f, 0.7f);
    const auto tone = testkit::sine (440.0, kTapeEchoRate, 8192, 0.5);
    std::vector<float> l (tone), r (tone);
    // Two calls at increasing offsets make up one 512-frame block.
    for (size_t pos = 0; pos < l.size(); pos += kTapeEchoBlock)
    {
        rig.core.offset = 0;
        // The two calls take 200 and 312 frames. A core that ignored the offset would store the
        // second part over the first and break the delayed tone below.
        rig.core.process (l.data() + pos, r.data() + pos, 200);
        rig.core.offset = 200;
        rig.core.process (l.data() + pos + 200, r.data() + pos + 200, kTapeEchoBlock - 200);
    }
    // The echo starts with the first call after the line holds a full
    // delay of input (frame 2205 falls in the call that starts at 2048).
    const size_t delay = 2205;
    // The call at 2048 ends at frame 2247, so the echo can first sound at 2248. It does not start
    // from the beginning of the tone: its first frame is tone[43], and the frames before that are
    // never heard.
    for (size_t i = 0; i < 2048 + 200; ++i)
        ASSERT_EQ (l[i], 0.0f) << i;
    // The check stops at frame 4410, where the second pass through the feedback would add to the
    // first and the output would no longer be a plain delayed copy.
    for (size_t i = 2048 + 200; i < 2 * delay; ++i)
        ASSERT_NEAR (l[i], tone[i - delay], 1e-5f) << i;
}

// ------------------------------------------------------------------ colour echo

TEST (ColorFxEcho, FullLeftRepeatsEvery250msAtSevenTenths)
{
    ColorFxEcho fx (kTapeEchoRate, kTapeEchoBlock);
    fx.setParameter (0, 0.0f);
    fxtest::DirectRig rig (fx);
    const size_t at = 4096;
    const auto in = impulseAt (at, at + 6 * 11025 + 100);
    // The dry signal passes at unity gain, so subtracting the input leaves only the echoes.
    const auto echo = minus (rig.run (in), in);
    double previous = 0.0;
    for (int k = 1; k <= 5; ++k)
    {
        const size_t where = at + (size_t) k * 11025;
        EXPECT_GT (std::abs (echo[where]), 0.0f);
        // The window opens 25 frames after the previous echo, or after the impulse for the first,
        // which leaves that peak out while covering nearly the whole gap of 11025 frames.
        for (size_t i = where - 11000; i < where; ++i)
            ASSERT_NEAR (echo[i], 0.0f, 1e-6f) << "before echo " << k;
        const double a = echo[where];
        // The first echo has an absolute level and the later ones are held to a ratio of 0.7:
        // 0.49, 0.343, 0.2401 and so on. Comparing in decibels keeps the tolerance equally strict
        // as the echoes fade.
        if (k == 1)
            EXPECT_NEAR (a, 0.49, 1e-5);
        else
        {
            RecordProperty ("ratio" + std::to_string (k), std::to_string (a / previous));
            EXPECT_NEAR (20.0 * std::log10 (a / previous), 20.0 * std::log10 (0.7), 0.05) << "echo " << k;
        }
        previous = a;
    }
}

TEST (ColorFxEcho, FullRightRepeatsEvery12point5ms)
{
    ColorFxEcho fx (kTapeEchoRate, kTapeEchoBlock);
    fx.setParameter (0, 1.0f);
    fxtest::DirectRig rig (fx);
    const size_t at = 4096;
    const auto in = impulseAt (at, at + 8192);
    const auto echo = minus (rig.run (in), in);
    // 12.5 ms is 551.25 frames, kept as a fraction so that the search window stays on the echo:
    // the sixth lies 3307.5 frames after the impulse, where a period cut to 551 would give 3306.
    const double period = 12.5 * 0.001 * kTapeEchoRate;
    double last = (double) at;
    for (int k = 1; k <= 6; ++k)
    {
        const size_t from = at + (size_t) std::floor (k * period) - 3;
        const double centre = fxtest::energyCentre (echo, from, 7);
        // Spacing is measured from the previous centre, so the half-frame tolerance applies to
        // each pass and not to the sum of them.
        EXPECT_NEAR (centre - last, period, 0.5) << "echo " << k;
        last = centre;
    }
}

TEST (ColorFxEcho, CentreClosesTheInputsAndTheTailRingsOn)
{
    // An impulse echoes twice at full left; then the knob walks to the
    // centre (127 x 29 frames from frame 24576) and the input gain fades out
    // over 419 frames. An impulse after that must leave no echo: the render
    // with it differs from the one without it by the impulse alone.
    const size_t second = 32000;
    // Both renders use a fresh effect and the same knob move, so the second impulse is the only
    // difference between them.
    std::vector<float> outputs[2];
    for (int withSecond = 0; withSecond < 2; ++withSecond)
    {
        ColorFxEcho fx (kTapeEchoRate, kTapeEchoBlock);
        fx.setParameter (0, 0.0f);
        fxtest::DirectRig rig (fx, true);
        std::vector<float> l ((size_t) kTapeEchoRate * 3, 0.0f);
        l[1000] = 1.0f;
        if (withSecond == 1)
            l[second] = 1.0f;
        std::vector<float> r (l);
        for (size_t pos = 0; pos < l.size(); pos += kTapeEchoBlock)
        {
            // The test for equality works because 24576 is 48 x 512, a block start. The walk and
            // the fade are over by about frame 28678, well before the impulse at 32000.
            if (pos == 24576)
                fx.setParameter (0, 0.5f);
            fx.process (l.data() + pos, r.data() + pos, (int) std::min<size_t> (kTapeEchoBlock, l.size() - pos));
        }
        outputs[withSecond] = l;
    }
    EXPECT_NEAR (outputs[0][1000 + 11025], 0.49f, 1e-6f);
    // This echo falls at frame 23050, still ahead of the knob move, so it has the full-left
    // feedback.
    EXPECT_NEAR (outputs[0][1000 + 2 * 11025], 0.49f * 0.7f, 1e-6f);
    // The comparison is exact on purpose: even a very faint echo of the second impulse would make
    // the two renders differ at some other frame.
    for (size_t i = 0; i < outputs[0].size(); ++i)
        ASSERT_EQ (outputs[1][i] - outputs[0][i], i == second ? 1.0f : 0.0f) << i;
    // The first impulse's echoes go on after the knob reached the centre.
    const double late = fxtest::energy (outputs[0], 40000, 20000);
    const double later = fxtest::energy (outputs[0], 60000, 20000);
    RecordProperty ("tailEnergy", std::to_string (late));
    EXPECT_GT (late, 1e-4);
    EXPECT_GT (later, 0.0);
    EXPECT_LT (later, late);
}

// Renders the same music with the second parameter at each end and compares every sample for
// equality. The knob sits at 0.2, off the centre, so that echoes are present for the parameter to
// affect.
TEST (ColorFxEcho, ParameterChangesNothing)
{
    const auto music = testkit::chordPad (0, false, kTapeEchoRate, 3.0);
    std::vector<float> outputs[2];
    for (int p = 0; p < 2; ++p)
    {
        ColorFxEcho fx (kTapeEchoRate, kTapeEchoBlock);
        fx.setParameter (0, 0.2f);
        fx.setParameter (1, p == 0 ? 0.0f : 1.0f);
        fxtest::DirectRig rig (fx);
        outputs[p] = rig.run (music);
    }
    EXPECT_EQ (outputs[0], outputs[1]);
}

// ------------------------------------------------------------------ dub echo

TEST (ColorFxDubEcho, LeftEchoesAreBandPassedEvery189ms)
{
    ColorFxDubEcho fx (kTapeEchoRate, kTapeEchoBlock);
    fx.setParameter (0, 0.0f);
    fx.setParameter (1, 0.5f);
    fxtest::DirectRig rig (fx);
    const size_t at = 4096;
    // 189 ms is 8334.9 frames, so the delay is read between samples and the echo positions are
    // checked by energy centre.
    const double period = 189.0 * 0.001 * kTapeEchoRate;
    const auto in = impulseAt (at, at + (size_t) (6 * period) + 2000);
    const auto echo = minus (rig.run (in), in);

    // Each echo at the band centre against the one before (the fractional
    // delay's linear read takes 0.2 % a pass there).
    double lastCentre = (double) at, lastLevel = 0.0;
    for (int k = 1; k <= 5; ++k)
    {
        const size_t from = at + (size_t) (k * period) - 200;
        const double centre = fxtest::energyCentre (echo, from, 4000);
        // The band-pass reshapes the echo on every pass, so total energy would not fall by the
        // feedback alone. At the band centre the expected ratio is about 0.95 x 0.998 = 0.948,
        // inside the tolerance.
        const double level = fxtest::dftMagnitude (echo, from, 4000, 1375.0, kTapeEchoRate);
        if (k > 1)
        {
            EXPECT_NEAR (centre - lastCentre, period, 1.0) << "echo " << k;
            EXPECT_NEAR (level / lastLevel, 0.95, 0.005) << "echo " << k;
            RecordProperty ("spacing" + std::to_string (k), std::to_string (centre - lastCentre));
            RecordProperty ("ratio" + std::to_string (k), std::to_string (level / lastLevel));
        }
        lastCentre = centre;
        lastLevel = level;
    }
    // The first echo's spectrum peaks at the band-pass centre.
    const size_t from = at + (size_t) period - 100;
    double best = 0.0, bestF = 0.0;
    // Steps of 0.5 % are much finer than the 5 % allowed, so the search grid hardly affects the
    // result. The 4096-frame window ends before the second echo.
    for (double f = 300.0; f < 6000.0; f *= 1.005)
    {
        const double m = fxtest::dftMagnitude (echo, from, 4096, f, kTapeEchoRate);
        if (m > best)
        {
            best = m;
            bestF = f;
        }
    }
    RecordProperty ("bandCentreHz", std::to_string (bestF));
    EXPECT_NEAR (bestF, 1375.0, 1375.0 * 0.05);
}

TEST (ColorFxDubEcho, RightEchoesEvery150msAtNinetyEightHundredths)
{
    ColorFxDubEcho fx (kTapeEchoRate, kTapeEchoBlock);
    fx.setParameter (0, 1.0f);
    fx.setParameter (1, 0.5f);
    fxtest::DirectRig rig (fx);
    const size_t at = 4096;
    const size_t period = 6615;
    const auto in = impulseAt (at, at + 7 * period);
    const auto echo = minus (rig.run (in), in);
    double lastCentre = 0.0, lastEnergy = 0.0;
    for (int k = 1; k <= 5; ++k)
    {
        const size_t from = at + (size_t) k * period - 100;
        const double centre = fxtest::energyCentre (echo, from, 3000);
        // Energy goes with the square of amplitude, hence the square root below: a feedback of
        // 0.98 leaves 0.9604 of the energy per pass.
        const double e = fxtest::energy (echo, from, 3000);
        if (k > 1)
        {
            EXPECT_NEAR (centre - lastCentre, (double) period, 0.5) << "echo " << k;
            EXPECT_NEAR (std::sqrt (e / lastEnergy), 0.98, 0.002) << "echo " << k;
        }
        lastCentre = centre;
        lastEnergy = e;
    }
}

TEST (ColorFxDubEcho, CentreTakesNoNewInput)
{
    ColorFxDubEcho fx (kTapeEchoRate, kTapeEchoBlock);
    fx.setParameter (0, knobAt (127));
    fxtest::DirectRig rig (fx);
    const auto music = testkit::chordPad (5, true, kTapeEchoRate, 2.0);
    // Bit-exact equality shows both that no echo is added and that the dry path is left untouched.
    // The knob starts at the centre, so there is no earlier tail to ring on.
    EXPECT_EQ (rig.run (music), music);
}

TEST (ColorFxDubEcho, KnobTableMatchesTheEdges)
{
    // Knob and PARAM are given here as steps from 0 to 255 with the centre at 127. The left half
    // of the knob is read from a and the right half from b.
    ColorFxDubEcho::CoreSettings a {}, b {};
    ColorFxDubEcho::settingsOf (0, 127, a, b);
    EXPECT_NEAR (a.delayMs, 189.0f, 0.01f);
    EXPECT_NEAR (a.feedBack, 0.95f, 1e-5f);
    EXPECT_EQ (a.inputVolume, 1.0f);
    ColorFxDubEcho::settingsOf (255, 127, a, b);
    EXPECT_NEAR (b.delayMs, 150.0f, 0.01f);
    EXPECT_NEAR (b.feedBack, 0.98f, 1e-5f);
    // Just left of the centre the feedback ignores PARAM.
    ColorFxDubEcho::settingsOf (110, 0, a, b);
    EXPECT_NEAR (a.feedBack, 0.87f, 1e-6f);
    // PARAM at the end: no level left, the centre feedback 0.98 x 0.99.
    ColorFxDubEcho::settingsOf (127, 255, a, b);
    EXPECT_NEAR (a.feedBack, 0.98f * 0.99f, 1e-4f);
    EXPECT_EQ (a.inputVolume, 0.0f);
    EXPECT_EQ (b.inputVolume, 0.0f);
}
