/*
 * Offers one fixed device name for both directions and builds devices on request. Each device made
 * here gets this type as its listener, so a route change it reports passes through
 * deviceRouteChanged to the framework's device-type listeners.
 */
#include "MultiRouteAudioIODeviceType.h"

#include "AudioSessionHolder.h"

namespace vqxfrm
{

MultiRouteAudioIODeviceType::MultiRouteAudioIODeviceType()
    : juce::AudioIODeviceType (MultiRouteAudioIODevice::deviceTypeName)
{
}

MultiRouteAudioIODeviceType::~MultiRouteAudioIODeviceType()
{
    // Devices may outlive the type that made them.
    if (auto* holder = AudioSessionHolder::getInstanceWithoutCreating())
        holder->forEachDevice ([this] (MultiRouteAudioIODevice& device) { device.removeListener (this); });
}

juce::StringArray MultiRouteAudioIODeviceType::getDeviceNames (bool) const
{
    return { MultiRouteAudioIODevice::deviceTypeName };
}

int MultiRouteAudioIODeviceType::getDefaultDeviceIndex (bool) const { return 0; }

int MultiRouteAudioIODeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool) const
{
    // The pointer is not compared with anything: the list has a single name, so index 0 fits any
    // device and -1 answers a null one.
    return device != nullptr ? 0 : -1;
}

juce::AudioIODevice* MultiRouteAudioIODeviceType::createDevice (const juce::String& outputDeviceName,
                                                                const juce::String& inputDeviceName)
{
    if (outputDeviceName.isEmpty() && inputDeviceName.isEmpty())
        return nullptr;

    // The output name wins; the input name serves only when the output name is empty. The caller
    // owns the returned device.
    auto* device = new MultiRouteAudioIODevice (outputDeviceName.isNotEmpty() ? outputDeviceName : inputDeviceName);
    device->addListener (this);
    return device;
}

void MultiRouteAudioIODeviceType::deviceRouteChanged()
{
    // The framework calls its listeners from the last to the first.
    callDeviceChangeListeners();
}

} // namespace vqxfrm
