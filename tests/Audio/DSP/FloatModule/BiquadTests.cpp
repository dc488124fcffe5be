#include "Source/Audio/DSP/FloatModule/Filter/BiquadSection.h"
#include "Source/Audio/DSP/FloatModule/Filter/FxBandSplitter.h"
#include "support/Signals.h"
#include "support/ToneMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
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

namespace
{
// The section's recurrence sample by sample with its end-of-run flush, never
// taking a shortcut: what the section must give on any input.
template <typename S>
struct PlainBiquad
{
    double b0, b1, b2, a1, a2;
    double s1[2] {}, s2[2] {};

    void run (S* const* channels, int n)
    {
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < n; ++i)
            {
                const double x = (double) channels[c][i];
                const double y = b0 * x + s1[c];
                s1[c] = b1 * x - a1 * y + s2[c];
                s2[c] = b2 * x - a2 * y;
                channels[c][i] = (S) y;
            }
            s1[c] = std::abs (s1[c]) < 1e-25 ? 0.0 : s1[c];
            s2[c] = std::abs (s2[c]) < 1e-25 ? 0.0 : s2[c];
        }
    }
};

// A tone, a long silence it rings out into, the tone again and silence:
// `negativeZero` makes the silences -0.0.
template <typename S>
std::vector<S> toneSilenceTone (bool negativeZero)
{
    const auto tone = testkit::sine (300.0, 44100.0, 300, 0.5);
    std::vector<S> x;
    for (int part = 0; part < 4; ++part)
    {
        if (part % 2 == 0)
            x.insert (x.end(), tone.begin(), tone.end());
        else
            x.insert (x.end(), 30000, negativeZero ? S (-0.0) : S (0.0));
    }
    return x;
}

template <typename S>
void expectSameAsPlain (const BiquadSection& design, bool inPlace, bool negativeZero)
{
    BiquadSection section = design;
    // An empty run takes up the new coefficients' state; the plain run
    // starts from it.
    section.process (nullptr, nullptr, nullptr, nullptr, 0);
    PlainBiquad<S> plain { design.b0, design.b1, design.b2, design.a1, design.a2,
                           { section.s1Left, section.s1Right }, { section.s2Left, section.s2Right } };
    const auto input = toneSilenceTone<S> (negativeZero);
    auto left = input, right = input, outLeft = input, outRight = input;
    for (auto& v : right)
        v = v * S (0.5); // keeps the silence's sign
    auto plainLeft = left, plainRight = right;
    const int blocks[] = { 256, 1, 7, 64, 1, 256 };
    bool restReached = false;
    for (int pos = 0, k = 0; pos < int (input.size()); ++k)
    {
        const int n = std::min (blocks[k % 6], int (input.size()) - pos);
        S* const in[2] = { left.data() + pos, right.data() + pos };
        S* const out[2] = { inPlace ? in[0] : outLeft.data() + pos, inPlace ? in[1] : outRight.data() + pos };
        if constexpr (std::is_same_v<S, float>)
            section.process (in[0], in[1], out[0], out[1], n);
        else
            section.processDouble (in[0], in[1], out[0], out[1], n);
        S* const reference[2] = { plainLeft.data() + pos, plainRight.data() + pos };
        plain.run (reference, n);
        restReached = restReached
                   || (std::bit_cast<std::uint64_t> (section.s1Left) == 0 && std::bit_cast<std::uint64_t> (section.s2Left) == 0);
        pos += n;
    }
    const auto& gotLeft = inPlace ? left : outLeft;
    const auto& gotRight = inPlace ? right : outRight;
    EXPECT_EQ (std::memcmp (gotLeft.data(), plainLeft.data(), sizeof (S) * input.size()), 0);
    EXPECT_EQ (std::memcmp (gotRight.data(), plainRight.data(), sizeof (S) * input.size()), 0);
    EXPECT_EQ (std::bit_cast<std::uint64_t> (section.s1Left), std::bit_cast<std::uint64_t> (plain.s1[0]));
    EXPECT_EQ (std::bit_cast<std::uint64_t> (section.s2Right), std::bit_cast<std::uint64_t> (plain.s2[1]));
    EXPECT_TRUE (restReached);
}
} // namespace

// At rest (state +0, input +0) the section skips its loop: on a tone that
// rings out into silence and starts again, in blocks of 1 to 256, in place
// and not, in float and double, its output is the plain recurrence's bit for
// bit, -0.0 included, for shelf designs and for coefficients of every sign
// pattern (b2 negative with a2 positive turns the state to -0.0 on silence,
// and with b1 and b0 negative and a1 positive the output too).
TEST (BiquadSection, RestShortcutGivesThePlainOutput)
{
    std::vector<BiquadSection> designs;
    auto low = shelfSection (250.0, 1.5);
    low.setLowShelfGain (-12.0);
    designs.push_back (low);
    auto high = shelfSection (2200.0, 2.0);
    high.setHighShelfGain (6.0);
    designs.push_back (high);
    const double sets[][5] = { { 0.5, -0.3, -0.2, -0.4, 0.3 }, { -0.5, 0.3, 0.2, 0.4, -0.3 },
                               { -0.5, -0.3, -0.2, -0.4, -0.3 }, { 0.7, -0.1, -0.0, 0.2, 0.1 },
                               { 0.7, 0.1, 0.0, -0.2, -0.0 }, { -0.5, -0.3, -0.2, 0.4, 0.3 } };
    for (const auto& c : sets)
    {
        BiquadSection s;
        s.setCoefficients (c[0], c[1], c[2], c[3], c[4]);
        designs.push_back (s);
    }
    for (std::size_t d = 0; d < designs.size(); ++d)
        for (bool inPlace : { true, false })
            for (bool negativeZero : { false, true })
            {
                SCOPED_TRACE (testing::Message() << "design " << d << (inPlace ? " in place" : " apart")
                                                 << (negativeZero ? ", silence -0.0" : ""));
                expectSameAsPlain<float> (designs[d], inPlace, negativeZero);
                expectSameAsPlain<double> (designs[d], inPlace, negativeZero);
            }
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
