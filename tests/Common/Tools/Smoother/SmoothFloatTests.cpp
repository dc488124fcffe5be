/*
 * Checks three smoothers: a float that ramps to its target, a gate whose state follows such a
 * ramp, and an integer that moves by one at fixed intervals. Time passes only through the sample
 * counts the tests hand in, so each change can be tied to an exact sample.
 */
#include "Source/Common/Tools/Smoother/SignalGate.h"
#include "Source/Common/Tools/Smoother/SmoothFloat.h"
#include "Source/Common/Tools/Smoother/SmoothShiftInteger.h"
#include "support/CheckLog.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vqxfrm;

TEST (SmoothFloat, ShortRampTimeGivesOneSampleRamp)
{
    // The ramp time is in milliseconds: 0.001 ms at 44100 Hz is 0.0441 samples, which is raised to
    // 1.
    SmoothFloat<float> s (0.001f, 44100.0f);
    EXPECT_EQ (s.getLength(), 1);
    s.setTarget (1.0f);
    float out[3];
    s.process (out, 3);
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_EQ (out[1], 1.0f);
    EXPECT_FALSE (s.isRamping());
}

TEST (SmoothFloat, RateChangeMidRampRestartsFromPresentValue)
{
    SmoothFloat<double> s (10.0, 44100.0);
    s.setTarget (1.0);
    std::vector<double> out (220);
    // Ten milliseconds are 441 samples here, so 220 of them bring the value to about 220/441 =
    // 0.499.
    s.process (out.data(), 220);
    const double mid = s.getCurrent();
    EXPECT_NEAR (mid, 0.5, 0.01);
    // The ramp starts over with the full 480 samples of the new rate, and its first output equals
    // the old value, so there is no jump.
    s.setSampleRate (48000.0, 1.0 / 48000.0);
    EXPECT_EQ (s.getRemaining(), 480);
    EXPECT_EQ (s.getLength(), 480);
    std::vector<double> rest (480);
    s.process (rest.data(), 480);
    EXPECT_NEAR (rest[0], mid, 1e-12);
    EXPECT_DOUBLE_EQ (s.getCurrent(), 1.0);
}

TEST (SmoothFloat, ApplyGainShortcutsForUnityAndZero)
{
    SmoothFloat<float> s (1.0f, 44100.0f);
    s.setValue (1.0f);
    std::vector<float> l (8, 0.5f), r (8, 0.25f), scratch (8);
    s.applyGain (l.data(), r.data(), scratch.data(), 8);
    EXPECT_EQ (l[3], 0.5f);
    s.setValue (0.0f);
    // A null right pointer means one channel, so r keeps its 0.25.
    s.applyGain (l.data(), (float*) nullptr, scratch.data(), 8);
    EXPECT_EQ (l[3], 0.0f);
    EXPECT_EQ (r[3], 0.25f);
}

TEST (SignalGate, ReportsOpeningUntilTheRampEnds)
{
    SignalGate gate;
    EXPECT_EQ (gate.getState(), SignalGate::State::closed);
    gate.open();
    std::vector<float> v (146);
    gate.getGain().process (v.data(), 146);
    EXPECT_GT (gate.getGain().getCurrent(), 0.99f);
    EXPECT_EQ (gate.getState(), SignalGate::State::opening);
    // The gain is above 0.99 after 146 samples, yet the state changes only when sample 147 ends
    // the ramp.
    gate.getGain().process (v.data(), 1);
    EXPECT_EQ (gate.getState(), SignalGate::State::open);
    gate.close();
    EXPECT_EQ (gate.getState(), SignalGate::State::closing);
}

TEST (SmoothShiftInteger, StepsOncePerIntervalAndNeverPasses)
{
    SmoothShiftInteger knob;
    EXPECT_EQ (knob.getInterval(), 29);
    knob.reset (127);
    knob.setValue (130);
    std::vector<int> changes;
    int last = knob.getValue();
    for (int i = 1; i <= 200; ++i)
    {
        knob.processSamples (1);
        if (knob.getValue() != last)
        {
            changes.push_back (i);
            last = knob.getValue();
        }
    }
    // One step of 1 is taken every 29 samples, so 127 reaches 130 in three steps at 29, 58 and 87,
    // then stays.
    EXPECT_EQ (changes, (std::vector<int> { 29, 58, 87 }));
    EXPECT_EQ (knob.getValue(), 130);

    testkit::CheckLog log;
    // A negative count and the value 300 are each logged once and leave the knob at 130.
    knob.processSamples (-1);
    knob.setValue (300);
    EXPECT_EQ (knob.getValue(), 130);
    EXPECT_EQ (log.count ("SmoothShiftInteger - processSamples"), 1);
    EXPECT_EQ (log.count ("SmoothShiftInteger - setValue"), 1);
}
