#include "DeviceUnit.h"

#include "DeviceManager.h"

namespace djplay
{

DeviceUnit::DeviceUnit (int deck, const juce::String& name, bool registerNow, int type)
    : DeviceUnit (deck, name, registerNow ? &DeviceManager::getInstance() : nullptr, type)
{
}

DeviceUnit::DeviceUnit (int deck, const juce::String& name, ConnectSystem* registry, int type)
    : DeviceObject (deck, name, type), system (registry), registered (registry != nullptr && deck >= 0 && deck <= 4)
{
    if (registered)
        system->registerObject (deck, name, this, false);
}

void DeviceUnit::registerWith (ConnectSystem& registry)
{
    if (registered || getDeviceNumber() < 0 || getDeviceNumber() > 4)
        return;
    system = &registry;
    registered = true;
    system->registerObject (getDeviceNumber(), getName(), this, false);
}

DeviceUnit::~DeviceUnit()
{
    unregister();
}

void DeviceUnit::unregister()
{
    if (! registered)
        return;
    system->unregisterObject (getDeviceNumber(), getName(), this, false);
    registered = false;
}

void DeviceUnit::eventBool (DeviceObject&, bool value)
{
    if (auto* connector = getConnector())
        connector->eventBool (*connector, value);
}

void DeviceUnit::eventInt (DeviceObject&, int value)
{
    if (auto* connector = getConnector())
        connector->eventInt (*connector, value);
}

void DeviceUnit::eventDelta (DeviceObject&, int value)
{
    if (auto* connector = getConnector())
        connector->eventDelta (*connector, value);
}

void DeviceUnit::eventDouble (DeviceObject&, double value)
{
    if (auto* connector = getConnector())
        connector->eventDouble (*connector, value);
}

void DeviceUnit::eventVariant (DeviceObject&, const juce::String& key, const DeviceVariant& value)
{
    if (auto* connector = getConnector())
        connector->eventVariant (*connector, key, value);
}

void DeviceUnit::eventCount (DeviceObject&, int value)
{
    if (auto* connector = getConnector())
        connector->eventCount (*connector, value);
}

void DeviceUnit::outputOnOff (int deck, const juce::String& name, bool on)
{
    if (auto* parent = getParent())
        parent->outputOnOff (deck, name, on);
}

void DeviceUnit::outputBlink (int deck, const juce::String& name, bool on, int periodMs, int repeat, int start, int end)
{
    if (auto* parent = getParent())
        parent->outputBlink (deck, name, on, periodMs, repeat, start, end);
}

void DeviceUnit::outputValue (int deck, const juce::String& name, std::uint8_t value)
{
    if (auto* parent = getParent())
        parent->outputValue (deck, name, value);
}

void DeviceUnit::outputLongValue (int deck, const juce::String& name, std::int64_t value)
{
    if (auto* parent = getParent())
        parent->outputLongValue (deck, name, value);
}

void DeviceUnit::setOutputLevel (int deck, const juce::String& name, bool forOn, std::uint8_t level)
{
    if (auto* connector = getConnector())
        connector->setOutputLevel (deck, name, forOn, level);
}

void DeviceUnit::getOutputLevel (int deck, const juce::String& name, bool forOn, std::uint8_t& level)
{
    if (auto* connector = getConnector())
        connector->getOutputLevel (deck, name, forOn, level);
}

void DeviceUnit::setProperty (int deck, const juce::String& name, const juce::String& key, const DeviceVariant& value)
{
    if (auto* parent = getParent())
        parent->setProperty (deck, name, key, value);
}

void DeviceUnit::getProperty (int deck, const juce::String& name, const juce::String& key, DeviceVariant& value)
{
    if (auto* parent = getParent())
        parent->getProperty (deck, name, key, value);
}

} // namespace djplay
