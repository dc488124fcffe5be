#include "MixerStripGraph.h"

namespace vqxfrm
{

using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;

MixerStripGraph::MixerStripGraph (int ins, int outs)
{
    setPlayConfigDetails (ins, outs, 44100.0, 512);
    inputNode = addNode (std::make_unique<IO> (IO::audioInputNode));
    outputNode = addNode (std::make_unique<IO> (IO::audioOutputNode));
}

void MixerStripGraph::prepareToPlay (double sampleRate, int blockSize)
{
    juce::AudioProcessorGraph::prepareToPlay (sampleRate, blockSize);
    renderer.build (*this, blockSize);
}

void MixerStripGraph::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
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
