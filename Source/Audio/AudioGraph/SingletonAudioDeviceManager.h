#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace vqxfrm
{

// The process-wide device manager. It lists exactly one device type, the
// system's "iOS Audio" multi-route device type.
//
// Created on first use and held by the graph connected to the device, which
// deletes it at shut-down; once deleted it is not created again in the same
// process (getInstance then answers null).
//
// Threads: getInstance from any thread; everything else on the message
// thread, as for any juce::AudioDeviceManager.
class SingletonAudioDeviceManager : public juce::AudioDeviceManager
{
public:
    static SingletonAudioDeviceManager* getInstance();

    ~SingletonAudioDeviceManager() override;

    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

private:
    SingletonAudioDeviceManager() = default;
};

} // namespace vqxfrm
