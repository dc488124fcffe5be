#include "AudioGraphConnectedToDevice.h"

#include <algorithm>

namespace vqxfrm
{

AudioGraphConnectedToDevice::AudioGraphConnectedToDevice()
{
    deviceManager = SingletonAudioDeviceManager::getInstance();
    players.push_back (std::make_unique<ProcessorPlayer>());

    callbacker = std::make_unique<AudioThreadCallbacker> (AudioThreadCallbacker::kSystemRingBytes,
                                                          AudioThreadCallbacker::kMaxMessageBytes);

    if (deviceManager != nullptr)
        selector = std::make_unique<AudioDeviceSelector> (*deviceManager, callbacker.get());

    preRenderCaller = std::make_unique<ClientProcessorCaller>();
    postRenderCaller = std::make_unique<ClientProcessorCaller>();

    auto* wrapper = new FixedFsAudioProcessor<Float4> (this);
    wrapper->setRenderHooks (preRenderCaller.get(), postRenderCaller.get());
    if (std::find (wrappers.begin(), wrappers.end(), wrapper) == wrappers.end())
        wrappers.push_back (wrapper);
    players.front()->setProcessor (wrappers.front());
}

AudioGraphConnectedToDevice::~AudioGraphConnectedToDevice()
{
    // The selector stops following the manager before the manager goes.
    if (selector != nullptr)
        selector->detach();

    delete deviceManager; // closes the device
    deviceManager = nullptr;

    for (size_t i = players.size(); i-- > 0;)
    {
        auto* processor = players[i]->getCurrentProcessor();
        players[i]->setProcessor (nullptr); // releases it
        if (processor != nullptr && processor != this)
        {
            wrappers.erase (std::remove (wrappers.begin(), wrappers.end(), processor), wrappers.end());
            delete processor;
        }
    }
    for (auto* wrapper : wrappers)
        delete wrapper;
    wrappers.clear();

    preRenderCaller.reset();
    postRenderCaller.reset();
    selector.reset();
    players.clear();
    // Last: the hooks' clients (sync manager, BPM managers) and the selector
    // post to it until they are gone.
    callbacker.reset();
}

FixedFsAudioProcessor<Float4>* AudioGraphConnectedToDevice::getFixedRateWrapper() const noexcept
{
    return wrappers.empty() ? nullptr : dynamic_cast<FixedFsAudioProcessor<Float4>*> (wrappers.front());
}

void AudioGraphConnectedToDevice::connectToDevice()
{
    connected = true;
    if (deviceManager == nullptr)
        return;
    // The manager tells a new callback that an open device is about to start
    // before adding it, and ignores one already added.
    for (auto& player : players)
        deviceManager->addAudioCallback (player.get());
}

void AudioGraphConnectedToDevice::disconnectFromDevice()
{
    connected = false;
    if (deviceManager == nullptr)
        return;
    // A registered player is told that the device stopped.
    for (auto& player : players)
        deviceManager->removeAudioCallback (player.get());
}

} // namespace vqxfrm
