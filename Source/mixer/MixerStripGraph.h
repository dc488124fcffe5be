#pragma once

#include "MixerProcessors.h"

#include "Source/Audio/AudioGraph/GraphNodeRenderer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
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

    // On (the default), a block whose inputs are all +0.0, in one piece of
    // a plan whose nodes all render themselves, is not rendered when the
    // strip says every part of it rests on silence (restsOnSilence): its
    // outputs are cleared and takeSilence does what the render would have
    // done besides. Off, every block renders (the reference the skip is held
    // to). Set it before rendering.
    void setSkipsAtRest (bool on) noexcept { skipsAtRest = on; }
    // Blocks skipped so far (for tests and diagnostics; relaxed: a count).
    int getBlocksTakenAsSilence() const noexcept { return blocksTakenAsSilence.load (std::memory_order_relaxed); }

protected:
    // The strip's proof, part by part, that rendering a block of +0.0 gives
    // +0.0 on every output and changes only what takeSilence does for its
    // numSamples frames (`zeros`: two channels of them). A strip that does
    // not prove it is always rendered (audio thread).
    virtual bool restsOnSilence() const noexcept { return false; }
    virtual void takeSilence (float* const* /*zeros*/, int /*numSamples*/) noexcept {}
    // True when every input channel the strip reads holds +0.0 bit for bit
    // (-0.0 through a gain stage stays -0.0); by default all of them.
    virtual bool inputsAreSilent (const juce::AudioBuffer<float>& buffer) const noexcept;
    static bool channelIsSilent (const float* samples, int numSamples) noexcept;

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
    bool skipsAtRest = true;
    std::atomic<int> blocksTakenAsSilence { 0 };
    GraphNodeRenderer renderer;
};

} // namespace vqxfrm
