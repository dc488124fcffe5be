/*
 * Checks noise, filter and pitch-shifter classes by their measurable effect: exact first samples,
 * gain in dB at chosen frequencies, delay and spectral peak. Filters are handed as lambdas to a
 * gain meter that drives them with a test tone, while the pitch shifter is fed in blocks of at
 * most 512 frames. These objects process in place and carry state from call to call, so a
 * measurement that must start clean needs a new object.
 */
#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"
#include "Source/Audio/DSP/FloatModule/IIR/VariSpeedToneFilter.h"
#include "Source/Audio/DSP/FloatModule/OSC/Oscilator.h"
#include "Source/Audio/DSP/FloatModule/PitchShifter/PitchShifter.h"
#include "support/CheckLog.h"
#include "support/Signals.h"
#include "support/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vqxfrm;

TEST (WhiteNoiseOSC, FirstFramesFromTheInitialState)
{
    // Exact values can be expected only because a new generator starts from a fixed state; another
    // seed or another drawing order changes all four numbers.
    WhiteNoiseOSC noise;
    float l[2], r[2];
    noise.process (l, r, 2);
    EXPECT_NEAR (l[0], -0.12653595f, 1e-7);
    EXPECT_NEAR (r[0], 0.94013071f, 1e-7);
    EXPECT_NEAR (l[1], 0.82192808f, 1e-7);
    EXPECT_NEAR (r[1], 0.02439080f, 1e-7);
}

TEST (WhiteNoiseOSC, RampedGainAndOversizedBlock)
{
    // Created before the oscillator so that it is already collecting when the two bad arguments
    // are reported.
    testkit::CheckLog log;
    WhiteNoiseOSC noise;
    noise.prepareToPlay (0, -1.0);   // both replaced, both reported
    EXPECT_EQ (log.count ("Oscilator - prepareToPlay"), 2);
    // The value 7 lies outside the noise's range, so finding it again shows that the refused call
    // wrote nothing.
    std::vector<float> l (1024, 7.0f), r (1024, 7.0f);
    noise.processSoundWithRampedGain (l.data(), r.data(), 1024, 0.5f);
    EXPECT_EQ (l[0], 7.0f);   // refused: larger than 512
    EXPECT_EQ (log.count ("Oscilator - processSoundWithRampedGain"), 1);
    noise.processSoundWithRampedGain (l.data(), r.data(), 512, 0.5f);
    float peak = 0.0f;
    // The first 200 samples are skipped because the gain is still ramping towards 0.5 there. After
    // that the peak must come close to 0.5 without passing it.
    for (int i = 200; i < 512; ++i)
        peak = std::max (peak, std::abs (l[(size_t) i]));
    EXPECT_LE (peak, 0.5f);
    EXPECT_GT (peak, 0.4f);
}

TEST (IirSections, SecondOrderLowPassHasUnityDcGain)
{
    IirLpf2ndOrder lp (44100, 300.0f);
    // At DC, z is 1 and the gain is (b0 + b1 + b2) / (1 + a1 + a2), so equal sums mean unity gain.
    EXPECT_NEAR (lp.b0 + lp.b1 + lp.b2, 1.0f + lp.a1 + lp.a2, 1e-6);
    EXPECT_NEAR (testkit::stereoGainDb ([&] (float* l, float* r, int n) { lp.processInPlace (l, r, n); }, 300.0), -3.01, 0.02);
    IirHpf2ndOrder hp (44100, 300.0f);
    // 30 Hz is a decade below the cutoff, and a second-order slope falls 40 dB per decade.
    EXPECT_NEAR (testkit::stereoGainDb ([&] (float* l, float* r, int n) { hp.processInPlace (l, r, n); }, 30.0), -40.0, 0.1);
}

TEST (IirSections, FirstOrderQuarterRateIsATwoTapAverage)
{
    IirLpf1stOrder lp (44100);
    EXPECT_NEAR (lp.cutoff, 11027.5f, 1e-3);   // (Nyquist / 2 + 2.5) Hz
    // A quarter of the sample rate gives tan (pi / 4) = 1 in the bilinear transform, so the
    // feedback term vanishes and y = (x[n] + x[n-1]) / 2 remains. The coefficients follow cutoff
    // only after calculateCoefficients.
    lp.cutoff = 11025.0f;
    lp.calculateCoefficients();
    EXPECT_NEAR (lp.b0, 0.5f, 1e-6);
    EXPECT_NEAR (lp.b1, 0.5f, 1e-6);
    EXPECT_NEAR (lp.a1, 0.0f, 1e-6);

    IirHpf1stOrder hp (44100);
    hp.cutoff = 100.0f;
    hp.calculateCoefficients();
    // Opposite coefficients sum to 0, which puts the zero at DC.
    EXPECT_NEAR (hp.b0, -hp.b1, 1e-7);
    EXPECT_NEAR (testkit::stereoGainDb ([&] (float* l, float* r, int n) { hp.processInPlace (l, r, n); }, 100.0), -3.01, 0.02);
}

TEST (IirSections, PiecesEqualTheWholeAndEmptyBlocksChangeNothing)
{
    auto x = testkit::sine (440.0, 44100.0, 300, 0.5);
    IirLpf1stOrder a (44100), b (44100);
    a.cutoff = b.cutoff = 1000.0f;
    a.calculateCoefficients();
    b.calculateCoefficients();
    auto whole = x, wholeR = x, parts = x, partsR = x;
    a.processInPlace (whole.data(), wholeR.data(), 300);
    b.processInPlace (parts.data(), partsR.data(), 120);
    // The empty call sits between 120 and 180 frames on purpose: the comparison is exact, so any
    // change to the filter's memory here would show in the second piece.
    b.processInPlace (parts.data() + 120, partsR.data() + 120, 0);
    b.processInPlace (parts.data() + 120, partsR.data() + 120, 180);
    EXPECT_EQ (whole, parts);
}

TEST (VariSpeedToneFilter, PassesAtFullSpeedAndDarkensWhenSlow)
{
    VariSpeedToneFilter filter (44100);
    auto run = [&] (unsigned index, float speed, double f)
    {
        // A filter per measurement keeps the ringing of one tone out of the next. In the calls
        // below the index is 100 times the speed.
        VariSpeedToneFilter fresh (44100);
        return testkit::stereoGainDb ([&] (float* l, float* r, int n) { fresh.process (l, r, n, index, speed); }, f);
    };
    EXPECT_NEAR (run (150, 1.5f, 5000.0), 0.0, 1e-4);
    EXPECT_LT (run (0, 0.0f, 2000.0), -20.0);
    EXPECT_NEAR (run (60, 0.6f, 40.0), 0.0, 0.1);   // no high-pass above half speed
    EXPECT_LT (run (10, 0.1f, 20.0), -3.0);         // high-pass below half speed
}

TEST (PitchShifter, UnityPassesTheInputThirtyMillisecondsLate)
{
    PitchShifter shifter (512, 44100.0);
    std::vector<float> clicks (44100, 0.0f);
    clicks[22050] = 1.0f;
    auto l = clicks, r = clicks;
    for (int pos = 0; pos < 44100; pos += 512)
        shifter.process (l.data() + pos, r.data() + pos, std::min (512, 44100 - pos));
    EXPECT_FALSE (shifter.isWarmingUp());
    size_t at = 0;
    for (size_t i = 1; i < l.size(); ++i)
        if (std::abs (l[i]) > std::abs (l[at]))
            at = i;
    // 30 ms at 44100 Hz are 1323 samples, so the click from 22050 is expected near 23373.
    EXPECT_NEAR ((double) at - 22050.0, 1323.0, 2.0);
    EXPECT_EQ (shifter.getSpliceCount(), 0);
}

TEST (PitchShifter, OctaveUpDoublesTheFrequency)
{
    PitchShifter shifter (512, 44100.0);
    // 1.0 doubles the frequency here, so targetSpeed is not a plain ratio, for which 1 would mean
    // no change.
    shifter.targetSpeed = 1.0f;
    auto l = testkit::sine (220.0, 44100.0, 88200, 0.5);
    auto r = l;
    for (int pos = 0; pos < 88200; pos += 512)
        shifter.process (l.data() + pos, r.data() + pos, std::min (512, 88200 - pos));
    std::vector<float> tail (l.begin() + 44100, l.end());
    // The splices are placed on the analysis band's zero crossings, not
    // phase-locked to the read head, so the spliced tone's spectral peak sits
    // a little sharp (about 44 cents on this tone); clearly the octave.
    EXPECT_NEAR (testkit::cents (testkit::peakFrequency (tail, 44100.0), 440.0), 0.0, 60.0);
    // At double speed the read head gains one frame on the input with each output frame, so over
    // 88200 frames it must jump back again and again. The delay must still keep 13 ms, about 573
    // samples, less a tolerance of two.
    EXPECT_GT (shifter.getSpliceCount(), 10);
    EXPECT_GE (shifter.getReadDelay(), 13.0 * 44.1 - 2.0);
}
