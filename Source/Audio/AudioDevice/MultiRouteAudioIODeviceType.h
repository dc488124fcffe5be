#pragma once

#include "MultiRouteAudioIODevice.h"

namespace vqxfrm
{

// The system's one device type, "iOS Audio", with its single device. It
// tells the framework's device-type listeners (the device manager) that the
// device list changed whenever a device it made reports a route change.
//
// Threads: the device manager's control thread (the message thread).
class MultiRouteAudioIODeviceType : public juce::AudioIODeviceType, public MultiRouteAudioIODevice::Listener
{
public:
    MultiRouteAudioIODeviceType();
    ~MultiRouteAudioIODeviceType() override;

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames = false) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

    void deviceRouteChanged() override;
};

} // namespace vqxfrm
