#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace vqxfrm
{

// Renders the nodes of a private juce::AudioProcessorGraph in their order of
// dependency, in place of the framework's own render, which takes every
// node's callback lock each block and allocates when a new wiring is first
// rendered. A plan read from the graph's nodes and connections gives each
// node a fixed run of channels in one scratch buffer: a node's input channel
// holds the sum of the outputs connected to it (silence when none), its
// output channels stay there for the nodes after it, and the graph's output
// node's channels are the render's result. Nodes are called directly, with
// an empty MIDI buffer; a suspended node renders silence and a bypassed one
// its bypass, as in the framework's render. Latency compensation is not
// done: no node of this system reports latency.
//
// A node whose processor is a ChannelProcessor is given its channels as raw
// pointers: a framework buffer over 32 or more channels allocates its list of
// channels each time it is made. One that only reads its inputs past its
// outputs reads them there from their source's memory, not from a copy.
//
// Threads: build on the message thread (or with rendering stopped), after the
// graph's nodes are prepared; the plan it makes is taken up by the audio
// thread at the start of its next render, and the plan it replaces is freed
// by a later build or the destructor, never on the audio thread. render on
// the audio thread only; it allocates, frees and locks nothing.
class GraphNodeRenderer
{
public:
    class ChannelProcessor
    {
    public:
        virtual ~ChannelProcessor() = default;
        // Input k in channels[k]; outputs are written over the first channels.
        virtual void processChannels (float* const* channels, int numChannels, int numSamples) = 0;

        // True when processChannels writes only the output channels and
        // leaves every channel past them as it found it: an input there with
        // one source may then be that source's own memory, which other nodes
        // read too (asked when a plan is built).
        virtual bool writesOutputChannelsOnly() const noexcept { return false; }
    };

    GraphNodeRenderer();
    ~GraphNodeRenderer();

    GraphNodeRenderer (const GraphNodeRenderer&) = delete;
    GraphNodeRenderer& operator= (const GraphNodeRenderer&) = delete;

    // Reads `graph` into a new plan for blocks of up to `blockSize` samples.
    void build (juce::AudioProcessorGraph& graph, int blockSize);

    // Drops every plan, and with them the plan's hold on the graph's nodes
    // (message thread, rendering stopped; before the graph goes).
    void reset();

    // The graph's inputs on entry, its outputs on return (channels the graph
    // does not drive are cleared); longer blocks render in pieces. Silence
    // until a plan was built.
    void render (juce::AudioBuffer<float>& buffer) noexcept;

    // Takes up a plan handed over since the last render, as render does
    // first, and tells whether render would now call the plan's nodes once
    // each for a block of `numSamples`: a plan is there and the block is one
    // piece (audio thread).
    bool rendersInOnePiece (int numSamples) noexcept;

    // True when no node of the plan in use is suspended or bypassed, so
    // that render would call each node's own process (audio thread, after
    // rendersInOnePiece).
    bool rendersEveryNodeItself() const noexcept;

    // Nodes in the plan the audio thread renders next (message thread, for
    // tests and diagnostics).
    int getNumPlannedNodes() const noexcept;

private:
    struct Plan;

    void takePendingPlan() noexcept;
    void renderPiece (Plan& plan, juce::AudioBuffer<float>& buffer, int offset, int count) noexcept;

    // The plan in use, owned by the audio thread once published.
    Plan* active = nullptr;
    // Handed from the message thread to the audio thread (acquire/release:
    // the plan's contents are written before it is published).
    std::atomic<Plan*> pending { nullptr };
    // Handed back by the audio thread when it takes a newer plan, freed on
    // the message thread (acquire/release as above).
    std::atomic<Plan*> retired { nullptr };
    // The newest plan built, for getNumPlannedNodes.
    std::atomic<int> plannedNodes { 0 };
};

} // namespace vqxfrm
