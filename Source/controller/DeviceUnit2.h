#pragma once

#include "DeviceUnit.h"

#include <juce_events/juce_events.h>

namespace djplay
{

class EventCallback;

// A unit whose events (bool, integer, delta, double, variant) always reach
// the components on the message thread: raised on another thread they are
// posted to it (an EventCallback) and forwarded there to the connector the
// unit has then (none: dropped). Messages still queued when it goes are
// dropped.
class DeviceUnit2 : public DeviceUnit, private juce::MessageListener
{
public:
    using DeviceUnit::DeviceUnit;

    void eventBool (DeviceObject& source, bool value) override;
    void eventInt (DeviceObject& source, int value) override;
    void eventDelta (DeviceObject& source, int value) override;
    void eventDouble (DeviceObject& source, double value) override;
    void eventVariant (DeviceObject& source, const juce::String& key, const DeviceVariant& value) override;

private:
    void handleMessage (const juce::Message& message) override;
    // Null when the event was handed on here; else the message to post.
    EventCallback* defer (int kind);
};

} // namespace djplay
