#pragma once

#include "Source/Audio/AudioGraph/AudioGraphConnectedToDevice.h"
#include "Source/Audio/AudioGraph/PoolMessageQueueEmitter.h"

// The engine's graph as the application runs it until the DJ system object
// exists: connected to the default device through the fixed-rate wrapper,
// with the pooled-message-queue emitter in its post-render hook, rendering
// silence.
//
// Threads: the message thread builds, connects and deletes it.
class EngineGraph : public vqxfrm::AudioGraphConnectedToDevice
{
public:
    EngineGraph();
    ~EngineGraph() override;

    // Nothing is routed yet: the graph's output stays silent.
    void connectNodes() override {}

    // One line describing the open device, or why none is open.
    juce::String describeDevice() const;
};
