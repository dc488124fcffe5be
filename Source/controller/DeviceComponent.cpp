#include "DeviceComponent.h"

#include "DeviceManager.h"

namespace djplay
{

DeviceComponent::DeviceComponent (int number, const juce::String& componentName, bool registerWithManager)
    : deviceNumber (number), name (componentName), registered (registerWithManager)
{
    if (registered)
        DeviceManager::getInstance().registerComponent (this);
}

DeviceComponent::~DeviceComponent()
{
    if (registered)
        DeviceManager::getInstance().unregisterComponent (this);
}

std::unique_ptr<DeviceComponent> DeviceComponent::makeChild (const juce::String& childName, int childDeviceNumber)
{
    auto child = std::make_unique<DeviceComponent> (childDeviceNumber, childName, true);
    child->setParent (this);
    addChild (child.get());
    return child;
}

void DeviceComponent::buttonEvent (DeviceComponent& sender, int value)
{
    if (parent != nullptr)
        parent->buttonEvent (sender, value);
}

void DeviceComponent::valueEvent (DeviceComponent& sender, int value)
{
    if (parent != nullptr)
        parent->valueEvent (sender, value);
}

void DeviceComponent::differenceEvent (DeviceComponent& sender, int value)
{
    if (parent != nullptr)
        parent->differenceEvent (sender, value);
}

void DeviceComponent::floatEvent (DeviceComponent& sender, double value)
{
    if (parent != nullptr)
        parent->floatEvent (sender, value);
}

void DeviceComponent::send (const char* kind, int value, int extra)
{
    DeviceManager::getInstance().sendToController (deviceNumber, name, kind, value, extra);
}

void DeviceComponent::light (bool on)
{
    state.store (on ? kLit : kUnlit, std::memory_order_relaxed);
    send (on ? "light" : "unlight", on ? 1 : 0);
}

void DeviceComponent::lightIfChanged (bool on)
{
    if (getIndicatorState() != (on ? kLit : kUnlit))
        light (on);
}

void DeviceComponent::blink (bool on, int intervalMs, int count, int, int)
{
    state.store (kBlinking, std::memory_order_relaxed);
    send (on ? "blink" : "blinkoff", intervalMs, count);
}

void DeviceComponent::sendValue (int value)
{
    lastValue.store (value, std::memory_order_relaxed);
    state.store (value != 0 ? kLit : kUnlit, std::memory_order_relaxed);
    send ("value", value);
}

void DeviceComponent::sendValueIfChanged (int value)
{
    if (getLastValue() != value)
        sendValue (value);
}

void DeviceComponent::presetColour (bool litState, int colour)
{
    send ("colour", colour, litState ? 1 : 0);
}

void DeviceComponent::setTypedValue (const juce::String& key, DeviceVariant value)
{
    DeviceManager::getInstance().sendToController (deviceNumber, name + "." + key, "property", value.value, value.type);
}

void DeviceComponent::sendNamedEvent (const juce::String& event, DeviceVariant payload)
{
    DeviceManager::getInstance().sendToController (deviceNumber, name + "." + event, "event", payload.value, payload.type);
}

void DeviceComponent::resetIndicator() noexcept
{
    state.store (kNothingRecorded, std::memory_order_relaxed);
    lastValue.store (kNoValue, std::memory_order_relaxed);
}

bool DeviceComponent::hasJumpProtection() const
{
    return DeviceManager::getInstance().hasJumpProtection (deviceNumber, name);
}

} // namespace djplay
