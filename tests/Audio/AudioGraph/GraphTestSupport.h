#pragma once

#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"

#include <atomic>
#include <cmath>

namespace graphtest
{

// A graph node that plays a sine at 44,100 Hz on every output channel and
// counts the frames and blocks it renders.
class SineNode : public vqxfrm::IAudioProcessUnit
{
public:
    explicit SineNode (double frequencyHz = 1000.0, float amplitude = 0.5f, int channels = 2)
        : IAudioProcessUnit (BusesProperties().withOutput ("Out", juce::AudioChannelSet::canonicalChannelSet (channels))),
          frequency (frequencyHz), level (amplitude)
    {
    }

    void prepareToPlay (double rate, int) override { sampleRate = rate; }
    using IAudioProcessUnit::processBlock;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const int n = buffer.getNumSamples();
        for (int f = 0; f < n; ++f)
        {
            const auto value = level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency
                                                         * (double) (framesRendered.load (std::memory_order_relaxed) + f)
                                                         / sampleRate);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, f, value);
        }
        framesRendered.fetch_add (n, std::memory_order_relaxed);
        blocksRendered.fetch_add (1, std::memory_order_relaxed);
        lastBlockSize.store (n, std::memory_order_relaxed);
    }

    // Relaxed: written by the audio thread, read by the test after the
    // rendering thread has handed control back.
    std::atomic<std::int64_t> framesRendered { 0 };
    std::atomic<int> blocksRendered { 0 };
    std::atomic<int> lastBlockSize { 0 };

private:
    double frequency;
    float level;
    double sampleRate = 44100.0;
};

// A graph of `ins` inputs and `outs` outputs; with a sine node its first two
// channels go to outputs 0 and 1, otherwise input c goes to output c.
struct TestGraph
{
    TestGraph (int ins, int outs, bool withSine)
    {
        graph.setPlayConfigDetails (ins, outs, 44100.0, 256);
        input = graph.addNode (std::make_unique<juce::AudioProcessorGraph::AudioGraphIOProcessor> (
            juce::AudioProcessorGraph::AudioGraphIOProcessor::audioInputNode));
        output = graph.addNode (std::make_unique<juce::AudioProcessorGraph::AudioGraphIOProcessor> (
            juce::AudioProcessorGraph::AudioGraphIOProcessor::audioOutputNode));

        if (withSine)
        {
            auto node = graph.addNode (std::make_unique<SineNode>());
            sine = static_cast<SineNode*> (node->getProcessor());
            for (int c = 0; c < std::min (2, outs); ++c)
                graph.addConnection ({ { node->nodeID, c }, { output->nodeID, c } });
        }
        else
        {
            for (int c = 0; c < std::min (ins, outs); ++c)
                graph.addConnection ({ { input->nodeID, c }, { output->nodeID, c } });
        }
    }

    juce::AudioProcessorGraph graph;
    juce::AudioProcessorGraph::Node::Ptr input, output;
    SineNode* sine = nullptr;
};

} // namespace graphtest
