#pragma once

#include "AudioDeviceSelector.h"
#include "ClientProcessorCaller.h"
#include "FixedFsAudioProcessor.h"
#include "ProcessorPlayer.h"
#include "SingletonAudioDeviceManager.h"
#include "Source/Audio/Messaging/AudioThreadCallbacker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace vqxfrm
{

// The engine's audio processor graph together with everything that ties it to
// the output device: the process-wide device manager, the player the device
// calls, the fixed-rate wrapper the player plays (so the graph always runs at
// 44,100 Hz), the system's audio-to-UI callbacker, the selector that opens
// the default device, and the pre-render and post-render hooks that the
// wrapper runs around every graph block.
//
// Road of one block: device -> device manager -> player -> fixed-rate
// wrapper -> pre-render hook, graph, post-render hook.
//
// The system object derives from it and supplies connectNodes.
//
// Threads: construction, connectToDevice, disconnectFromDevice and
// destruction on the message thread; rendering on the audio thread.
class AudioGraphConnectedToDevice : public juce::AudioProcessorGraph
{
public:
    AudioGraphConnectedToDevice();
    ~AudioGraphConnectedToDevice() override;

    // Rebuilds every connection of the graph.
    virtual void connectNodes() = 0;

    // Registers the players with the device manager (each once): a player
    // is told the open device is about to start, which prepares the wrapper.
    void connectToDevice();
    // Unregisters them; each registered player is told the device stopped.
    void disconnectFromDevice();
    bool isConnectedToDevice() const noexcept { return connected; }

    // Null when the process-wide manager was deleted earlier in the process.
    SingletonAudioDeviceManager* getDeviceManager() const noexcept { return deviceManager; }
    AudioThreadCallbacker* getCallbacker() const noexcept { return callbacker.get(); }
    AudioDeviceSelector* getSelector() const noexcept { return selector.get(); }
    FixedFsAudioProcessor<Float4>* getFixedRateWrapper() const noexcept;
    ProcessorPlayer* getPlayer() const noexcept { return players.empty() ? nullptr : players.front().get(); }

    // The hooks run before and after every graph block; clients are added
    // while the system is built, before rendering starts.
    ClientProcessorCaller* getPreRenderCaller() const noexcept { return preRenderCaller.get(); }
    ClientProcessorCaller* getPostRenderCaller() const noexcept { return postRenderCaller.get(); }

protected:
    // Created by the system object.
    juce::AudioProcessorGraph::Node::Ptr audioInputNode, audioOutputNode;

private:
    bool connected = false;
    std::unique_ptr<AudioThreadCallbacker> callbacker;
    std::vector<juce::AudioProcessor*> wrappers; // owned; wrapper i is played by player i
    SingletonAudioDeviceManager* deviceManager = nullptr; // owned once obtained
    std::vector<std::unique_ptr<ProcessorPlayer>> players;
    std::unique_ptr<AudioDeviceSelector> selector;
    std::unique_ptr<ClientProcessorCaller> preRenderCaller;
    std::unique_ptr<ClientProcessorCaller> postRenderCaller;
};

} // namespace vqxfrm
