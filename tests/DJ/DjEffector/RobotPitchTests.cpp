#include "DirectFxSupport.h"

#include "Source/DJ/DjEffector/FxComponent/Robot/MultiFxPitch.h"
#include "Source/DJ/DjEffector/FxComponent/Robot/MultiFxRobot.h"
#include "Source/DJ/DjEffector/FxComponent/Robot/RobotCore.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>

using namespace vqxfrm;

namespace
{
constexpr double kRobotRate = 44100.0;
constexpr size_t kRobotSecond = 44100;

// The frequency of the last second of two seconds of a 440 Hz sine through
// the effect, read between the shifter's splices.
double robotFrequency (EffectBase& effect)
{
    fxtest::DirectRig rig (effect);
    const size_t n = 2 * kRobotSecond;
    const auto out = rig.run (testkit::sine (440.0, kRobotRate, n, 0.5));
    return testkit::medianCrossingFrequency (out.data() + n - kRobotSecond, kRobotSecond, kRobotRate);
}

struct ShiftCase
{
    const char* effect;
    float level;
    int pitch;
    double expectedHz;
};

std::ostream& operator<< (std::ostream& os, const ShiftCase& c)
{
    return os << c.effect << " LEVEL " << c.level << " PITCH " << c.pitch << " -> " << c.expectedHz << " Hz";
}

EffectBase* makeShifter (const ShiftCase& c)
{
    EffectBase* e = std::strcmp (c.effect, "ROBOT") == 0 ? (EffectBase*) new MultiFxRobot (44100, 512)
                                                         : (EffectBase*) new MultiFxPitch (44100, 512);
    e->setParameter (0, c.level);
    e->setParameter (1, (float) c.pitch);
    return e;
}
} // namespace

class RobotAndPitchShift : public ::testing::TestWithParam<ShiftCase>
{
};

TEST_P (RobotAndPitchShift, MovesA440HzToneByItsPitch)
{
    const auto c = GetParam();
    std::unique_ptr<EffectBase> effect (makeShifter (c));
    ASSERT_STREQ (effect->getName(), c.effect);
    const double out = robotFrequency (*effect);
    EXPECT_NEAR (testkit::cents (out, c.expectedHz), 0.0, 5.0) << out << " Hz";
}

INSTANTIATE_TEST_SUITE_P (RobotPitch, RobotAndPitchShift,
                          ::testing::Values (ShiftCase { "ROBOT", 0.0f, -100, 220.0 },
                                             ShiftCase { "ROBOT", 0.0f, 100, 880.0 },
                                             ShiftCase { "ROBOT", 0.0f, 0, 440.0 },
                                             ShiftCase { "ROBOT", 0.0f, 50, 660.0 },
                                             ShiftCase { "PITCH", 0.5f, 100, 880.0 },
                                             ShiftCase { "PITCH", 1.0f, 100, 1760.0 },
                                             ShiftCase { "PITCH", 0.5f, -100, 220.0 },
                                             ShiftCase { "PITCH", 0.25f, 100, 660.0 }));

TEST (RobotPitch, PitchAmountsAndRobotLevelLaw)
{
    const struct
    {
        int pitch;
        float amount;
    } amounts[] = { { -200, -1.0f }, { -100, -0.5f }, { 0, 0.0f }, { 50, 0.5f }, { 100, 1.0f }, { 200, 3.0f }, { 300, 3.0f } };
    for (const auto& a : amounts)
        EXPECT_NEAR (RobotCore::amountOfPitch (a.pitch), a.amount, 1e-6f) << a.pitch;

    const struct
    {
        float level, pitchGain, flangerGain, resonance;
    } laws[] = { { 0.0f, 1.0f, 0.0f, 0.0f },  { 0.05f, 0.88f, 0.36f, 0.0f }, // x = 12
                 { 0.1f, 0.75f, 0.75f, 0.0f }, // x = 25
                 { 1.0f, 0.75f, 0.75f, 0.8f } };
    for (const auto& l : laws)
    {
        const auto s = MultiFxRobot::settingsOf (l.level);
        EXPECT_NEAR (s.pitchGain, l.pitchGain, 1e-5f) << l.level;
        EXPECT_NEAR (s.flangerGain, l.flangerGain, 1e-5f) << l.level;
        EXPECT_NEAR (s.resonance, l.resonance, 1e-5f) << l.level;
    }
}

TEST (RobotPitch, ExposesLevelAndPitchOnly)
{
    MultiFxRobot robot (44100, 512);
    MultiFxPitch pitch (44100, 512);
    for (EffectBase* e : { (EffectBase*) &robot, (EffectBase*) &pitch })
    {
        ASSERT_EQ (e->getNumParameters(), 2);
        EXPECT_STREQ (e->getParameterName (0), "LEVEL/DEPTH");
        EXPECT_STREQ (e->getParameterName (1), "PITCH");
        EXPECT_FLOAT_EQ (e->getParameterRange (0).defaultValue, 0.5f);
    }
    EXPECT_FLOAT_EQ (robot.getParameterRange (1).rangeMax, 100.0f);
    EXPECT_FLOAT_EQ (pitch.getParameterRange (1).rangeMin, -200.0f);
    RobotCore core (44100, 512, false);
    EXPECT_EQ (core.getNumParameters(), 7);
    EXPECT_STREQ (core.getName(), "Robot");
}

TEST (RobotPitch, MultiPitchPassesTheInputAtLevelZeroOrPitchZero)
{
    for (const auto& c : { ShiftCase { "PITCH", 0.0f, 100, 0.0 }, ShiftCase { "PITCH", 0.7f, 0, 0.0 } })
    {
        std::unique_ptr<EffectBase> effect (makeShifter (c));
        fxtest::DirectRig rig (*effect);
        const auto in = testkit::sine (440.0, kRobotRate, kRobotSecond, 0.5);
        const auto out = rig.run (in);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ (out[i], in[i]) << c << " frame " << i;
    }
}

TEST (RobotPitch, MultiPitchTwoOctavesDownStandsStillAndFadesToSilence)
{
    // -200 at LEVEL 0.5: the shifter reads at speed 0 and its output fades
    // out, as the effect is specified.
    std::unique_ptr<EffectBase> effect (makeShifter ({ "PITCH", 0.5f, -200, 0.0 }));
    fxtest::DirectRig rig (*effect);
    const auto out = rig.run (testkit::sine (440.0, kRobotRate, kRobotSecond, 0.5));
    EXPECT_LT (testkit::rmsDb (out.data() + kRobotSecond / 2, kRobotSecond / 2), -100.0);
}

TEST (RobotPitch, FlangerSweepsOneTo117Point6FramesAndBackEvery29Point7Ms)
{
    // The core alone: no shift, only the flanged path, no resonance. A
    // click every 8 frames comes out once, the shifter's constant delay plus
    // the sweep's delay later, split over the two taps (weights 1 - f, f).
    RobotCore core (44100, 512, false);
    core.setParameter (RobotCore::pitchGain, 0.0f);
    core.setParameter (RobotCore::flangerGain, 1.0f);
    core.setParameter (RobotCore::flangerResonance, 0.0f);
    fxtest::DirectRig rig (core);
    const size_t n = kRobotSecond;
    const size_t spacing = 8;
    std::vector<float> clicks (n, 0.0f);
    for (size_t i = 0; i < n; i += spacing)
        clicks[i] = 1.0f;
    const auto out = rig.run (clicks);

    // Pulse j (from the click j + k0, after the shifter has warmed up): its
    // centre minus its click's frame is the delay, up to the constant.
    std::vector<double> frames, lags;
    for (size_t i = 8192; i < n; ++i)
    {
        if (out[i] == 0.0f)
            continue;
        double sum = 0.0, moment = 0.0;
        for (; i < n && out[i] != 0.0f; ++i)
            sum += out[i], moment += out[i] * (double) i;
        frames.push_back (moment / sum);
        lags.push_back (moment / sum - (double) (spacing * lags.size()));
    }
    ASSERT_GT (lags.size(), 3000u);
    const auto [lowest, highest] = std::minmax_element (lags.begin(), lags.end());
    // Sampled every 8 clicks' worth of frames: the turning points are seen
    // to within 8 x 0.178 / 2 frames.
    EXPECT_NEAR (*highest - *lowest, 117.6 - 1.0, 0.8);

    // The delay moves 0.17777778 frames per output frame each way: rising,
    // a click's echo comes 1 / (1 - 0.1778) x 8 frames after the last one;
    // falling 1 / (1 + 0.1778) x 8.
    // (Medians: a pulse that straddles two frames is read at two positions;
    // falling, the read point passes a click faster than a frame, and the
    // centre of its taps comes out about 1 % early.)
    std::vector<double> rising, falling;
    for (size_t k = 1; k < frames.size(); ++k)
        (frames[k] - frames[k - 1] > 8.0 ? rising : falling).push_back (frames[k] - frames[k - 1]);
    const auto median = [] (std::vector<double> v) {
        std::nth_element (v.begin(), v.begin() + (std::ptrdiff_t) (v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    EXPECT_NEAR (median (rising), 8.0 / (1.0 - 0.17777778), 0.02);
    EXPECT_NEAR (median (falling), 8.0 / (1.0 + 0.17777778), 0.1);

    // The tops of the sweep: one every 2 x 116.6 / 0.17777778 = 1312 frames.
    std::vector<double> tops;
    for (size_t k = 1; k + 1 < lags.size(); ++k)
        if (lags[k] >= lags[k - 1] && lags[k] > lags[k + 1] && lags[k] > *highest - 2.0)
            tops.push_back (frames[k]);
    ASSERT_GE (tops.size(), 20u);
    for (size_t k = 1; k < tops.size(); ++k)
        EXPECT_NEAR (tops[k] - tops[k - 1], 2.0 * 116.6 / 0.17777778, 10.0) << "a cycle of 29.7 ms";
}
