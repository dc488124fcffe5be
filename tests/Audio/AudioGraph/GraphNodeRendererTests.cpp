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

// Mixes its six inputs, pair by pair, into its two outputs, on raw channels;
// the inputs past the outputs are only read, and it says so when `saysSo`.
class PairMixNode : public vqxfrm::IAudioProcessUnit, public vqxfrm::GraphNodeRenderer::ChannelProcessor
{
public:
    PairMixNode (float gainIn, bool saysSo) : gain (gainIn), onlyReadsInputs (saysSo)
    {
        setPlayConfigDetails (6, 2, 44100.0, 256);
    }
    void prepareToPlay (double, int) override {}
    using IAudioProcessUnit::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        processChannels (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
    }
    void processChannels (float* const* channels, int, int numSamples) override
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                channels[c][i] = gain * (channels[c][i] + channels[c + 2][i] + channels[c + 4][i]);
    }
    bool writesOutputChannelsOnly() const noexcept override { return onlyReadsInputs; }

private:
    float gain;
    bool onlyReadsInputs;
};

// Nodes that only read their inputs past their outputs read a source that
// other nodes read as well from its own memory: three sines, each read by two
// mixing nodes (one input summing two of them) and one by the output too,
// give the samples of the same nodes on copies bit for bit, and the
// framework's, in blocks and in pieces; a suspended mixing node leaves what
// the other one reads intact. (The framework renders a suspended node in a
// way of its own, so that case is held to the copies only.)
TEST (GraphNodeRenderer, InputsOnlyReadShareTheirSourceAndGiveTheSamplesOfCopies)
{
    struct Case
    {
        int samples;
        bool firstMixSuspended;
    };
    const Case cases[] = { { 256, false }, { 100, false }, { 700, false }, { 256, true }, { 700, true } };
    for (const Case c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.samples << " samples" << (c.firstMixSuspended ? ", first mix suspended" : ""));
        auto wire = [&] (juce::AudioProcessorGraph& graph, bool shared) {
            graph.setPlayConfigDetails (2, 6, 44100.0, Wiring::kBlock);
            const auto output = graph.addNode (std::make_unique<IO> (IO::audioOutputNode));
            const auto a = graph.addNode (std::make_unique<SineNode> (440.0, 0.5f));
            const auto b = graph.addNode (std::make_unique<SineNode> (1000.0, 0.25f));
            const auto d = graph.addNode (std::make_unique<SineNode> (3000.0, 0.125f));
            const auto first = graph.addNode (std::make_unique<PairMixNode> (0.5f, shared));
            const auto second = graph.addNode (std::make_unique<PairMixNode> (0.25f, shared));
            for (int ch = 0; ch < 2; ++ch)
            {
                graph.addConnection ({ { a->nodeID, ch }, { first->nodeID, ch } });
                graph.addConnection ({ { b->nodeID, ch }, { first->nodeID, 2 + ch } });
                graph.addConnection ({ { d->nodeID, ch }, { first->nodeID, 4 + ch } });
                graph.addConnection ({ { b->nodeID, ch }, { second->nodeID, ch } });
                graph.addConnection ({ { a->nodeID, ch }, { second->nodeID, 2 + ch } });
                graph.addConnection ({ { d->nodeID, ch }, { second->nodeID, 4 + ch } });
                graph.addConnection ({ { a->nodeID, ch }, { second->nodeID, 4 + ch } });
                graph.addConnection ({ { first->nodeID, ch }, { output->nodeID, ch } });
                graph.addConnection ({ { second->nodeID, ch }, { output->nodeID, 2 + ch } });
                graph.addConnection ({ { d->nodeID, ch }, { output->nodeID, 4 + ch } });
            }
            graph.prepareToPlay (44100.0, Wiring::kBlock);
            first->getProcessor()->suspendProcessing (c.firstMixSuspended);
        };
        juce::AudioProcessorGraph framework, copies, shared;
        wire (framework, false);
        wire (copies, false);
        wire (shared, true);
        vqxfrm::GraphNodeRenderer onCopies, onShared;
        onCopies.build (copies, Wiring::kBlock);
        onShared.build (shared, Wiring::kBlock);
        const auto bytes = sizeof (float) * std::size_t (c.samples);
        float secondMix = 0.0f;
        for (int block = 0; block < 3; ++block)
        {
            juce::AudioBuffer<float> expected (6, c.samples), plain (6, c.samples), actual (6, c.samples);
            expected.clear();
            plain.clear();
            actual.clear();
            juce::MidiBuffer midi;
            framework.processBlock (expected, midi);
            onCopies.render (plain);
            onShared.render (actual);
            for (int ch = 0; ch < 6; ++ch)
            {
                ASSERT_EQ (std::memcmp (actual.getReadPointer (ch), plain.getReadPointer (ch), bytes), 0)
                    << "channel " << ch << ", block " << block;
                if (! c.firstMixSuspended)
                {
                    ASSERT_EQ (std::memcmp (actual.getReadPointer (ch), expected.getReadPointer (ch), bytes), 0)
                        << "channel " << ch << ", block " << block;
                }
            }
            secondMix = actual.getMagnitude (2, 0, c.samples);
        }
        EXPECT_GT (secondMix, 0.1f);
        onCopies.reset();
        onShared.reset();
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
