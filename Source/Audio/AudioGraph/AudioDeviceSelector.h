#pragma once

#include "Source/Audio/Messaging/AudioThreadCallbacker.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace vqxfrm
{

// Opens the default device of a device manager and follows its current
// device type and device, telling an optional listener whenever the manager
// reports a change.
//
// Threads: construction, destruction and setListener on the message thread.
// The listener is told on the message thread: directly when the manager
// reports there, through the callbacker when the report comes from the audio
// thread.
class AudioDeviceSelector : public juce::ChangeListener
{
public:
    class Listener : public virtual ExistenceConfirmable
    {
    public:
        virtual ~Listener() = default;
        virtual void audioDeviceChanged() = 0;
    };

    // Registers with `manager` and opens its default device (asking 100 input
    // and 100 output channels; the error text is not used).
    AudioDeviceSelector (juce::AudioDeviceManager& manager, AudioThreadCallbacker* callbacker);
    ~AudioDeviceSelector() override;

    void setListener (Listener* newListener) noexcept { listener = newListener; }

    juce::AudioIODeviceType* getCurrentDeviceType() const noexcept { return currentDeviceType; }
    juce::AudioIODevice* getCurrentDevice() const noexcept { return currentDevice; }

    // Stops following the manager (before the manager is deleted).
    void detach();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void recordCurrent();

    juce::AudioDeviceManager* manager;
    AudioThreadCallbacker* callbacker;
    Listener* listener = nullptr;
    juce::AudioIODeviceType* currentDeviceType = nullptr;
    juce::AudioIODevice* currentDevice = nullptr;
};

} // namespace vqxfrm
