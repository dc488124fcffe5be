/*
 * Renders silence to the audio device and describes the device that is open; the output node and
 * the post-render emitter go in before the graph connects to the device, so the first block finds
 * both.
 */
#include "EngineGraph.h"

EngineGraph::EngineGraph()
{
    audioOutputNode = addNode (std::make_unique<AudioGraphIOProcessor> (AudioGraphIOProcessor::audioOutputNode));
    connectNodes();

    // The post-render hook owns the emitter from here on.
    getPostRenderCaller()->addClient (new vqxfrm::PoolMessageQueueEmitter(), -1);

    connectToDevice();
}

EngineGraph::~EngineGraph() { disconnectFromDevice(); }

juce::String EngineGraph::describeDevice() const
{
    // Either step can give null, so one test below covers both.
    auto* manager = getDeviceManager();
    auto* device = manager != nullptr ? manager->getCurrentAudioDevice() : nullptr;
    if (device == nullptr)
        return "no audio device is open";

    return device->getName() + " at " + juce::String (device->getCurrentSampleRate(), 0) + " Hz, "
         + juce::String (device->getCurrentBufferSizeSamples()) + "-frame blocks, "
         + juce::String (device->getActiveOutputChannels().countNumberOfSetBits()) + " output channels";
}
