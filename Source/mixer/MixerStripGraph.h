#pragma once

#include "MixerProcessors.h"

#include "Source/Audio/AudioGraph/GraphNodeRenderer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vqxfrm
{

// Common building steps of the mixer's strip graphs: components wrapped in
// nodes with a given channel layout, stereo connections, and wiring that
// stops at the first connection the graph refuses.
//
// The strip renders its own nodes (GraphNodeRenderer), without the
// framework's per-node locks.
//
// Threads: built and wired on the message thread; prepareToPlay on the
// message thread (it plans the render); processBlock on the audio thread.
class MixerStripGraph : public juce::AudioProcessorGraph
{
public:
    using NodePtr = juce::AudioProcessorGraph::Node::Ptr;

    MixerStripGraph (int numInputs, int numOutputs);

    void prepareToPlay (double sampleRate, int blockSize) override;
    using juce::AudioProcessorGraph::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    // False once a connection was refused.
    bool isFullyWired() const noexcept { return wired; }

protected:
    template <typename C>
    C* addComponent (std::unique_ptr<C> component, int ins, int outs, int identity, NodePtr& node)
    {
        auto* raw = component.get();
        raw->sampleRate = stripRate();
        raw->blockSize = stripBlockSize();
        raw->setSampleRate();
        node = addNode (std::make_unique<MixerComponentProcessor> (std::move (component), ins, outs, identity));
        return raw;
    }

    FxUnitProcessor* addInsert (int position, int identity, NodePtr& node);

    // Channel a of `from` to channel b of `to`; refused connections stop the
    // wiring.
    void connect (const NodePtr& from, int fromChannel, const NodePtr& to, int toChannel);
    // Channels a, a+1 of `from` to b, b+1 of `to`.
    void connectPair (const NodePtr& from, int fromFirst, const NodePtr& to, int toFirst);
    void connectPair (const NodePtr& from, const NodePtr& to) { connectPair (from, 0, to, 0); }

    double stripRate() const noexcept { return getSampleRate() > 0.0 ? getSampleRate() : 44100.0; }
    int stripBlockSize() const noexcept { return getBlockSize() > 0 ? getBlockSize() : 512; }

    NodePtr inputNode, outputNode;

private:
    bool wired = true;
    GraphNodeRenderer renderer;
};

} // namespace vqxfrm
