// A deck's channel strip rendered by its own graph render, where the meters
// and the side-chain envelopes read the strip's signal from the memory it is
// in, gives the outputs, peaks and envelopes of the framework's render bit
// for bit, in blocks and in pieces.
#include "Source/mixer/InputChannelGraph.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr double kStripRate = 44100.0;
constexpr int kStripBlock = 256;

void setUpStrip (vqxfrm::InputChannelGraph& strip)
{
    strip.setDigitalTrim (0.8f);
    strip.setEqualizer (2, 0.9f);
    strip.setChannelFader (0.7f);
    strip.prepareToPlay (kStripRate, kStripBlock);
}
} // namespace

TEST (InputChannelGraph, OwnRenderGivesTheFrameworksOutputsPeaksAndEnvelopes)
{
    for (const int n : { kStripBlock, 100, 700 })
    {
        SCOPED_TRACE (n);
        vqxfrm::InputChannelGraph own (0), framework (0);
        setUpStrip (own);
        setUpStrip (framework);
        constexpr int kBlocks = 4;
        const auto left = testkit::sine (440.0, kStripRate, std::size_t (n * kBlocks), 0.5);
        const auto right = testkit::sine (3000.0, kStripRate, std::size_t (n * kBlocks), 0.3);
        const auto bytes = sizeof (float) * std::size_t (n);
        for (int block = 0; block < kBlocks; ++block)
        {
            juce::AudioBuffer<float> actual (6, n), expected (6, n);
            for (auto* buffer : { &actual, &expected })
            {
                buffer->clear();
                buffer->copyFrom (0, 0, left.data() + block * n, n);
                buffer->copyFrom (1, 0, right.data() + block * n, n);
            }
            juce::MidiBuffer midi;
            own.processBlock (actual, midi);
            framework.juce::AudioProcessorGraph::processBlock (expected, midi);
            for (int c = 0; c < 6; ++c)
                ASSERT_EQ (std::memcmp (actual.getReadPointer (c), expected.getReadPointer (c), bytes), 0)
                    << "channel " << c << ", block " << block;
            for (int c = 0; c < 2; ++c)
            {
                const float peak = own.getPeakLevel (c), expectedPeak = framework.getPeakLevel (c);
                EXPECT_EQ (std::memcmp (&peak, &expectedPeak, sizeof peak), 0) << "peak " << c << ", block " << block;
                EXPECT_GT (peak, -20.0f);
            }
            ASSERT_EQ (own.envelopes().size(), framework.envelopes().size());
            for (int e = 0; e < own.envelopes().size(); ++e)
            {
                const auto& a = own.envelopes().element (e);
                const auto& b = framework.envelopes().element (e);
                const float levels[] = { a.getLevel(), a.getHeldLevel(), b.getLevel(), b.getHeldLevel() };
                EXPECT_EQ (std::memcmp (levels, levels + 2, 2 * sizeof (float)), 0) << "envelope " << e;
                EXPECT_EQ (a.getRectified(), b.getRectified()) << "envelope " << e;
            }
        }
    }
}
