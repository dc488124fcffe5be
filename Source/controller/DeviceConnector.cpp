#include "DeviceConnector.h"

namespace djplay
{

namespace
{
const juce::String kTakeOver ("TakeOver"), kSysEx ("SysEx"), kEventBoolValue ("eventBoolValue"),
    kEventIntValue ("eventIntValue"), kEventDoubleValue ("eventDoubleValue"), kIsMonochromePad ("isMonochromePad"),
    kIsFullColorPad ("isFullColorPad"), kConnectedUnitCount ("connectedUnitCount");
} // namespace

DeviceConnector::DeviceConnector (int deck, const juce::String& name) : DeviceObject (deck, name) {}

DeviceConnector::~DeviceConnector()
{
    cancelPendingUpdate();
}

template <typename Function>
void DeviceConnector::toComponents (Function&& function)
{
    const juce::ScopedReadLock held (membersLock);
    for (auto* component : components)
        function (*component);
}

template <typename Function>
void DeviceConnector::toUnits (Function&& function)
{
    const juce::ScopedReadLock held (membersLock);
    for (auto* unit : units)
        function (*unit);
}

void DeviceConnector::forEachComponent (const std::function<void (DeviceObject&)>& function)
{
    toComponents (function);
}

void DeviceConnector::eventBool (DeviceObject&, bool value)
{
    lastBool = value;
    hasBool = true;
    toComponents ([value] (DeviceObject& c) { c.eventBool (c, value); });
}

void DeviceConnector::eventInt (DeviceObject&, int value)
{
    lastInt = value;
    hasInt = true;
    toComponents ([value] (DeviceObject& c) { c.eventInt (c, value); });
}

void DeviceConnector::eventDelta (DeviceObject&, int value)
{
    lastInt = value;
    hasInt = true;
    toComponents ([value] (DeviceObject& c) { c.eventDelta (c, value); });
}

void DeviceConnector::eventDouble (DeviceObject&, double value)
{
    lastDouble = value;
    hasDouble = true;
    toComponents ([value] (DeviceObject& c) { c.eventDouble (c, value); });
}

void DeviceConnector::eventVariant (DeviceObject&, const juce::String& key, const DeviceVariant& value)
{
    if (key == kTakeOver)
        takeOver = value.asBool();
    else if (key != kSysEx)
    {
        const std::lock_guard<std::recursive_mutex> held (propertiesLock);
        properties[key.toStdString()] = value;
    }
    toComponents ([&key, &value] (DeviceObject& c) { c.eventVariant (c, key, value); });
}

void DeviceConnector::eventCount (DeviceObject&, int value)
{
    pendingCount.fetch_add (value);
    triggerAsyncUpdate();
}

void DeviceConnector::handleAsyncUpdate()
{
    const int sum = pendingCount.exchange (0);
    toComponents ([sum] (DeviceObject& c) { c.eventCount (c, sum); });
}

void DeviceConnector::outputOnOff (int deck, const juce::String& name, bool on)
{
    commandState = on ? kOn : kOff;
    lastValue = 0;
    lastLongValue = 0;
    toUnits ([&] (DeviceObject& u) { u.outputOnOff (deck, name, on); });
}

void DeviceConnector::outputBlink (int deck, const juce::String& name, bool on, int periodMs, int repeat, int start,
                                   int end)
{
    commandState = on ? kBlinking : kOff;
    blinkPeriod = periodMs;
    blinkRepeat = repeat;
    blinkStart = (std::uint8_t) start;
    blinkEnd = (std::uint8_t) end;
    lastValue = 0;
    lastLongValue = 0;
    toUnits ([&] (DeviceObject& u) { u.outputBlink (deck, name, on, periodMs, repeat, start, end); });
}

void DeviceConnector::outputValue (int deck, const juce::String& name, std::uint8_t value)
{
    commandState = value == 0 ? kOff : kOn;
    lastValue = value;
    lastLongValue = 0;
    toUnits ([&] (DeviceObject& u) { u.outputValue (deck, name, value); });
}

void DeviceConnector::outputLongValue (int deck, const juce::String& name, std::int64_t value)
{
    commandState = value == 0 ? kOff : kOn;
    lastValue = 0;
    lastLongValue = value;
    toUnits ([&] (DeviceObject& u) { u.outputLongValue (deck, name, value); });
}

void DeviceConnector::setOutputLevel (int, const juce::String&, bool forOn, std::uint8_t level)
{
    (forOn ? onLevel : offLevel) = level;
}

void DeviceConnector::getOutputLevel (int, const juce::String&, bool forOn, std::uint8_t& level)
{
    level = forOn ? onLevel : offLevel;
}

void DeviceConnector::setProperty (int deck, const juce::String& name, const juce::String& key,
                                   const DeviceVariant& value)
{
    if (key == kEventBoolValue || key == kEventIntValue || key == kEventDoubleValue)
        return;
    if (key != kSysEx)
    {
        const std::lock_guard<std::recursive_mutex> held (propertiesLock);
        properties[key.toStdString()] = value;
    }
    toUnits ([&] (DeviceObject& u) { u.setProperty (deck, name, key, value); });
}

void DeviceConnector::getProperty (int deck, const juce::String& name, const juce::String& key, DeviceVariant& value)
{
    if (key == kEventBoolValue)
        value = hasBool ? DeviceVariant::ofBool (lastBool) : DeviceVariant();
    else if (key == kEventIntValue)
        value = hasInt ? DeviceVariant::ofInt (lastInt) : DeviceVariant();
    else if (key == kEventDoubleValue)
        value = hasDouble ? DeviceVariant::ofDouble (lastDouble) : DeviceVariant();
    else if (key == kIsMonochromePad || key == kIsFullColorPad)
        toUnits ([&] (DeviceObject& u) { u.getProperty (deck, name, key, value); });
    else if (key == kConnectedUnitCount)
    {
        const juce::ScopedReadLock held (membersLock);
        value = DeviceVariant::ofInt ((int) units.size());
    }
    else
    {
        const std::lock_guard<std::recursive_mutex> held (propertiesLock);
        if (const auto found = properties.find (key.toStdString()); found != properties.end())
            value = found->second;
    }
}

bool DeviceConnector::isTakeOver()
{
    return takeOver;
}

void DeviceConnector::replayCommand()
{
    const auto deck = getDeviceNumber();
    const auto& name = getName();
    switch (commandState)
    {
        case kOn:
            if (lastValue != 0)
                outputValue (deck, name, lastValue);
            else if (lastLongValue != 0)
                outputLongValue (deck, name, lastLongValue);
            else
                outputOnOff (deck, name, true);
            break;
        case kOff: outputOnOff (deck, name, false); break;
        case kBlinking: outputBlink (deck, name, true, blinkPeriod, blinkRepeat, blinkStart, blinkEnd); break;
        default: break;
    }
}

void DeviceConnector::join (DeviceObject* object, bool asComponent)
{
    const juce::ScopedWriteLock held (membersLock);
    (asComponent ? components : units).insert (object);
    object->setConnector (this);
    if (! asComponent)
        replayCommand();
}

void DeviceConnector::leave (DeviceObject* object, bool asComponent)
{
    const juce::ScopedWriteLock held (membersLock);
    (asComponent ? components : units).erase (object);
    object->setConnector (nullptr);
}

} // namespace djplay
