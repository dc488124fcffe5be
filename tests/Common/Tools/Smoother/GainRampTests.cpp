/*
 * Checks a gain that moves in a straight line to its target over a set number of samples, then
 * tells a listener once. The tests set a target, run the ramp and compare the result with values
 * worked by hand. While a ramp runs, a sample gets the gain held before its step, so the first one
 * still has the old gain.
 */
#include "Source/Common/Tools/Smoother/GainRamp.h"

#include <gtest/gtest.h>

#include <vector>

using vqxfrm::GainRamp;

namespace
{
struct FinishCounter : GainRamp::Listener
{
    int calls = 0;
    float last = -1.0f;
    void rampFinished (GainRamp&, float value) override
    {
        ++calls;
        last = value;
    }
};

// A ramp of exactly `length` samples at 44100 Hz.
GainRamp rampOfLength (int length)
{
    GainRamp ramp (1.0f, 44100.0);
    // The length is set through the rate: one millisecond at length * 1000 Hz holds length
    // samples, so 100 samples need 100000 Hz.
    ramp.setSampleRate (length * 1000.0);
    EXPECT_EQ (ramp.getLength(), length);
    return ramp;
}
} // namespace

TEST (GainRamp, RampOfHundredSamplesInBlocksOfSixtyFour)
{
    auto ramp = rampOfLength (100);
    FinishCounter counter;
    ramp.setListener (&counter);
    ramp.setTarget (0.0f);

    std::vector<float> l (64, 1.0f), r (64, 1.0f);
    ramp.process (l.data(), r.data(), l.data(), r.data(), 64);
    EXPECT_FLOAT_EQ (l[0], 1.0f);
    EXPECT_NEAR (l[1], 0.99f, 1e-6);
    EXPECT_NEAR (l[63], 0.37f, 1e-5);
    EXPECT_EQ (r, l);
    EXPECT_EQ (counter.calls, 0);

    std::fill (l.begin(), l.end(), 1.0f);
    std::fill (r.begin(), r.end(), 1.0f);
    // The first block used 64 samples, so index 35 is sample 99 of the ramp, 1 - 99/100 = 0.01,
    // and index 36 is the first one on the target.
    ramp.process (l.data(), r.data(), l.data(), r.data(), 64);
    EXPECT_NEAR (l[35], 0.01f, 1e-5);
    for (int i = 36; i < 64; ++i)
        EXPECT_EQ (l[i], 0.0f) << i;
    EXPECT_EQ (counter.calls, 1);
    EXPECT_EQ (counter.last, 0.0f);
    EXPECT_TRUE (ramp.isSteady());
}

TEST (GainRamp, SameTargetDoesNothingAndNewTargetRestartsFullLength)
{
    auto ramp = rampOfLength (100);
    ramp.setTarget (1.0f);
    EXPECT_TRUE (ramp.isSteady());

    ramp.setTarget (0.0f);
    ramp.advance (50);
    EXPECT_NEAR (ramp.getCurrent(), 0.5f, 1e-6);
    // Turning back halfway takes the full 100 samples again, not the 50 that were left.
    ramp.setTarget (1.0f);
    EXPECT_EQ (ramp.getRemaining(), 100);
    ramp.advance (100);
    EXPECT_EQ (ramp.getCurrent(), 1.0f);
}

TEST (GainRamp, DelayedStartHoldsThenRampsAndRefusesTargets)
{
    auto ramp = rampOfLength (10);
    ramp.setValue (0.0f);
    ramp.setDelayedTarget (1.0f, 10);
    ramp.setTarget (0.5f);   // refused until the ramp ends
    std::vector<float> out (32);
    // Ten samples hold and ten ramp: index 15 is five steps in, 5/10 = 0.5, and index 20 is the
    // first on the target.
    ramp.fillValues (out.data(), 32);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (out[(size_t) i], 0.0f);
    EXPECT_NEAR (out[15], 0.5f, 1e-6);
    EXPECT_EQ (out[20], 1.0f);
    EXPECT_TRUE (ramp.isAccepting());
}

TEST (GainRamp, ZeroLengthReachesTargetAtOnce)
{
    GainRamp ramp (0.0f, 44100.0);
    ramp.setTarget (0.25f);
    float x = 1.0f;
    ramp.processMono (&x, &x, 1);
    EXPECT_EQ (x, 0.25f);
}

TEST (GainRamp, CrossFadeMixesByRampValue)
{
    auto ramp = rampOfLength (4);
    ramp.setTarget (0.0f);
    std::vector<float> a (6, 1.0f), b (6, -1.0f), oL (6), oR (6);
    // The output is a * g + b * (1 - g) with g falling 1, 0.75, 0.5, 0.25, 0, so the second sample
    // is 0.75 - 0.25 = 0.5.
    ramp.crossFade (a.data(), a.data(), b.data(), b.data(), oL.data(), oR.data(), 6);
    const float expected[] = { 1.0f, 0.5f, 0.0f, -0.5f, -1.0f, -1.0f };
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR (oL[(size_t) i], expected[i], 1e-6);
}
