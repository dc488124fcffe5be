#include "DeviceUnit2.h"

#include "EventCallback.h"

namespace djplay
{

EventCallback* DeviceUnit2::defer (int kind)
{
    auto* connector = getConnector();
    if (connector == nullptr || juce::MessageManager::getInstance()->isThisTheMessageThread())
        return nullptr;
    return new EventCallback (kind, connector);
}

void DeviceUnit2::eventBool (DeviceObject& source, bool value)
{
    if (getConnector() == nullptr)
        return;
    if (auto* message = defer (EventCallback::kBool))
    {
        message->boolValue = value ? 1 : 0;
        postMessage (message);
    }
    else
        DeviceUnit::eventBool (source, value);
}

void DeviceUnit2::eventInt (DeviceObject& source, int value)
{
    if (getConnector() == nullptr)
        return;
    if (auto* message = defer (EventCallback::kInt))
    {
        message->intValue = value;
        postMessage (message);
    }
    else
        DeviceUnit::eventInt (source, value);
}

void DeviceUnit2::eventDelta (DeviceObject& source, int value)
{
    if (getConnector() == nullptr)
        return;
    if (auto* message = defer (EventCallback::kDelta))
    {
        message->intValue = value;
        postMessage (message);
    }
    else
        DeviceUnit::eventDelta (source, value);
}

void DeviceUnit2::eventDouble (DeviceObject& source, double value)
{
    if (getConnector() == nullptr)
        return;
    if (auto* message = defer (EventCallback::kDouble))
    {
        message->doubleValue = value;
        postMessage (message);
    }
    else
        DeviceUnit::eventDouble (source, value);
}

void DeviceUnit2::eventVariant (DeviceObject& source, const juce::String& key, const DeviceVariant& value)
{
    if (getConnector() == nullptr)
        return;
    if (auto* message = defer (EventCallback::kVariant))
    {
        message->key = key;
        message->value = value;
        postMessage (message);
    }
    else
        DeviceUnit::eventVariant (source, key, value);
}

void DeviceUnit2::handleMessage (const juce::Message& message)
{
    const auto* event = dynamic_cast<const EventCallback*> (&message);
    if (event == nullptr || event->target == nullptr)
        return;
    auto& source = *event->target;
    switch (event->kind)
    {
        case EventCallback::kBool: eventBool (source, event->boolValue != 0); break;
        case EventCallback::kInt: eventInt (source, event->intValue); break;
        case EventCallback::kDelta: eventDelta (source, event->intValue); break;
        case EventCallback::kDouble: eventDouble (source, event->doubleValue); break;
        case EventCallback::kVariant: eventVariant (source, event->key, event->value); break;
        default: break;
    }
}

} // namespace djplay
