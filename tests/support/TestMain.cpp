// Test entry: the main thread becomes the JUCE message thread, so tests can
// post messages and pump the loop with testkit::pumpMessages().

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
