#pragma once

#include "DeviceVariant.h"

#include <juce_core/juce_core.h>

namespace djplay
{

class DeviceObject;

// Takes a component's events in place of its parent (the component's
// eventBool ... eventCount, in that order), with the source unchanged.
class DeviceComponentEventDelegate
{
public:
    virtual ~DeviceComponentEventDelegate() = default;
    virtual void eventBool (DeviceObject& /*source*/, bool /*value*/) {}
    virtual void eventInt (DeviceObject& /*source*/, int /*value*/) {}
    virtual void eventDelta (DeviceObject& /*source*/, int /*value*/) {}
    virtual void eventDouble (DeviceObject& /*source*/, double /*value*/) {}
    virtual void eventVariant (DeviceObject& /*source*/, const juce::String& /*key*/, const DeviceVariant& /*value*/) {}
    virtual void eventCount (DeviceObject& /*source*/, int /*value*/) {}
};

} // namespace djplay
