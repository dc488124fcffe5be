/*
 * Checks how a parameter keeps its value, limits and centre consistent, and what it tells its
 * listeners. Values are clamped into the limits, limits stop at the value, and a centre left
 * outside is moved between them, so the order of the setter calls decides the result. Setters and
 * getters answer with a status code, 0 for success, and deliver values through a pointer. The last
 * test covers a variant whose read-out has a flat spot around the centre.
 */
#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vqxfrm;

namespace
{
// Keeps both kinds of event in one list so that their order is visible: a value change is stored
// as the id, a range change as its negative. The sign tells nothing for id 0, so tests that
// compare events need another id.
struct Recorder : Parameter::Listener
{
    void parameterChanged (int id) override { events.push_back (id); }
    void parameterRangeChanged (int id) override { events.push_back (-id); }
    std::vector<int> events;
};

float valueOf (const Parameter& p)
{
    // Lies outside the ranges used here, so a getValue that writes nothing cannot pass for a real
    // value.
    float v = -99.0f;
    EXPECT_EQ (p.getValue (&v), 0);
    return v;
}
} // namespace

TEST (Parameter, ValuesAreClampedIntoTheUsableRangeAndListenersAreTold)
{
    LinearParameter p ("Input Gain", "MIN", "MAX", 7, Parameter::realKind);
    p.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    Recorder r;
    p.addListener (&r);
    // The arguments above were minimum, maximum, value and centre. The value 0.5 lies inside both
    // new limits, so these calls raise range events and no value event.
    EXPECT_EQ (p.setLowerLimit (0.2f), 0);
    EXPECT_EQ (p.setUpperLimit (0.8f), 0);
    EXPECT_EQ (p.setValue (1.5f), 0);
    EXPECT_FLOAT_EQ (valueOf (p), 0.8f);
    EXPECT_EQ (p.setValue (-1.0f), 0);
    EXPECT_FLOAT_EQ (valueOf (p), 0.2f);
    EXPECT_EQ (r.events, (std::vector<int> { -7, -7, 7, 7 }));
    int asInt = -1;
    p.setValue (0.75f);
    p.getValue (&asInt);
    EXPECT_EQ (asInt, 0);

    // Integer kind: the argument is truncated, the limits hold.
    LinearParameter q ("STEPS", "", "", 2, Parameter::integerKind);
    q.initialiseInteger (0, 16, 4, 8);
    // 20.9 becomes 20 and is then clamped to 16.
    q.setValue (20.9f);
    EXPECT_FLOAT_EQ (valueOf (q), 16.0f);
    q.setValue (3);
    q.setUpperLimit (1); // cannot go below the value
    int upper = 0;
    q.getUpperLimit (&upper);
    EXPECT_EQ (upper, 3);
    EXPECT_FLOAT_EQ (q.getCentre(), 1.0f); // (0 + 3) / 2 truncated
}

TEST (Parameter, LimitsNeverCrossTheValueAndMoveTheCentreInside)
{
    LinearParameter p ("SPACE", "", "", 1, Parameter::realKind);
    p.initialiseReal (0.0f, 1.0f, 0.5f, 0.3f);
    p.setUpperLimit (0.9f);
    p.setLowerLimit (0.7f);
    float lower = 0.0f;
    p.getLowerLimit (&lower);
    EXPECT_FLOAT_EQ (lower, 0.5f);
    // The centre 0.3 is now below the lower limit 0.5, so it moves to the middle of the limits:
    // (0.5 + 0.9) / 2 = 0.7.
    EXPECT_FLOAT_EQ (p.getCentre(), 0.7f);

    LinearParameter q ("SPACE", "", "", 1, Parameter::realKind);
    q.initialiseReal (0.0f, 1.0f, 0.4f, 0.5f);
    q.setLowerLimit (0.1f);
    q.setUpperLimit (0.1f);
    float upper = 0.0f;
    q.getUpperLimit (&upper);
    EXPECT_FLOAT_EQ (upper, 0.4f);
    EXPECT_FLOAT_EQ (q.getCentre(), 0.25f);
}

TEST (Parameter, HasChangedAnswersOncePerMove)
{
    LinearParameter p ("LEVEL / DEPTH", "MIN", "MAX", 0, Parameter::realKind);
    p.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    EXPECT_FALSE (p.hasChanged());
    p.setValue (0.6f);
    // Asking clears the mark, so a second reader of the same parameter would miss the move.
    EXPECT_TRUE (p.hasChanged());
    EXPECT_FALSE (p.hasChanged());
    p.setValue (0.6f);
    EXPECT_FALSE (p.hasChanged());
}

TEST (Parameter, UnknownKindAndTheBaseAnswerNotSupported)
{
    LinearParameter p ("X", "", "", 0, 5);
    Recorder r;
    p.addListener (&r);
    float f = 0.0f;
    EXPECT_EQ (p.setValue (0.5f), 3);
    EXPECT_EQ (p.getValue (&f), 3);
    EXPECT_EQ (p.setUpperLimit (0.5f), 3);
    // getUpperLimit answers 1 where the other calls here answer 3, so a caller should test for
    // non-zero instead of one fixed code.
    EXPECT_EQ (p.getUpperLimit (&f), 1);
    EXPECT_FALSE (p.hasChanged());
    EXPECT_TRUE (r.events.empty());
}

TEST (Parameter, DetentedValueHoldsTheCentreOverItsDetent)
{
    CenterRecommendParameter p ("LEVEL / DEPTH", "MIN", "MAX", 0, Parameter::realKind);
    p.initialiseReal (0.0f, 1.0f, 0.5f, 0.5f);
    EXPECT_EQ (p.getName(), "LEVEL / DEPTH");
    // Eight steps of 1/255 share the centre exactly, which takes 7 of the 255 intervals out of the
    // travel and leaves 248.
    for (int step = 124; step <= 131; ++step)
    {
        p.setValue ((float) step / 255.0f);
        EXPECT_EQ (p.getDetentedValue(), 0.5f) << step;
    }
    struct Case
    {
        float knob, expected;
    };
    // Below the flat spot the result is 255 x knob / 248, above it (255 x knob - 7) / 248. Both
    // give 124 / 248 = 0.5 at the borders, steps 124 and 131, so there is no jump, and the ends
    // still reach 0 and 1.
    for (auto c : { Case { 123.0f / 255.0f, 0.496f }, Case { 132.0f / 255.0f, 0.504f }, Case { 0.0f, 0.0f }, Case { 1.0f, 1.0f },
                    Case { 0.25f, 0.25f * 255.0f / 248.0f }, Case { 0.75f, (255.0f * 0.75f - 7.0f) / 248.0f } })
    {
        p.setValue (c.knob);
        EXPECT_NEAR (p.getDetentedValue(), c.expected, 1e-3f) << c.knob;
    }
}
