#include "DeviceComponent.h"

#include "DeviceComponentEventDelegate.h"
#include "DeviceManager.h"

#include <chrono>

namespace djplay
{

DeviceComponent::DeviceComponent (int deck, const juce::String& componentName, bool registerNow)
    : DeviceObject (deck, componentName), system (&DeviceManager::getInstance()),
      registered (registerNow && deck >= 0 && deck <= 4)
{
    if (registered)
        system->registerObject (deck, componentName, this, true);
}

DeviceComponent::DeviceComponent (const juce::String& componentName, ConnectSystem* registry)
    : DeviceObject (0, componentName), system (registry), registered (registry != nullptr)
{
    if (registered)
        system->registerObject (0, componentName, this, true);
}

DeviceComponent::~DeviceComponent()
{
    if (registered)
        system->unregisterObject (getDeviceNumber(), getName(), this, true);
}

std::unique_ptr<DeviceComponent> DeviceComponent::makeChild (const juce::String& childName, int childDeck)
{
    auto child = system == &DeviceManager::getInstance() || system == nullptr
                     ? std::make_unique<DeviceComponent> (childDeck, childName, system != nullptr)
                     : std::make_unique<DeviceComponent> (childName, system);
    addChild (child.get());
    return child;
}

template <typename Call>
void DeviceComponent::passOn (Call&& call)
{
    const std::lock_guard<std::recursive_mutex> held (mutex);
    if (delegate != nullptr)
        call (*delegate);
    else if (auto* parent = getParent())
        call (*parent);
}

void DeviceComponent::eventBool (DeviceObject& source, bool value)
{
    passOn ([&] (auto& to) { to.eventBool (source, value); });
}

void DeviceComponent::eventInt (DeviceObject& source, int value)
{
    passOn ([&] (auto& to) { to.eventInt (source, value); });
}

void DeviceComponent::eventDelta (DeviceObject& source, int value)
{
    passOn ([&] (auto& to) { to.eventDelta (source, value); });
}

void DeviceComponent::eventDouble (DeviceObject& source, double value)
{
    passOn ([&] (auto& to) { to.eventDouble (source, value); });
}

void DeviceComponent::eventVariant (DeviceObject& source, const juce::String& key, const DeviceVariant& value)
{
    passOn ([&] (auto& to) { to.eventVariant (source, key, value); });
}

void DeviceComponent::eventCount (DeviceObject& source, int value)
{
    passOn ([&] (auto& to) { to.eventCount (source, value); });
}

void DeviceComponent::stamp() noexcept
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    lastCommandTime.store ((std::uint64_t) std::chrono::duration_cast<std::chrono::milliseconds> (now).count(),
                           std::memory_order_relaxed);
}

void DeviceComponent::outputOnOff (int deck, const juce::String& name, bool on)
{
    state.store (on ? kLit : kUnlit, std::memory_order_relaxed);
    stamp();
    if (auto* connector = getConnector())
        connector->outputOnOff (deck, name, on);
}

void DeviceComponent::outputBlink (int deck, const juce::String& name, bool on, int periodMs, int repeat, int start,
                                   int end)
{
    state.store (on ? kBlinking : kUnlit, std::memory_order_relaxed);
    stamp();
    if (auto* connector = getConnector())
        connector->outputBlink (deck, name, on, periodMs, repeat, start, end);
}

void DeviceComponent::afterValue()
{
    // A value that lights something is undetermined while no unit shows it.
    auto* connector = getConnector();
    if (connector == nullptr || getIndicatorState() != kLit)
        return;
    DeviceVariant units;
    connector->getProperty (getDeviceNumber(), getName(), "connectedUnitCount", units);
    if (units.getType() == DeviceVariant::kInt && units.asInt() == 0)
        state.store (kNothingRecorded, std::memory_order_relaxed);
}

void DeviceComponent::outputValue (int deck, const juce::String& name, std::uint8_t value)
{
    lastValue.store (value, std::memory_order_relaxed);
    stamp();
    state.store (value == 0 ? kUnlit : kLit, std::memory_order_relaxed);
    if (auto* connector = getConnector())
        connector->outputValue (deck, name, value);
    afterValue();
}

void DeviceComponent::outputLongValue (int deck, const juce::String& name, std::int64_t value)
{
    lastLongValue.store (value, std::memory_order_relaxed);
    stamp();
    state.store (value == 0 ? kUnlit : kLit, std::memory_order_relaxed);
    if (auto* connector = getConnector())
        connector->outputLongValue (deck, name, value);
    afterValue();
}

void DeviceComponent::setOutputLevel (int deck, const juce::String& name, bool forOn, std::uint8_t level)
{
    if (auto* connector = getConnector())
        connector->setOutputLevel (deck, name, forOn, level);
}

void DeviceComponent::getOutputLevel (int deck, const juce::String& name, bool forOn, std::uint8_t& level)
{
    if (auto* connector = getConnector())
        connector->getOutputLevel (deck, name, forOn, level);
}

void DeviceComponent::setProperty (int deck, const juce::String& name, const juce::String& key,
                                   const DeviceVariant& value)
{
    if (auto* connector = getConnector())
        connector->setProperty (deck, name, key, value);
}

void DeviceComponent::getProperty (int deck, const juce::String& name, const juce::String& key, DeviceVariant& value)
{
    if (auto* connector = getConnector())
        connector->getProperty (deck, name, key, value);
}

bool DeviceComponent::isTakeOver()
{
    auto* connector = getConnector();
    return connector != nullptr && connector->isTakeOver();
}

void DeviceComponent::outputOnOffIfChanged (bool on)
{
    if (getIndicatorState() != (on ? kLit : kUnlit))
        outputOnOff (on);
}

void DeviceComponent::outputValue (int value)
{
    lastSent.store (value, std::memory_order_relaxed);
    if (value >= 0 && value <= 0xFF)
        outputValue (getDeviceNumber(), getName(), (std::uint8_t) value);
    else
        outputLongValue (getDeviceNumber(), getName(), value);
}

void DeviceComponent::outputValueIfChanged (int value)
{
    if (getIndicatorState() == kNothingRecorded || getLastValue() != value)
        outputValue (value);
}

void DeviceComponent::resetIndicator() noexcept
{
    state.store (kNothingRecorded, std::memory_order_relaxed);
    lastSent.store (kNoValue, std::memory_order_relaxed);
}

bool DeviceComponent::hasJumpProtection() const
{
    return DeviceManager::getInstance().hasJumpProtection (getDeviceNumber(), getName());
}

} // namespace djplay
