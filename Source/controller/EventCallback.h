#pragma once

#include "DeviceVariant.h"

#include <juce_events/juce_events.h>

namespace djplay
{

class DeviceObject;

// One event deferred to the message thread (DeviceUnit2): kind 1 bool, 2
// integer, 3 delta, 4 double, 5 key and variant; the target is the
// connector it was raised towards.
class EventCallback : public juce::Message
{
public:
    static constexpr int kBool = 1, kInt = 2, kDelta = 3, kDouble = 4, kVariant = 5;

    EventCallback (int eventKind, DeviceObject* eventTarget) : kind (eventKind), target (eventTarget) {}

    const int kind;
    DeviceObject* const target;
    std::uint8_t boolValue = 0;
    int intValue = 0;
    double doubleValue = 0.0;
    juce::String key;
    DeviceVariant value;
};

} // namespace djplay
