/*
 * Base for strips that are wired once and then rendered from a plan built in prepareToPlay. Each
 * block either goes through the renderer or, when the inputs are zero and the strip vouches for
 * its parts, is replaced by cleared outputs plus the strip's own bookkeeping.
 */
#include "MixerStripGraph.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vqxfrm
{

using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;

MixerStripGraph::MixerStripGraph (int ins, int outs)
{
    // Set before the IO nodes are added, because the framework gives those nodes their channel
    // counts from the graph they join.
    setPlayConfigDetails (ins, outs, 44100.0, 512);
    inputNode = addNode (std::make_unique<IO> (IO::audioInputNode));
    outputNode = addNode (std::make_unique<IO> (IO::audioOutputNode));
}

void MixerStripGraph::prepareToPlay (double sampleRate, int blockSize)
{
    juce::AudioProcessorGraph::prepareToPlay (sampleRate, blockSize);
    renderer.build (*this, blockSize);
}

// ORs the raw bits of all samples, so a single set bit anywhere shows. -0.0 has its sign bit set
// (0x80000000) and therefore counts as sound, though it compares equal to 0.0f.
bool MixerStripGraph::channelIsSilent (const float* x, int n) noexcept
{
    std::uint32_t bits = 0;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t b;
        std::memcpy (&b, x + i, sizeof (b));
        bits |= b;
    }
    return bits == 0;
}

bool MixerStripGraph::inputsAreSilent (const juce::AudioBuffer<float>& buffer) const noexcept
{
    const int inputs = std::min (getTotalNumInputChannels(), buffer.getNumChannels());
    for (int c = 0; c < inputs; ++c)
        if (! channelIsSilent (buffer.getReadPointer (c), buffer.getNumSamples()))
            return false;
    return true;
}

void MixerStripGraph::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    if (skipsAtRest && buffer.getNumChannels() >= 2 && renderer.rendersInOnePiece (n) && renderer.rendersEveryNodeItself()
        && inputsAreSilent (buffer) && restsOnSilence())
    {
        // Clearing comes first because the same buffer is then handed on as the zeros; the check
        // for two channels above guarantees the pair takeSilence expects.
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (c), n);
        takeSilence (buffer.getArrayOfWritePointers(), n);
        blocksTakenAsSilence.store (blocksTakenAsSilence.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        midi.clear();
        return;
    }
    renderer.render (buffer);
    midi.clear();
}

FxUnitProcessor* MixerStripGraph::addInsert (int position, int identity, NodePtr& node)
{
    auto insert = std::make_unique<FxUnitProcessor> (position, identity);
    auto* raw = insert.get();
    node = addNode (std::move (insert));
    return raw;
}

void MixerStripGraph::connect (const NodePtr& from, int a, const NodePtr& to, int b)
{
    // The flag latches: after one refusal or null node, later calls add nothing, so isFullyWired
    // answers for the whole wiring.
    if (! wired || from == nullptr || to == nullptr)
    {
        wired = false;
        return;
    }
    if (! addConnection ({ { from->nodeID, a }, { to->nodeID, b } }))
        wired = false;
}

void MixerStripGraph::connectPair (const NodePtr& from, int a, const NodePtr& to, int b)
{
    connect (from, a, to, b);
    connect (from, a + 1, to, b + 1);
}

} // namespace vqxfrm
