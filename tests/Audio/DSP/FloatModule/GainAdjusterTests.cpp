/*
 * Feeds blocks of ones through the gain unit, so each output sample reads directly as the gain
 * applied to it. This shows a linear ramp carried across blocks, targets clamped to the range, and
 * an immediate gain cancelling a ramp. The last test checks only that gain changes and processing
 * raise no violation under the real-time guard.
 */
#include "Source/Audio/DSP/FloatModule/Adjuster/GainAdjusterUnit.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

using namespace vqxfrm;

namespace
{
juce::AudioBuffer<float> ones (int n)
{
    juce::AudioBuffer<float> b (2, n);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), 1.0f, n);
    return b;
}
} // namespace

TEST (GainAdjusterUnit, AsBuiltForTheRecorderItFadesInOver146Samples)
{
    GainAdjusterUnit unit;
    unit.prepareToPlay (44100.0, 512);
    EXPECT_EQ (unit.getRampLength(), 146);
    unit.setGain (1.0f); // what the recorder does after building it
    juce::MidiBuffer midi;
    std::vector<float> out;
    // The ramp crosses a block edge: it ends 46 samples into the second block, and the third block
    // is steady.
    for (int b = 0; b < 3; ++b)
    {
        auto buffer = ones (100);
        unit.processBlock (buffer, midi);
        for (int i = 0; i < 100; ++i)
        {
            ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
            out.push_back (buffer.getSample (0, i));
        }
    }
    // Sample 0 still has gain 0 and sample 145 has 145/146, so full gain is first reached at
    // sample 146.
    for (int k = 0; k < 146; ++k)
        ASSERT_NEAR (out[(size_t) k], (float) k / 146.0f, 1e-5f) << k;
    for (int k = 146; k < 300; ++k)
        ASSERT_EQ (out[(size_t) k], 1.0f) << k;
    EXPECT_FALSE (unit.isRamping());
    EXPECT_EQ (unit.getGain(), 1.0f);
}

TEST (GainAdjusterUnit, TargetsStayInTheRangeAndImmediateGainStopsARamp)
{
    GainAdjusterUnit unit;
    unit.prepareToPlay (48000.0, 256);
    unit.setGainImmediately (0.5f);
    unit.setGain (2.0f); // range 0..1
    EXPECT_EQ (unit.getTarget(), 1.0f);
    juce::MidiBuffer midi;
    auto buffer = ones (50);
    unit.processBlock (buffer, midi);
    EXPECT_TRUE (unit.isRamping());
    unit.setGainImmediately (0.5f);
    EXPECT_FALSE (unit.isRamping());
    // Fresh ones are needed, since the ramp has already scaled the other buffer.
    auto steady = ones (10);
    unit.processBlock (steady, midi);
    EXPECT_EQ (steady.getSample (1, 9), 0.5f);

    unit.setGainRange (0.2f, 0.1f); // max never below min
    float lo = 0.0f, hi = 0.0f;
    unit.getGainRange (lo, hi);
    EXPECT_EQ (lo, 0.2f);
    EXPECT_EQ (hi, 0.2f);
    unit.setGainImmediately (0.0f);
    EXPECT_EQ (unit.getGain(), 0.2f);

    // A new ramp time re-times a running ramp from where it stands.
    unit.setGainRange (0.0f, 1.0f);
    unit.setGainImmediately (0.0f);
    unit.setGain (1.0f);
    unit.setRampTime (10.0f);
    // 10 ms at 48000 Hz is 480 samples.
    EXPECT_EQ (unit.getRampLength(), 480);
}

TEST (GainAdjusterUnit, ProcessPassesTheRealtimeGuard)
{
    GainAdjusterUnit unit;
    unit.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    testkit::RealtimeGuard::resetViolations();
    {
        testkit::RealtimeGuard guard;
        for (int b = 0; b < 100; ++b)
        {
            // Targets cycle through 0, 0.4 and 0.8, so the guard covers moving gains as well as
            // steady ones.
            unit.setGain ((float) (b % 3) * 0.4f);
            unit.processBlock (buffer, midi);
        }
    }
    if (testkit::RealtimeGuard::isAvailable())
    {
        EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    }
}
