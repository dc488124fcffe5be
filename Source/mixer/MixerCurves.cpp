/*
 * Computes the gain tables of the mixer and hands out references to them. Most tables are built
 * from a few anchors or straight segments by the make functions, and each accessor keeps its
 * result in a function-local static. Such a static is initialised once, even with several threads
 * calling, and is not rebuilt, so callers may hold a pointer to a table. The first call of an
 * accessor pays for the whole computation, later ones only for the lookup.
 */
#include "MixerCurves.h"

#include <cmath>
#include <utility>
#include <vector>

namespace vqxfrm::mixercurves
{
namespace
{
using Anchor = std::pair<int, double>;   // step, dB

// Fills steps between anchors linearly in dB (monotone through every anchor).
void fillByAnchors (std::array<float, kFaderSteps>& table, const std::vector<Anchor>& anchors)
{
    // Anchors must have strictly rising steps inside the table, since equal steps would divide by
    // zero. Steps outside the first and last anchor are not written. For anchors (512, -12) and
    // (1014, 0), step 763 lies halfway and gets -6 dB, a gain of 0.501.
    for (size_t a = 0; a + 1 < anchors.size(); ++a)
    {
        const auto [s0, d0] = anchors[a];
        const auto [s1, d1] = anchors[a + 1];
        for (int s = s0; s <= s1; ++s)
        {
            const double db = d0 + (d1 - d0) * (double) (s - s0) / (double) (s1 - s0);
            table[(size_t) s] = (float) std::pow (10.0, db / 20.0);
        }
    }
}

std::array<float, kFaderSteps> makeFader (int curve)
{
    // Zero-filled, so the steps below the first anchor stay fully silent: 0..5 for curve 0, 0..9
    // for the others.
    std::array<float, kFaderSteps> t {};
    if (curve == 0)
    {
        fillByAnchors (t, { { 6, -93.01 }, { 10, -78.24 }, { 64, -40.62 }, { 128, -28.16 }, { 256, -16.05 },
                            { 384, -10.49 }, { 512, -7.12 }, { 640, -4.70 }, { 768, -2.81 }, { 896, -1.26 },
                            { 960, -0.58 }, { 1000, -0.18 }, { 1019, 0.0 } });
    }
    else if (curve == 1)
    {
        // Linear in dB from 0 dB at 1014 down to -12 dB at 512, faster below.
        fillByAnchors (t, { { 10, -90.00 }, { 64, -72.53 }, { 128, -55.40 }, { 256, -31.21 }, { 384, -17.81 },
                            { 512, -12.0 }, { 1014, 0.0 } });
    }
    else
    {
        // Linear in dB from 0 dB at 1014 down to -24 dB at 384, faster below.
        fillByAnchors (t, { { 10, -90.00 }, { 64, -71.82 }, { 128, -54.84 }, { 256, -33.30 }, { 384, -24.0 },
                            { 1014, 0.0 } });
    }
    // The anchors end at top. Without this loop the steps above it would keep their 0 and the
    // fader would go silent at its upper end.
    const int top = curve == 0 ? 1019 : 1014;
    for (int s = top; s < kFaderSteps; ++s)
        t[(size_t) s] = 1.0f;
    return t;
}

std::array<std::int16_t, kFaderSteps> makeTypeZero (int curve)
{
    // Curve 0 is a hard cut after step 1019. Curves 1 and 2 hold unity up to 451 or 5 and then
    // fall in a straight line to 0 at 1020. The divisors 569 and 1015 are the lengths of those
    // slopes, so they must change with the knees. Curve 1 at step 736 gives 32767 * 284 / 569,
    // floored to 16354.
    std::array<std::int16_t, kFaderSteps> t {};
    for (int i = 0; i < kFaderSteps; ++i)
    {
        int v = 0;
        if (curve == 0)
            v = i <= 1019 ? 32767 : 0;
        else if (curve == 1)
            v = i <= 451 ? 32767 : (i >= 1020 ? 0 : (int) std::floor (32767.0f * (float) (1020 - i) / 569.0f));
        else
            v = i <= 5 ? 32767 : (i >= 1020 ? 0 : (int) std::floor (32767.0f * (float) (1020 - i) / 1015.0f));
        t[(size_t) i] = (std::int16_t) v;
    }
    return t;
}

// Last step at full gain for each type 1 curve. Every knee must stay below 1023, because
// makeTypeOne divides by 1023 - knee.
constexpr double kTypeOneKnees[kTypeOneCurves] = { 0,   28,  56,  84,  112, 141, 169, 197, 225, 253, 281,
                                                    309, 337, 366, 394, 422, 450.6, 486, 522, 557, 593, 629,
                                                    665, 701, 736, 772, 808, 844, 880, 916, 951, 987, 1022 };

std::array<std::int16_t, kFaderSteps> makeTypeOne (int curve)
{
    std::array<std::int16_t, kFaderSteps> t {};
    // Knee 0 gives a straight fade over the whole travel, knee 1022 a cut on the last step. A
    // fractional knee only shifts the slope: with 450.6, step 450 is still full and step 451 gives
    // 32767 * 572 / 572.4, rounded to 32744.
    const double knee = kTypeOneKnees[curve];
    for (int i = 0; i < kFaderSteps; ++i)
    {
        if ((double) i <= knee)
            t[(size_t) i] = 32767;
        else
            t[(size_t) i] = (std::int16_t) std::lround (32767.0 * (1023.0 - i) / (1023.0 - knee));
    }
    return t;
}

std::array<std::int16_t, kFaderSteps> makeMaster()
{
    // dB per step; 512 is the exact default gain 0.26646784 (entry 4910).
    std::array<float, kFaderSteps> linear {};
    fillByAnchors (linear, { { 5, -90.0 }, { 100, -51.87 }, { 256, -28.48 }, { 400, -17.53 }, { 512, -11.4867 },
                             { 600, -7.61 }, { 700, -3.84 }, { 800, -0.58 }, { 818, -0.04 }, { 819, -0.01 },
                             { 820, 0.02 }, { 900, 2.29 }, { 1000, 4.86 }, { 1019, 5.0 } });
    std::array<std::int16_t, kFaderSteps> t {};
    // Entries are scaled so that +5 dB becomes 32767, which keeps gains above unity inside 16
    // bits; masterGain multiplies the factor back in. Step 512 gives 32767 * 0.26647 / 1.77828 =
    // 4910, stored at index 511. Steps 0..4 stay 0.
    const double plusFive = std::pow (10.0, 5.0 / 20.0);
    for (int step = 0; step < kFaderSteps; ++step)
    {
        double entry = 0.0;
        if (step >= 1019)
            entry = 32767.0;
        else if (step >= 5)
            entry = std::round (32767.0 * (double) linear[(size_t) step] / plusFive);
        t[(size_t) (1023 - step)] = (std::int16_t) entry;
    }
    return t;
}

std::array<float, kTrimSteps> makeTrim()
{
    std::array<float, kTrimSteps> t {};
    // The ten lowest steps, in units of 1/65536; step 0 is silent.
    const double low[] = { 0, 3, 4, 6, 8, 12, 16, 24, 40, 64 };
    for (int i = 0; i < 10; ++i)
        t[(size_t) i] = (float) (low[i] / 65536.0);
    for (int i = 10; i < kTrimSteps; ++i)
    {
        // Straight segments that meet at their ends: step 34 gives 1/30 by either of its formulas,
        // and step 253 would reach 1.0 on the slope before it. Step 127 gives 1/30 + 93 * 0.6 /
        // 169 = 0.36351.
        double v;
        if (i <= 34)
            v = (i - 9) / 750.0;
        else if (i <= 203)
            v = 1.0 / 30.0 + (i - 34) * 0.6 / 169.0;
        else if (i <= 249)
            v = 1.0 / 30.0 + 0.6 + (i - 203) * 0.35 / 46.0;
        else if (i < 253)
            v = 1.0 / 30.0 + 0.95 + (i - 249) / 240.0;
        else
            v = 1.0;
        t[(size_t) i] = (float) v;
    }
    return t;
}
} // namespace

const std::array<float, kTrimSteps>& trimCurve()
{
    static const auto table = makeTrim();
    return table;
}

const std::array<float, kFaderSteps>& faderCurve (int curve)
{
    static const std::array<std::array<float, kFaderSteps>, 3> tables { makeFader (0), makeFader (1), makeFader (2) };
    // An unknown number falls back to curve 0, where crossFaderCurve clamps to the nearest curve
    // instead.
    return tables[(size_t) (curve < 0 || curve > 2 ? 0 : curve)];
}

const std::array<std::int16_t, kFaderSteps>& crossFaderCurve (int type, int curve)
{
    static const std::array<std::array<std::int16_t, kFaderSteps>, 3> typeZero { makeTypeZero (0), makeTypeZero (1),
                                                                                 makeTypeZero (2) };
    // Built on the first call whatever the type asked for: 33 tables of 1024 entries.
    static const auto typeOne = []
    {
        std::array<std::array<std::int16_t, kFaderSteps>, kTypeOneCurves> all {};
        for (int c = 0; c < kTypeOneCurves; ++c)
            all[(size_t) c] = makeTypeOne (c);
        return all;
    }();
    if (type == 1)
        return typeOne[(size_t) (curve < 0 ? 0 : (curve >= kTypeOneCurves ? kTypeOneCurves - 1 : curve))];
    return typeZero[(size_t) (curve < 0 ? 0 : (curve > 2 ? 2 : curve))];
}

const std::array<std::int16_t, kFaderSteps>& masterCurve()
{
    static const auto table = makeMaster();
    return table;
}

float masterGain (int step)
{
    static const float plusFive = (float) std::pow (10.0, 5.0 / 20.0);
    // Out-of-range steps are clamped before the reversed lookup. Step 512 reads 4910 and returns
    // 4910 * 1.77828 / 32767 = 0.26647.
    const int s = step < 0 ? 0 : (step > 1023 ? 1023 : step);
    return (float) masterCurve()[(size_t) (1023 - s)] * plusFive / 32767.0f;
}

const std::array<float, kTrimSteps>& headphoneLevelCurve()
{
    static const auto table = []
    {
        // Steps 0..2 keep their 0. Step 127 gives (125 / 251)^2.6 = 0.163, and the formula itself
        // reaches 1 at step 253.
        std::array<float, kTrimSteps> t {};
        for (int i = 3; i < kTrimSteps; ++i)
            t[(size_t) i] = i >= 253 ? 1.0f : (float) std::pow ((i - 2) / 251.0, 2.6);
        return t;
    }();
    return table;
}

const std::array<float, kTrimSteps>& headphoneMixCurve()
{
    static const auto table = []
    {
        // Unity already from 124 so that a mix and its mirror 255 - mix can both be at full gain:
        // this holds for mixes 124..131.
        std::array<float, kTrimSteps> t {};
        for (int i = 3; i < kTrimSteps; ++i)
            t[(size_t) i] = i >= 124 ? 1.0f : (float) ((i - 2) / 122.0);
        return t;
    }();
    return table;
}

} // namespace vqxfrm::mixercurves
