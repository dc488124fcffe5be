/*
 * Runs two knob-driven effects offline, one a short delay mixed with the dry signal and the other
 * filtered noise added to the input, and checks their output against exact samples or measured
 * spectra. The tests set Color as parameter 0 and Parameter as parameter 1 before the effect
 * starts, then either let a DirectRig play a whole signal or call activate, turnOn and process by
 * hand. Bit-exact comparisons start some frames in, once the start-up ramps are over; spectral
 * checks use a tolerance in Hz.
 */
#include "DirectFxSupport.h"
#include "EchoFxMeasure.h"

#include "Source/DJ/DjEffector/FxComponent/Jet/ColorFxJetPVW.h"
#include "Source/DJ/DjEffector/FxComponent/Noise/ColorFxNoise.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>

using namespace vqxfrm;
using fxtest::impulseAt;

namespace
{
constexpr int kJetNoiseRate = 44100;
constexpr int kJetNoiseBlock = 512;

} // namespace

// ------------------------------------------------------------------ jet

TEST (ColorFxJet, CentreGivesTheInputExactly)
{
    for (float param : { 0.0f, 0.5f, 1.0f })
    {
        ColorFxJetPVW fx (kJetNoiseRate, kJetNoiseBlock);
        fx.setParameter (0, 0.5f);
        fx.setParameter (1, param);
        fxtest::DirectRig rig (fx);
        const auto music = testkit::chordPad (2, false, kJetNoiseRate, 2.0);
        const auto out = rig.run (music);
        // The first two blocks of 512 are left out because levels may still be ramping there;
        // after them even a rounding difference fails.
        for (size_t i = 1024; i < out.size(); ++i)
            ASSERT_EQ (out[i], music[i]) << "param " << param << " frame " << i;
    }
}

TEST (ColorFxJet, FullRightIsACombWithItsFirstNotchAt3kHz)
{
    ColorFxJetPVW fx (kJetNoiseRate, kJetNoiseBlock);
    fx.setParameter (0, 1.0f);
    fx.setParameter (1, 0.5f);
    fxtest::DirectRig rig (fx);
    // Eight blocks of silence come first, so the impulse meets settled levels and the output from
    // this frame on is the impulse response.
    const size_t at = 4096;
    const auto out = rig.run (impulseAt (at, at + 4096));
    // The notch starts far above any real magnitude, so the first frequency tried replaces it.
    double notchF = 0.0, notch = 1e9, peak = 0.0;
    for (double f = 1000.0; f <= 6000.0; f += 5.0)
    {
        const double m = fxtest::dftMagnitude (out, at, 2048, f, kJetNoiseRate);
        if (m < notch)
        {
            notch = m;
            notchF = f;
        }
    }
    // This sweep starts at 20 Hz because a comb that adds its delayed copy is strongest near 0 Hz
    // and again near 6 kHz, on either side of the notch.
    for (double f = 20.0; f <= 6000.0; f += 5.0)
        peak = std::max (peak, fxtest::dftMagnitude (out, at, 2048, f, kJetNoiseRate));
    const double depth = 20.0 * std::log10 (peak / notch);
    RecordProperty ("notchHz", std::to_string (notchF));
    RecordProperty ("notchDepthDb", std::to_string (depth));
    EXPECT_NEAR (notchF, 3000.0, 60.0);
    EXPECT_GE (depth, 18.0);
}

TEST (ColorFxJet, FullLeftIsA20msDelay)
{
    ColorFxJetPVW fx (kJetNoiseRate, kJetNoiseBlock);
    fx.setParameter (0, 0.0f);
    fx.setParameter (1, 0.0f); // no feedback: one echo
    fxtest::DirectRig rig (fx);
    const size_t at = 4096;
    const auto out = rig.run (impulseAt (at, at + 4096));
    // The dry part keeps its frame, and 20 ms at 44100 Hz puts the echo 882 frames later at the
    // same 0.7 level.
    EXPECT_NEAR (out[at], 0.7f, 1e-6f);
    // The mapping's 20.0000019 ms reads 0.00006 of a frame late.
    EXPECT_NEAR (out[at + 882], 0.7f, 1e-4f);
    // The scan runs to the end of the render, so it also covers frame at + 1764, where feedback
    // would put a second echo.
    for (size_t i = at + 1; i < out.size(); ++i)
    {
        if (i != at + 882)
        {
            ASSERT_NEAR (out[i], 0.0f, 1e-4f) << i;
        }
    }
}

TEST (ColorFxJet, MappingEdgesAndParameterList)
{
    ColorFxJetPVW fx (kJetNoiseRate, kJetNoiseBlock);
    EXPECT_EQ (fx.getNumParameters(), 4);
    // Both arguments are knob steps from 0 to 255, not the 0 to 1 floats that setParameter takes.
    auto m = ColorFxJetPVW::mappingOf (0, 127);
    EXPECT_NEAR (m.delayMs, 20.0f, 1e-4f);
    EXPECT_NEAR (m.feedback, 0.3f, 1e-6f);
    m = ColorFxJetPVW::mappingOf (255, 127);
    // About 1/6 ms, or 7.35 frames; dry plus a copy that late cancels first at 1 / (2 x 0.1666702
    // ms), close to 3000 Hz.
    EXPECT_NEAR (m.delayMs, 0.1666702f, 1e-5f);
    m = ColorFxJetPVW::mappingOf (255, 0);
    EXPECT_EQ (m.feedback, 0.0f);
    // Compared exactly, since the pass-through at the centre is bit for bit only with dry at 1 and
    // wet at 0.
    m = ColorFxJetPVW::mappingOf (127, 255);
    EXPECT_EQ (m.dry, 1.0f);
    EXPECT_EQ (m.wet, 0.0f);
}

// ------------------------------------------------------------------ noise

namespace
{
// The input is silent, so what comes back is the effect's own noise.
std::vector<float> renderNoise (float color, float param, double seconds)
{
    ColorFxNoiseZqm730Qrb2 fx (kJetNoiseRate, kJetNoiseBlock);
    fx.setParameter (0, color);
    fx.setParameter (1, param);
    fxtest::DirectRig rig (fx);
    return rig.run (std::vector<float> ((size_t) (seconds * kJetNoiseRate), 0.0f));
}

// Frequencies are spaced by a factor, so lo must be positive and ratio above 1 or the loop never
// ends. With 1.005 the step near 133 Hz is about 0.7 Hz. The result is 0 if no power above zero is
// found.
double spectralPeak (const std::vector<float>& x, double lo, double hi, double ratio)
{
    double best = 0.0, bestF = 0.0;
    for (double f = lo; f <= hi; f *= ratio)
    {
        const double p = fxtest::averagedPower (x, f, kJetNoiseRate, 16384);
        if (p > best)
        {
            best = p;
            bestF = f;
        }
    }
    return bestF;
}
} // namespace

TEST (ColorFxNoise, CentreGivesTheInputExactlyOnceTheRampEnds)
{
    const auto music = testkit::chordPad (7, false, kJetNoiseRate, 3.0);
    {
        ColorFxNoiseZqm730Qrb2 fx (kJetNoiseRate, kJetNoiseBlock);
        fx.setParameter (0, 0.5f);
        fxtest::DirectRig rig (fx);
        const auto out = rig.run (music);
        for (size_t i = 1024; i < out.size(); ++i)
            ASSERT_EQ (out[i], music[i]) << i;
    }
    {
        // From a noisy setting back to the centre: exact after the 145-frame
        // gain ramp and the colour step's walk home.
        ColorFxNoiseZqm730Qrb2 fx (kJetNoiseRate, kJetNoiseBlock);
        fx.setParameter (0, 0.2f);
        fxtest::DirectRig rig (fx);
        std::vector<float> l (music), r (music);
        for (size_t pos = 0; pos < l.size(); pos += kJetNoiseBlock)
        {
            // Block 20 starts at frame 10240; the blocks are fed by hand so that the knob can move
            // between two of them.
            if (pos == (size_t) kJetNoiseBlock * 20)
                fx.setParameter (0, 0.5f);
            fx.process (l.data() + pos, r.data() + pos, (int) std::min<size_t> (kJetNoiseBlock, l.size() - pos));
        }
        // Shows that the noise was audible before the move; otherwise an effect that never did
        // anything would pass.
        EXPECT_NE (l[kJetNoiseBlock * 10], music[kJetNoiseBlock * 10]);
        for (size_t i = (size_t) kJetNoiseBlock * 20 + 4096; i < l.size(); ++i)
            ASSERT_EQ (l[i], music[i]) << i;
    }
}

TEST (ColorFxNoise, ParameterZeroAddsNothing)
{
    for (float color : { 0.0f, 0.3f, 0.8f, 1.0f })
    {
        ColorFxNoiseZqm730Qrb2 fx (kJetNoiseRate, kJetNoiseBlock);
        fx.setParameter (0, color);
        fx.setParameter (1, 0.0f);
        fxtest::DirectRig rig (fx);
        const auto music = testkit::chordPad (1, true, kJetNoiseRate, 1.0);
        const auto out = rig.run (music);
        for (size_t i = 1024; i < out.size(); ++i)
            ASSERT_EQ (out[i], music[i]) << color << " " << i;
    }
}

TEST (ColorFxNoise, NoiseBandPeaksAtTheEndsOfTheKnob)
{
    const auto low = renderNoise (0.0f, 0.5f, 10.0);
    const double lowPeak = spectralPeak (low, 60.0, 400.0, 1.005);
    RecordProperty ("lowPeakHz", std::to_string (lowPeak));
    EXPECT_NEAR (lowPeak, 133.0, 133.0 * 0.05);

    // At the right end the centre is 0.45 x rate (19845 Hz) with Q 1; the
    // resonance (0.8 of the last output fed back) pulls the section's peak
    // down to about 19.36 kHz, and the measured band follows the section.
    const auto high = renderNoise (1.0f, 0.5f, 10.0);
    const double highPeak = spectralPeak (high, 12000.0, 22000.0, 1.002);
    RecordProperty ("highPeakHz", std::to_string (highPeak));
    ColorFxNoiseZqm730Qrb2 probe (kJetNoiseRate, kJetNoiseBlock);
    probe.setParameter (0, 1.0f);
    probe.activate (false, 1.0f);
    const auto& bp = probe.getBandPass();
    EXPECT_NEAR (bp.cutoff, 19845.0f, 0.5f);
    double sectionPeak = 0.0, best = 0.0;
    for (double f = 12000.0; f < 22050.0; f += 1.0)
    {
        // This is the one-sample delay, z to the power -1, so z * z below is two samples.
        const std::complex<double> z = std::polar (1.0, -2.0 * M_PI * f / kJetNoiseRate);
        const auto h = ((double) bp.b0 + (double) bp.b2 * z * z) / (1.0 + (double) bp.a1 * z + (double) bp.a2 * z * z);
        // Closes the resonance loop: the output returns one sample late, scaled by feedback, and
        // is added to the section's input.
        const double g = std::abs (h / (1.0 - (double) bp.feedback * z * h));
        if (g > best)
        {
            best = g;
            sectionPeak = f;
        }
    }
    RecordProperty ("sectionPeakHz", std::to_string (sectionPeak));
    EXPECT_NEAR (highPeak, sectionPeak, sectionPeak * 0.05);
}

TEST (ColorFxNoise, NoiseBeforeTheBandPassIsTheRecurrenceTimesTheGain)
{
    // Silent input, Color 0, Parameter 0.5: the gain is set at activation
    // (no ramp) and the band stands still, so the output is the band-pass of
    // the generator's words times the gain.
    ColorFxNoiseZqm730Qrb2 fx (kJetNoiseRate, kJetNoiseBlock);
    fx.setParameter (0, 0.0f);
    fx.setParameter (1, 0.5f);
    fx.activate (false, 1.0f);
    // Copied by value after activation has set the coefficients and before any audio runs, so the
    // reference filter starts where the effect's does.
    IirBpf2ndOrder reference = fx.getBandPass();
    const float g = fx.getNoiseGain();
    // About 0.2054, below the limit of 1 that activation puts on the gain, so no ramp follows.
    EXPECT_NEAR (g, 1.3913028f * 0.15f * (127.0f / 128.0f) * (127.0f / 128.0f), 1e-6f);
    fx.turnOn (0.0f);

    const size_t n = 16 * kJetNoiseBlock;
    std::vector<float> l (n, 0.0f), r (n, 0.0f);
    for (size_t pos = 0; pos < n; pos += kJetNoiseBlock)
        fx.process (l.data() + pos, r.data() + pos, kJetNoiseBlock);

    // The generator must start at frame 0 although the comparison starts at 1024, because its
    // words and the filter's memory carry forward.
    std::uint32_t a = 0x67452301u, b = 0xefcdab89u;
    const double scale = 4.656612875245797e-10;
    std::vector<float> nl (n), nr (n);
    for (size_t i = 0; i < n; ++i)
    {
        // First pass: a becomes 0x88888888 and c wraps to 0x78563411; left takes b, right takes c.
        // Then a is 0xf0debc99 and b 0x6934f0aa for the next frame.
        a ^= b;
        const std::uint32_t c = a + b;
        // The word is read as signed and scaled by 1 / (2^31 - 1), so the first left value is
        // about -0.1265 before the gain. Rounding to float before multiplying by g matters for the
        // bit-exact match.
        nl[i] = (float) (scale * (double) (std::int32_t) b) * g;
        nr[i] = (float) (scale * (double) (std::int32_t) c) * g;
        a = c ^ a;
        b = a + c;
    }
    for (size_t pos = 0; pos < n; pos += kJetNoiseBlock)
        reference.processInPlace (nl.data() + pos, nr.data() + pos, kJetNoiseBlock);
    // After the turn-on ramp of the wet level the output is bit for bit.
    for (size_t i = 1024; i < n; ++i)
    {
        ASSERT_EQ (l[i], nl[i]) << i;
        ASSERT_EQ (r[i], nr[i]) << i;
    }
}

TEST (ColorFxNoise, ActivationLimitsTheGainToOneThenTheRampReachesTheLevel)
{
    ColorFxNoiseZqm730Qrb2 fx (kJetNoiseRate, kJetNoiseBlock);
    fx.setParameter (0, 0.0f);
    fx.setParameter (1, 1.0f);
    fx.activate (false, 1.0f);
    EXPECT_EQ (fx.getNoiseGain(), 1.0f);
    fx.turnOn (0.0f);
    std::vector<float> l (kJetNoiseBlock, 0.0f), r (kJetNoiseBlock, 0.0f);
    // One block of 512 frames outlasts the 145-frame gain ramp, so the gain has arrived when it is
    // read.
    fx.process (l.data(), r.data(), kJetNoiseBlock);
    RecordProperty ("runningGain", std::to_string (fx.getNoiseGain()));
    EXPECT_NEAR (fx.getNoiseGain(), fx.calculateNoiseLevel (0, 255), 1e-5f);
    // The level reached is well above 1, so the limit holds at activation and not while running.
    EXPECT_GT (fx.getNoiseGain(), 2.4f);
}
