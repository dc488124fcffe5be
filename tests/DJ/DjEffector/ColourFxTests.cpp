/*
 * Checks the colour filter, crush and sweep effects against independent arithmetic and for exact
 * sample behaviour. colourFilterDb() and sweepDb() work out the expected gain from knob steps and
 * frequency, and the response tests compare that with the gain a tone shows through the real
 * effect. Other tests count frames to pin the length of glides, or compare buffers bit for bit
 * where nothing may change. Dry and wet gains in the formulas come from the effects' own static
 * functions, so the filter curves are what is recomputed here.
 */
#include "DirectFxSupport.h"

#include "Source/DJ/DjEffector/FxComponent/Crush/ColorFxCrush.h"
#include "Source/DJ/DjEffector/FxComponent/Filter/ColorFxFilterZqm730QRB2.h"
#include "Source/DJ/DjEffector/FxComponent/Sweep/ColorFxSweep.h"
#include "tests/support/Signals.h"
#include "tests/support/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

using namespace vqxfrm;
using fxtest::knobAt;

namespace
{
constexpr int kColourRate = 44100;
using cplx = std::complex<double>;

// The knob value that lands on step s.
// The colour filter's response by its own formulas: analogue prototypes
// s^2 + h w s + w^2, bilinear without prewarping, mixed by the gain table.
double colourFilterDb (int c, int p, double f)
{
    // The factor is 1/126, which turns the step into a fraction of the left half's travel.
    const double x = c * 0.007936508;
    // The corner rises with the cube of the step: step 0 gives 100 Hz, step 60 gives 100 + 0.2268
    // * 11904.8 = about 2800 Hz. Above 125 it rests at 25100 Hz, the value the curve would have at
    // x = 1.
    const double wL = c <= 125 ? 2.0 * M_PI * (100.0 + x * x * (c * 198.4127)) : 157707.95121020763;
    // 125.66 rad/s is 20 Hz, where the high-pass rests until the knob passes the centre.
    double wH = 125.66370614359172, floor = 0.0;
    if (c >= 131)
    {
        const double u = (c - 130) * 0.007936508;
        // Cubic again, counted from step 130: step 140 gives about 24 Hz and step 255 about 8026
        // Hz.
        const double fH = 20.0 + 8200.0 * u * u * u;
        if (fH < 249.9)
        {
            // Low high-pass corners get a minimum damping, so PARAM cannot make them ring. At step
            // 140 v is 0.982 and the cap of 2 applies; near 250 Hz v is almost 0 and the minimum
            // has sunk to 0.03, so it joins the undamped range without a step.
            const double v = 1.0 - 35.652172 * u * u * u;
            floor = std::min (4.0 * v * v * v + 0.03, 2.0);
        }
        wH = 2.0 * M_PI * fH;
    }
    // PARAM lowers the damping: 4.0 at 0, about 0.5 at 127 and 128, and 0.035 at 255. The two
    // halves meet at the middle, so there is no jump there.
    const double h0 = p <= 127 ? 3.5 * std::pow (1.0 - p * 0.0078125, 2.0) + 0.5 : 0.5 - (p - 128) * 0.0036621094;
    const double h = std::max (h0, floor);
    // Distance from the middle of the knob's half, 64 or 192, in units of 128: 0 at the middle and
    // about 0.5 at either end.
    const double d = (c <= 127 ? std::abs (c - 64) : std::abs (c - 192)) * 0.0078125;
    // At a damping of 0.5 or more the terms add up to 1. Below that the gain drops to make up for
    // the resonance: COLOR 200 with PARAM 255 has d = 0.0625 and h = 0.0349, so l = 0.5625 *
    // 0.0698 + 0.4375 = 0.477.
    const double l = (d + 0.5) * (h < 0.5 ? 2.0 * h : 1.0) + (0.5 - d);
    const cplx s = fxtest::bilinearS (f, kColourRate);
    const cplx low = l * wL * wL / (s * s + h * wL * s + wL * wL);
    const cplx high = l * s * s / (s * s + h * wH * s + wH * wH);
    const auto g = ColorFxFilterZqm730QRB2::gainTargets (c, true);
    // The paths are added as complex numbers before the magnitude is taken, since their phases
    // decide how far they cancel.
    return fxtest::db (std::abs ((double) g.dry + (double) g.lowPass * low + (double) g.highPass * high));
}

// The sweep's response by its own formulas (series band-pass or parallel
// band-reject of a low-pass and a high-pass; damping d = 2/Q).
double sweepDb (int b, int a, double f)
{
    // The centre frequency runs in two straight lines that meet at 1000 Hz: 60 Hz at 0, 1000 Hz at
    // both 127 and 128, 20000 Hz at 255.
    const double c = a < 128 ? 60.0 + 7.4015748031496065 * a : 1000.0 + 149.60629921259843 * (a - 128);
    double wH, wL, d;
    if (b <= 123)
    {
        // Both corners move geometrically towards the centre frequency. At step 0 they stand at
        // 20000 and 60 Hz with a wide gap between them; at step 123 the exponent is 1 and they
        // meet at c.
        wH = 2.0 * M_PI * 20000.0 * std::pow (c / 20000.0, b / 123.0);
        wL = 2.0 * M_PI * 60.0 * std::pow (c / 60.0, b / 123.0);
        d = 2.0;
    }
    else if (b == 124)
    {
        // This step does not continue the curve but takes the corners of step 0 again.
        wH = 2.0 * M_PI * 20000.0;
        wL = 2.0 * M_PI * 60.0;
        d = 2.0;
    }
    else if (b <= 130)
    {
        // Around the centre the band is fixed and wide: for c = 1000 it reaches from about 57 Hz
        // to 17400 Hz. The range holds both sides of the switch from parallel to series at 127.
        wH = 2.0 * M_PI * c / 17.4;
        wL = 2.0 * M_PI * c * 17.4;
        d = 2.01589156876828;
    }
    else
    {
        // The band narrows quadratically: h is 17.1 at step 131, close to the 17.4 before it, and
        // 1.401 at 255, which for c = 1000 leaves 714 to 1401 Hz.
        const double h = 1.4 + 0.0010078105316205796 * (256 - b) * (256 - b);
        wH = 2.0 * M_PI * c / h;
        wL = 2.0 * M_PI * c * h;
        // The damping comes down from 1.997 at step 131 to 1.435 at 161 and is constant from 162
        // on.
        d = b <= 161 ? 1.41589156876828 + 0.01875 * (162 - b) : 1.41589156876828;
    }
    const cplx s = fxtest::bilinearS (f, kColourRate);
    const cplx high = s * s / (s * s + 0.5 * d * wH * s + wH * wH);
    const cplx low = wL * wL / (s * s + 0.5 * d * wL * s + wL * wL);
    // Parallel adds the two outputs and so removes the band between them; series multiplies them
    // and keeps only the band.
    const bool parallel = b < 127;
    float dry, wet;
    ColorFxSweep::levelsOf (b, dry, wet);
    return fxtest::db (std::abs ((double) dry + (double) wet * (parallel ? low + high : low * high)));
}
} // namespace

TEST (ColourFilter, ResponsesFollowTheirFormulasAtThirdOctaves)
{
    struct Case
    {
        int color, param;
    };
    for (const auto& k : { Case { 0, 127 }, Case { 60, 0 }, Case { 118, 200 }, Case { 140, 127 }, Case { 200, 255 },
                           Case { 255, 127 } })
    {
        // A new effect for each pair, so no filter state or glide is carried over from the last
        // one.
        ColorFxFilterZqm730QRB2 effect (kColourRate, 512);
        effect.setParameter (0, knobAt (k.color));
        effect.setParameter (1, knobAt (k.param));
        fxtest::DirectRig rig (effect);
        for (double f : fxtest::thirdOctaves (25.0, 16000.0))
        {
            const double expected = colourFilterDb (k.color, k.param, f);
            // Far down in the stop band a tolerance of 0.1 dB would rest on a tiny remainder of
            // the tone, so such frequencies are passed over.
            if (expected < -70.0)
                continue;
            EXPECT_NEAR (testkit::stereoGainDb (rig.processor(), f, kColourRate, 512, 0.6), expected, 0.1)
                << "COLOR " << k.color << " PARAM " << k.param << " at " << f << " Hz";
        }
    }
    // The figures of the issue: PARAM 0.5, COLOR 0.
    EXPECT_NEAR (colourFilterDb (0, 127, 100.0), 6.0, 0.1);
    // A decade above its 100 Hz corner a two-pole low-pass is 40 dB down. The 6 dB at the corner
    // itself come from the damping of 0.5, whose gain there is 1 / 0.5.
    EXPECT_NEAR (colourFilterDb (0, 127, 1000.0), -40.0, 0.5);
}

TEST (ColourFilter, CentreStepsGiveTheInputExactly)
{
    const auto input = testkit::sine (1234.0, kColourRate, 4096, 0.7);
    for (int step = 126; step <= 130; ++step)
    {
        ColorFxFilterZqm730QRB2 effect (kColourRate, 512);
        effect.setParameter (0, knobAt (step));
        // The highest PARAM has the least damping, so any filtered signal leaking into the mix
        // would show clearly.
        effect.setParameter (1, 1.0f);
        fxtest::DirectRig rig (effect);
        const auto output = rig.run (input);
        // Compares bits, not values, so even a changed sign on a zero sample would fail.
        EXPECT_EQ (0, std::memcmp (output.data(), input.data(), input.size() * sizeof (float))) << step;
    }
}

TEST (ColourFilter, OnAndOffGlideOver441Frames)
{
    ColorFxFilterZqm730QRB2 effect (kColourRate, 1024);
    effect.setParameter (0, 0.0f);
    // The effect is left off here, and the first block shows the dry gain of 1 that the glide
    // starts from.
    fxtest::DirectRig rig (effect, false);
    std::vector<float> l (1024, 0.1f), r (1024, 0.1f);
    effect.process (l.data(), r.data(), 64);
    EXPECT_EQ (effect.getGains().dry, 1.0f);
    effect.turnOn (0.0f);
    // 439 frames are two short of the glide's 441, so some dry signal must remain. The 3 frames
    // after it make 442 and must find the gains exactly on their targets.
    effect.process (l.data(), r.data(), 439);
    EXPECT_GT (effect.getGains().dry, 0.0f);
    effect.process (l.data(), r.data(), 3);
    EXPECT_EQ (effect.getGains().dry, 0.0f);
    EXPECT_EQ (effect.getGains().lowPass, 1.0f);
    effect.turnOff();
    // The way back has the same length and is tested with the same counts.
    effect.process (l.data(), r.data(), 439);
    EXPECT_LT (effect.getGains().dry, 1.0f);
    effect.process (l.data(), r.data(), 3);
    EXPECT_EQ (effect.getGains().dry, 1.0f);
    EXPECT_EQ (effect.getGains().lowPass, 0.0f);
}

TEST (ColourFilter, DeactivatingWhileFilteringGlidesBackToDryBeforeItIsInactive)
{
    ColorFxFilterZqm730QRB2 effect (kColourRate, 128);
    effect.setParameter (0, 0.0f);
    fxtest::DirectRig rig (effect);
    const auto input = testkit::sine (1000.0, kColourRate, 44100, 0.25);
    std::vector<float> l (input), r (input);
    size_t pos = 0;
    // Runs in whole blocks, so it stops at 22144, the first multiple of 128 not below 22050.
    for (; pos < 22050; pos += 128)
        effect.process (l.data() + pos, r.data() + pos, 128);
    ASSERT_EQ (effect.getState(), EffectBase::on);
    effect.deactivate (1.0f);
    int frames = 0;
    // The layer keeps processing an effect until it reports Inactive.
    while (effect.getState() != EffectBase::inactive && pos + 128 <= l.size())
    {
        EXPECT_NE (effect.getState(), EffectBase::inactive);
        effect.process (l.data() + pos, r.data() + pos, 128);
        pos += 128;
        frames += 128;
    }
    EXPECT_EQ (effect.getState(), EffectBase::inactive);
    // Between 441 and 569 frames the only multiple of 128 is 512, so the glide has to end within
    // the fourth block.
    EXPECT_LE (frames, 441 + 128);
    EXPECT_GE (frames, 441);
    // From filtered (-40 dB) to dry without a jump.
    const std::vector<float> around (l.begin() + 22050 - 256, l.begin() + (long) pos);
    // The dry 1 kHz tone at 0.25 moves by at most about 0.036 from frame to frame, so the bound
    // leaves little room for a step. The slice begins before the deactivation and covers the whole
    // glide.
    EXPECT_LT (testkit::largestJump (around), 0.05f);
}

TEST (Crush, CentreColourGivesTheInput)
{
    ColorFxCrush effect (kColourRate, 512);
    effect.setParameter (0, 0.5f);
    effect.setParameter (1, 0.0f);
    fxtest::DirectRig rig (effect);
    const auto input = testkit::sine (440.0, kColourRate, 8192, 0.5);
    const auto output = rig.run (input);
    // The first block is left out as settling time; from there on the samples have to be equal,
    // not just close.
    for (size_t i = 512; i < input.size(); ++i)
        ASSERT_EQ (output[i], input[i]) << i;
    EXPECT_EQ (effect.getNumParameters(), 4);
    EXPECT_STREQ (effect.getParameterName (2), "COLOR");
}

TEST (Crush, LeftColourHoldsOneFrameIn22point91)
{
    // COLOR 0, PARAM 0.5: the knob translation gives the core its hold.
    const auto knobs = ColorFxCrush::translate (0, 127);
    EXPECT_NEAR (knobs.holdMs, 0.4969, 0.0001);
    EXPECT_EQ (knobs.hpfKnob, 0.0f);
    CrushCore core (kColourRate, 512);
    // With the gain stages and the start and stop delay disabled, the only thing that changes the
    // ramp is the hold.
    core.setInOutGainEnabled (false);
    core.setStartStopDelayEnabled (false);
    core.setParameter (0, knobs.holdMs);
    core.activate (false, 1.0f);
    // A rising ramp: each new frame taken shows as a new value.
    std::vector<float> l (44100), r (44100);
    // Steps of about 0.0000113 stay distinct in float up to 0.5, so no two input frames share a
    // value and each change in the output is one new take.
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = r[i] = 0.5f * (float) i / (float) l.size();
    for (size_t pos = 0; pos < l.size(); pos += 512)
        core.process (l.data() + pos, r.data() + pos, (int) std::min<size_t> (512, l.size() - pos));
    // Starts at 1 because the first frame's value has no change before it.
    int taken = 1;
    for (size_t i = 1; i < l.size(); ++i)
        if (l[i] != l[i - 1])
            ++taken;
    const double framesPerTake = (double) l.size() / taken;
    // A hold of 0.4969 ms is 21.9 frames at 44.1 kHz, and the frame that is taken adds one: 22.91.
    EXPECT_NEAR (framesPerTake, 1.0 + 0.4969 * 44.1, 0.02);
    RecordProperty ("frames_per_take", std::to_string (framesPerTake));

    // In the effect, left of centre, the wet path alone is heard.
    ColorFxCrush effect (kColourRate, 512);
    effect.setParameter (0, 0.0f);
    effect.setParameter (1, 0.5f);
    effect.activate (false, 1.0f);
    // Read straight after activation, with nothing processed, so the levels must already stand at
    // their targets.
    const auto levels = effect.getDryWetLevels();
    EXPECT_EQ (levels.dry, 0.0f);
    EXPECT_EQ (levels.wet, 1.0f);
}

TEST (Crush, UpperParamMasksToSignAndExponent)
{
    // This mask clears all 23 mantissa bits of a float, which rounds its magnitude down to a power
    // of two: 0.75 becomes 0.5.
    EXPECT_EQ (ColorFxCrush::bitMask (0.5f, 255), 0xFF800000u);
    // Keeps the upper 6 mantissa bits. Steps 145 and 159 share this mask, while 144 still lets all
    // bits through.
    EXPECT_EQ (ColorFxCrush::bitMask (0.5f, 145), 0xFFFE0000u);
    EXPECT_EQ (ColorFxCrush::bitMask (0.5f, 159), 0xFFFE0000u);
    EXPECT_EQ (ColorFxCrush::bitMask (0.5f, 240), 0xFF800000u);
    EXPECT_EQ (ColorFxCrush::bitMask (0.5f, 144), 0xFFFFFFFFu);
    // Even the highest step masks nothing when the hold is below 0.104166664.
    EXPECT_EQ (ColorFxCrush::bitMask (0.104f, 255), 0xFFFFFFFFu);
    // PARAM 1.0 from either side of the centre holds longer than the mask's
    // shortest hold, so the mask applies.
    EXPECT_GT (ColorFxCrush::translate (0, 255).holdMs, 0.104166664f);
    EXPECT_GT (ColorFxCrush::translate (255, 255).holdMs, 0.104166664f);
}

TEST (Sweep, ResponsesFollowTheirFormulasAtThirdOctaves)
{
    struct Case
    {
        int color, param;
    };
    // COLOR 0, 60 and 100 lie on the moving parallel curve, 126 in the fixed wide band while still
    // parallel, 150 where the damping changes, and 200 and 255 where it is constant.
    for (const auto& k : { Case { 255, 127 }, Case { 0, 127 }, Case { 60, 40 }, Case { 100, 200 }, Case { 126, 127 },
                           Case { 150, 90 }, Case { 200, 127 } })
    {
        ColorFxSweep effect (kColourRate, 512);
        effect.setParameter (0, knobAt (k.color));
        effect.setParameter (1, knobAt (k.param));
        fxtest::DirectRig rig (effect);
        for (double f : fxtest::thirdOctaves (25.0, 16000.0))
        {
            const double expected = sweepDb (k.color, k.param, f);
            if (expected < -70.0)
                continue;
            EXPECT_NEAR (testkit::stereoGainDb (rig.processor(), f, kColourRate, 512, 0.6), expected, 0.1)
                << "Color " << k.color << " Parameter " << k.param << " at " << f << " Hz";
        }
    }
    EXPECT_NEAR (sweepDb (255, 127, 1000.0), 6.1, 0.1);
    EXPECT_NEAR (sweepDb (255, 127, 250.0), -17.2, 0.1);
    // Mid-gap the low-pass leaves (60/1000)^2 = 0.0036 and the high-pass (1000/20000)^2 = 0.0025.
    // They are in phase, and 0.0061 is about -44 dB.
    EXPECT_NEAR (sweepDb (0, 127, 1000.0), -44.0, 0.5);
    EXPECT_NEAR (sweepDb (0, 127, 60.0), 0.0, 0.1);
}

TEST (Sweep, ModeSwitchesWhenTheColourLeavesTheCentre)
{
    ColorFxSweep effect (kColourRate, 512);
    effect.setParameter (0, 0.5f);
    fxtest::DirectRig rig (effect);
    std::vector<float> l (512, 0.0f), r (512, 0.0f);
    effect.process (l.data(), r.data(), 512);
    // The centre counts as series, so turning the knob fully left has to switch the structure.
    EXPECT_FALSE (effect.isParallel());
    effect.setParameter (0, 0.0f);
    // 20 blocks, 10240 frames, give the change time to finish before the structure is read.
    for (int i = 0; i < 20; ++i)
        effect.process (l.data(), r.data(), 512);
    EXPECT_TRUE (effect.isParallel());
    float dry, wet;
    // Step 127 is fully dry. Steps 92 and 163, about equally far to either side, have to be fully
    // wet already.
    ColorFxSweep::levelsOf (127, dry, wet);
    EXPECT_EQ (dry, 1.0f);
    ColorFxSweep::levelsOf (92, dry, wet);
    EXPECT_NEAR (wet, 1.0f, 1e-6);
    ColorFxSweep::levelsOf (163, dry, wet);
    EXPECT_NEAR (wet, 1.0f, 1e-6);
}

// A filter told its silent blocks whenever it says it rests gives what one
// processing every block gives, bit for bit: a resonant tail ringing into
// the rest, the knobs moved and the band switched off and on over silence,
// and tones after the rest; in blocks shorter than the glides and longer
// than the buffer.
TEST (ColourFilter, SilenceTakenAtRestGivesWhatProcessingItGives)
{
    // A knob move or switch due at a given frame. It is applied by reference to each of the two
    // filters in turn, so both get the same history.
    struct Event
    {
        long long frame;
        std::function<void (ColorFxFilterZqm730QRB2&)> apply;
    };
    const std::vector<Event> events {
        { 0, [] (auto& e) { e.setParameter (0, 0.1f); e.setParameter (1, 0.6f); } },
        { 60000, [] (auto& e) { e.setParameter (0, 0.95f); } },
        { 70000, [] (auto& e) { e.turnOff(); } },
        { 80000, [] (auto& e) { e.turnOn (0.0f); } },
        { 90000, [] (auto& e) { e.setParameter (1, 0.2f); } },
        { 109900, [] (auto& e) { e.setParameter (0, 0.3f); } },
        // A glide still running when the tone comes back.
        { 109950, [] (auto& e) { e.turnOff(); } },
        { 115000, [] (auto& e) { e.turnOn (0.0f); } },
    };
    const auto tone = testkit::sine (220.0, kColourRate, 150000, 0.5);
    // Sound in frames 0 to 7999 and 110000 to 119999, exact zeros elsewhere. Frames past 150000,
    // which the last block can reach, also give zero and never index the tone.
    const auto toneAt = [&] (long long i) { return i < 8000 || (i >= 110000 && i < 120000) ? tone[(size_t) i] : 0.0f; };
    for (const int block : { 64, 256, 700 })
    {
        SCOPED_TRACE (block);
        ColorFxFilterZqm730QRB2 resting (kColourRate, 512), processing (kColourRate, 512);
        fxtest::DirectRig restingRig (resting), processingRig (processing);
        int restingBlocks = 0;
        std::vector<float> l1 ((size_t) block), r1 ((size_t) block), l2 ((size_t) block), r2 ((size_t) block);
        for (long long frame = 0; frame < 150000; frame += block)
        {
            for (const auto& event : events)
                if (frame <= event.frame && event.frame < frame + block)
                {
                    event.apply (resting);
                    event.apply (processing);
                }
            bool silent = true;
            for (int i = 0; i < block; ++i)
            {
                l1[(size_t) i] = l2[(size_t) i] = toneAt (frame + i);
                // The right channel is half the left, so a mix-up between the channels would show.
                r1[(size_t) i] = r2[(size_t) i] = 0.5f * toneAt (frame + i);
                silent = silent && toneAt (frame + i) == 0.0f;
            }
            // Rest is asked for anew in each block and after the events, because a knob move can
            // end it. The whole block must be zero as well.
            if (silent && resting.restsOnSilence())
            {
                // Replaces process() for this block and leaves the buffers as zeros, so the other
                // filter's output must be exact zeros here too.
                resting.takeSilence (block);
                ++restingBlocks;
            }
            else
                resting.process (l1.data(), r1.data(), block);
            // The reference processes every block, silent or not.
            processing.process (l2.data(), r2.data(), block);
            ASSERT_EQ (std::memcmp (l1.data(), l2.data(), sizeof (float) * (size_t) block), 0) << frame;
            ASSERT_EQ (std::memcmp (r1.data(), r2.data(), sizeof (float) * (size_t) block), 0) << frame;
        }
        // Makes sure the shortcut was really used, for more than 30000 frames; without it the
        // comparison would hold trivially.
        EXPECT_GT ((long long) restingBlocks * block, 30000);
    }
}
