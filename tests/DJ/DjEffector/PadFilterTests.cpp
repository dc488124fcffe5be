/*
 * Measures the pad high-pass and low-pass filters through their knobs and, for the ends of the
 * tables, through the settings calculation itself. A knob value from 0 to 1 stands for a step from
 * 0 to 255, which the effect approaches gradually while it processes audio. A new setting
 * therefore counts in full only after enough frames have run. The step decides the cutoff and the
 * balance of dry and filtered signal, and a second knob sets the resonance.
 */
#include "DirectFxSupport.h"

#include "Source/DJ/DjEffector/FxComponent/Filter/InstFxHPF.h"
#include "Source/DJ/DjEffector/FxComponent/Filter/InstFxLPF.h"
#include "tests/support/Signals.h"
#include "tests/support/ToneMeasure.h"

#include <gtest/gtest.h>

#include <random>

using namespace vqxfrm;

namespace
{
constexpr int kPadRate = 44100;

// Parameter 0 is the cutoff and 1 the resonance for both types, so a test can run the same steps
// on either filter.
std::unique_ptr<ColorFxFilterBase> make (bool highPass, float cutoff, float resonance, int frames = 512)
{
    std::unique_ptr<ColorFxFilterBase> effect;
    if (highPass)
        effect = InstFxHPF::create (kPadRate, frames);
    else
        effect = InstFxLPF::create (kPadRate, frames);
    effect->setParameter (0, cutoff);
    effect->setParameter (1, resonance);
    return effect;
}
} // namespace

TEST (PadFilter, CornersOfTheTablesAreMinusThreeDecibels)
{
    struct Case
    {
        bool highPass;
        float cutoff;
        double cornerHz;
    };
    // The low-pass closes as its knob rises, from 955.616 Hz at half to 93 Hz at full, while the
    // high-pass corner climbs from 1034 to 8951 Hz.
    for (const auto& c : { Case { false, 0.5f, 955.616 }, Case { true, 1.0f, 8951.0 }, Case { true, 0.5f, 1034.0 },
                           Case { false, 1.0f, 93.0 } })
    {
        auto effect = make (c.highPass, c.cutoff, 0.0f);
        fxtest::DirectRig rig (*effect);
        const double gain = testkit::stereoGainDb (rig.processor(), c.cornerHz);
        // -3.0103 dB is half power, 10 log10 (0.5). The dry level must be zero, or the unfiltered
        // signal would lift the gain at the corner.
        EXPECT_NEAR (gain, -3.0103, 0.05) << (c.highPass ? "HPF " : "LPF ") << c.cutoff;
        EXPECT_EQ (effect->getSettings().dryLevel, 0.0f);
    }
}

TEST (PadFilter, CutoffBelowFourStepsPassesTheInput)
{
    for (bool highPass : { false, true })
    {
        // Full resonance is set on purpose: even then nothing of the filter may be heard below
        // step 4.
        auto effect = make (highPass, 3.9f / 255.0f, 1.0f);
        fxtest::DirectRig rig (*effect);
        const auto input = testkit::sine (440.0, kPadRate, 8192, 0.5);
        const auto output = rig.run (input);
        // Past the turn-on ramp the dry signal is untouched.
        for (size_t i = 1024; i < input.size(); ++i)
            ASSERT_EQ (output[i], input[i]) << i;
    }
}

TEST (PadFilter, CrossfadeAndTableEnds)
{
    // Deriving from the effect lets the test pass raw integer steps to calculateFilterSettings,
    // without the gradual approach of the knob.
    struct Probe : InstFxHPF
    {
        using InstFxHPF::InstFxHPF;
        FilterSettings at (int a, int b)
        {
            FilterSettings s;
            calculateFilterSettings (a, b, &s);
            return s;
        }
    } probe (kPadRate, 512);
    EXPECT_EQ (probe.at (4, 0).wetLevel, 0.0f);
    // The wet level follows (step - 4) / 34: 0 at step 4, 1/34 at step 5 and 1 at step 38.
    EXPECT_NEAR (probe.at (5, 0).wetLevel, 1.0f / 34.0f, 1e-6);
    EXPECT_EQ (probe.at (38, 0).wetLevel, 1.0f);
    EXPECT_EQ (probe.at (248, 0).cutoffHz, 8951.0f);
    EXPECT_EQ (probe.at (255, 0).cutoffHz, 8951.0f);
    // The power term is zero here, so the expected gain is the full 1.299829.
    EXPECT_NEAR (probe.at (255, 255).resonanceGain, 1.299829f * (1.0f - std::pow (1.0f - 252.0f / 252.0f, 16.0f)), 1e-5);
    EXPECT_NEAR (probe.at (100, 0).resonanceGain, 0.0f, 1e-6);
}

TEST (PadFilter, AJumpOfTheKnobTakes7395FramesToTheLastStep)
{
    auto effect = make (false, 0.0f, 0.0f, 8192);
    fxtest::DirectRig rig (*effect);
    std::vector<float> left (8192, 0.0f), right (8192, 0.0f);
    effect->process (left.data(), right.data(), 64);
    effect->setParameter (0, 1.0f);
    // 255 steps of 29 frames make 7395, so one frame earlier the step is still 254. The effect was
    // created for 8192 frames to take this in one call.
    effect->process (left.data(), right.data(), 7394);
    EXPECT_EQ (effect->getCutoffStep(), 254);
    effect->process (left.data(), right.data(), 1);
    EXPECT_EQ (effect->getCutoffStep(), 255);
}

TEST (PadFilter, FullResonanceStaysFiniteAtEveryStepOnWhiteNoise)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (bool highPass : { false, true })
    {
        auto effect = make (highPass, 0.0f, 1.0f);
        fxtest::DirectRig rig (*effect);
        std::vector<float> left (512), right (512);
        // 60 s: the knob visits every step, about 0.23 s each.
        const int blocks = 60 * kPadRate / 512;
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            // The integer division gives steps 0 to 255 in order, each held for about 20 of the
            // 5167 blocks.
            effect->setParameter (0, (float) (b * 256 / blocks) / 255.0f);
            for (int i = 0; i < 512; ++i)
                left[(size_t) i] = right[(size_t) i] = noise (random);
            effect->process (left.data(), right.data(), 512);
            for (float v : left)
            {
                ASSERT_TRUE (std::isfinite (v)) << "block " << b;
                peak = std::max (peak, std::abs (v));
            }
        }
        // A wide bound that catches a filter running away; the peak itself goes into the test
        // report.
        EXPECT_LT (peak, 1000.0f) << (highPass ? "HPF" : "LPF");
        RecordProperty (highPass ? "hpf_peak" : "lpf_peak", std::to_string (peak));
    }
}
