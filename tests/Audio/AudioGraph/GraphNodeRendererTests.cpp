// The lock-free render of a private graph: the same output as the
// framework's own render on a graph with fan-in, fan-out, an unconnected
// input and an output-only node, in pieces for long blocks, across a
// rewiring, without a lock or an allocation on the audio thread.
#include "GraphTestSupport.h"

#include "Source/Audio/AudioGraph/GraphNodeRenderer.h"
#include "support/RealtimeGuard.h"
#include "support/Signals.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
using graphtest::SineNode;

// Halves its two inputs; a third input (never connected) is added in.
class HalfNode : public vqxfrm::IAudioProcessUnit
{
public:
    HalfNode() { setPlayConfigDetails (3, 2, 44100.0, 256); }
    void prepareToPlay (double, int) override {}
    using IAudioProcessUnit::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        for (int c = 0; c < 2; ++c)
        {
            buffer.applyGain (c, 0, buffer.getNumSamples(), 0.5f);
            buffer.addFrom (c, 0, buffer, 2, 0, buffer.getNumSamples());
        }
    }
};

// Two sines, one through the halving node together with the graph's input
// pair, the other straight to outputs 2/3 and into output 0 as well.
struct Wiring
{
    static constexpr int kBlock = 256;

    Wiring()
    {
        graph.setPlayConfigDetails (2, 4, 44100.0, kBlock);
        input = graph.addNode (std::make_unique<IO> (IO::audioInputNode));
        output = graph.addNode (std::make_unique<IO> (IO::audioOutputNode));
        a = graph.addNode (std::make_unique<SineNode> (440.0, 0.5f));
        b = graph.addNode (std::make_unique<SineNode> (1000.0, 0.25f));
        half = graph.addNode (std::make_unique<HalfNode>());
        for (int c = 0; c < 2; ++c)
        {
            graph.addConnection ({ { a->nodeID, c }, { half->nodeID, c } });
            graph.addConnection ({ { input->nodeID, c }, { half->nodeID, c } });
            graph.addConnection ({ { half->nodeID, c }, { output->nodeID, c } });
            graph.addConnection ({ { b->nodeID, c }, { output->nodeID, 2 + c } });
        }
        graph.addConnection ({ { b->nodeID, 0 }, { output->nodeID, 0 } });
        graph.prepareToPlay (44100.0, kBlock);
    }

    juce::AudioProcessorGraph graph;
    juce::AudioProcessorGraph::Node::Ptr input, output, a, b, half;
};

juce::AudioBuffer<float> inputBlock (int n, int block)
{
    juce::AudioBuffer<float> buffer (4, n);
    buffer.clear();
    const auto tone = testkit::sine (300.0, 44100.0, std::size_t (n), 0.3, 0.7 * block);
    buffer.copyFrom (0, 0, tone.data(), n);
    buffer.copyFrom (1, 0, tone.data(), n, -1.0f);
    return buffer;
}

TEST (GraphNodeRenderer, RendersWhatTheFrameworkRendersInBlocksAndPieces)
{
    for (const int n : { 256, 100, 700 })
    {
        SCOPED_TRACE (n);
        Wiring framework, own;
        vqxfrm::GraphNodeRenderer renderer;
        renderer.build (own.graph, Wiring::kBlock);
        for (int block = 0; block < 4; ++block)
        {
            auto expected = inputBlock (n, block);
            auto actual = inputBlock (n, block);
            juce::MidiBuffer midi;
            framework.graph.processBlock (expected, midi);
            renderer.render (actual);
            for (int c = 0; c < 4; ++c)
                for (int i = 0; i < n; ++i)
                    ASSERT_FLOAT_EQ (actual.getSample (c, i), expected.getSample (c, i)) << c << ", " << i;
        }
    }
}

// A node whose input has a single reader works on its source's memory
// instead of a copy: chains of such links (a sine through one, two or three
// halving nodes, each read by the next alone), with and without the sine also
// read by a second input, give the framework's samples bit for bit.
TEST (GraphNodeRenderer, SingleReaderLinksGiveTheFrameworksSamples)
{
    struct Case
    {
        int halvings;
        bool sineAlsoToOutput;
    };
    for (const Case c : { Case { 1, false }, Case { 2, false }, Case { 3, false }, Case { 3, true } })
    {
        SCOPED_TRACE (testing::Message() << c.halvings << " halvings" << (c.sineAlsoToOutput ? ", sine read twice" : ""));
        auto wire = [&] (juce::AudioProcessorGraph& graph) {
            graph.setPlayConfigDetails (2, 4, 44100.0, Wiring::kBlock);
            const auto output = graph.addNode (std::make_unique<IO> (IO::audioOutputNode));
            auto from = graph.addNode (std::make_unique<SineNode> (440.0, 0.5f));
            const auto sine = from;
            for (int h = 0; h < c.halvings; ++h)
            {
                const auto half = graph.addNode (std::make_unique<HalfNode>());
                for (int ch = 0; ch < 2; ++ch)
                    graph.addConnection ({ { from->nodeID, ch }, { half->nodeID, ch } });
                from = half;
            }
            for (int ch = 0; ch < 2; ++ch)
            {
                graph.addConnection ({ { from->nodeID, ch }, { output->nodeID, ch } });
                if (c.sineAlsoToOutput)
                    graph.addConnection ({ { sine->nodeID, ch }, { output->nodeID, 2 + ch } });
            }
            graph.prepareToPlay (44100.0, Wiring::kBlock);
        };
        juce::AudioProcessorGraph framework, own;
        wire (framework);
        wire (own);
        vqxfrm::GraphNodeRenderer renderer;
        renderer.build (own, Wiring::kBlock);
        for (int block = 0; block < 3; ++block)
        {
            auto expected = inputBlock (Wiring::kBlock, block);
            auto actual = inputBlock (Wiring::kBlock, block);
            juce::MidiBuffer midi;
            framework.processBlock (expected, midi);
            renderer.render (actual);
            for (int ch = 0; ch < 4; ++ch)
                ASSERT_EQ (std::memcmp (actual.getReadPointer (ch), expected.getReadPointer (ch), sizeof (float) * Wiring::kBlock), 0)
                    << "channel " << ch << ", block " << block;
        }
        renderer.reset();
    }
}

TEST (GraphNodeRenderer, TakesNoLockAndAllocatesNothingAcrossARewiring)
{
    if (! testkit::RealtimeGuard::isAvailable())
        GTEST_SKIP() << "real-time guard inactive in this build";
    Wiring wiring;
    vqxfrm::GraphNodeRenderer renderer;
    renderer.build (wiring.graph, Wiring::kBlock);
    testkit::SimulatedAudioThread audio;
    auto buffer = inputBlock (Wiring::kBlock, 0);
    testkit::RealtimeGuard::resetViolations();
    float before = 0.0f, after = 0.0f;
    for (int block = 0; block < 10; ++block)
    {
        if (block == 5)
        {
            // Output pair 2/3 loses its sine.
            for (int c = 0; c < 2; ++c)
                wiring.graph.removeConnection ({ { wiring.b->nodeID, c }, { wiring.output->nodeID, 2 + c } });
            renderer.build (wiring.graph, Wiring::kBlock);
        }
        audio.renderBlock ([&] (int) { renderer.render (buffer); });
        (block < 5 ? before : after) = buffer.getMagnitude (2, 0, Wiring::kBlock);
    }
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    EXPECT_NEAR (before, 0.25f, 0.01f);
    EXPECT_EQ (after, 0.0f);
}

} // namespace
