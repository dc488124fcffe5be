#include "Source/Audio/DSP/FloatModule/Filter/BiquadSection.h"
#include "Source/Audio/DSP/FloatModule/Filter/FxBandSplitter.h"
#include "support/Signals.h"
#include "support/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vqxfrm;

namespace
{
BiquadSection shelfSection (double f0, double k)
{
    BiquadSection s;
    s.setSampleRate (44100.0);
    s.setCorner (2.0 * 44100.0 * std::tan (M_PI * f0 / 44100.0), k);
    return s;
}
} // namespace

TEST (BiquadSection, ZeroDecibelShelvesAreUnity)
{
    for (bool high : { false, true })
    {
        auto s = shelfSection (1000.0, 1.5);
        high ? s.setHighShelfGain (0.0) : s.setLowShelfGain (0.0);
        for (double f : { 50.0, 1000.0, 15000.0 })
            EXPECT_NEAR (testkit::stereoGainDb ([&] (float* l, float* r, int n) { s.process (l, r, l, r, n); }, f), 0.0,
                         1e-4);
    }
}

TEST (BiquadSection, ShelvesReachTheirGainAtTheirEnd)
{
    auto hi = shelfSection (2200.0, 2.0);
    hi.setHighShelfGain (6.0);
    EXPECT_NEAR (testkit::stereoGainDb ([&] (float* l, float* r, int n) { hi.process (l, r, l, r, n); }, 18000.0), 6.0, 0.3);
    auto lo = shelfSection (250.0, 1.5);
    lo.setLowShelfGain (-12.0);
    EXPECT_NEAR (testkit::stereoGainDb ([&] (float* l, float* r, int n) { lo.process (l, r, l, r, n); }, 20.0), -12.0, 0.3);
    EXPECT_NEAR (testkit::stereoGainDb ([&] (float* l, float* r, int n) { lo.process (l, r, l, r, n); }, 10000.0), 0.0, 0.1);
}

TEST (BiquadSection, CoefficientChangeBetweenBlocksDoesNotClick)
{
    auto s = shelfSection (250.0, 1.5);
    s.setLowShelfGain (0.0);
    auto l = testkit::sine (100.0, 44100.0, 8192, 0.5);
    auto r = l;
    for (int pos = 0; pos < 8192; pos += 512)
    {
        s.setLowShelfGain (pos / 512 % 2 == 0 ? -20.0 : 6.0);
        s.process (l.data() + pos, r.data() + pos, l.data() + pos, r.data() + pos, 512);
    }
    // A 100 Hz sine at 0.5 moves at most 0.0071 per sample; even at +6 dB
    // the output's largest step stays near twice that.
    EXPECT_LT (testkit::largestJump (l), 0.02f);
}

TEST (BiquadSection, SingleSampleRunsKeepBothHistories)
{
    auto a = shelfSection (500.0, 1.0);
    a.setLowShelfGain (-6.0);
    auto b = a;
    auto x = testkit::sine (300.0, 44100.0, 64, 0.5);
    auto whole = x, wholeR = x;
    a.process (whole.data(), wholeR.data(), whole.data(), wholeR.data(), 64);
    auto single = x, singleR = x;
    for (int i = 0; i < 64; ++i)
    {
        if (i == 32)
            b.setLowShelfGain (-6.0);   // forces a re-derivation from the histories
        b.process (&single[(size_t) i], &singleR[(size_t) i], &single[(size_t) i], &singleR[(size_t) i], 1);
    }
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR (single[(size_t) i], whole[(size_t) i], 1e-6) << i;
}

TEST (FxBandSplitter, BandsSumToTheEffectOutput)
{
    FxBandSplitter splitter;
    splitter.prepare (512);
    splitter.setSampleRate (44100);
    splitter.bypassHigh.setValue (0.0f);
    splitter.bypassMid.setValue (0.0f);
    splitter.bypassLow.setValue (0.0f);
    auto x = testkit::sine (1000.0, 44100.0, 512, 0.5);
    splitter.process (x.data(), x.data(), 512);
    EXPECT_TRUE (splitter.outputReady);
    for (int i = 0; i < 512; ++i)
        EXPECT_EQ (splitter.bypassOutput[0][(size_t) i], 0.0f);
    EXPECT_GT (testkit::rmsDb (splitter.effectOutput[0].data() + 256, 256), -10.0);

    // Only the low band into the effect: a 5 kHz tone hardly reaches it.
    FxBandSplitter low;
    low.prepare (512);
    low.setSampleRate (44100);
    low.effectHigh.setValue (0.0f);
    low.effectMid.setValue (0.0f);
    const double gain = testkit::stereoGainDb ([&] (float* l, float* r, int n)
    {
        low.process (l, r, n);
        std::copy (low.effectOutput[0].begin(), low.effectOutput[0].begin() + n, l);
        std::copy (low.effectOutput[1].begin(), low.effectOutput[1].begin() + n, r);
    }, 5000.0);
    EXPECT_LT (gain, -60.0);
}

TEST (FxBandSplitter, RateBelowOneIsSilent)
{
    FxBandSplitter splitter;
    splitter.prepare (64);
    splitter.setSampleRate (0);
    std::vector<float> x (64, 0.5f);
    splitter.process (x.data(), x.data(), 64);
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (splitter.effectOutput[0][(size_t) i], 0.0f);
        EXPECT_EQ (splitter.bypassOutput[1][(size_t) i], 0.0f);
    }
}
