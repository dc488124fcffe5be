#pragma once

#include "DeviceObject.h"

#include <functional>

namespace djplay
{

// The parent of the units that stand for the connected controller in the
// device registry (one unit per deck and name): turns the commands they
// receive into the controller output's kinds (light, unlight, blink,
// blinkoff, value, property "NAME.KEY" with the value's type code).
class ControllerOutputRelay : public DeviceObject
{
public:
    using Send = std::function<void (int deck, const juce::String& element, const juce::String& kind, int value,
                                     int extra)>;

    explicit ControllerOutputRelay (Send send);

    void outputOnOff (int deck, const juce::String& name, bool on) override;
    void outputBlink (int deck, const juce::String& name, bool on, int periodMs, int repeat, int start,
                      int end) override;
    void outputValue (int deck, const juce::String& name, std::uint8_t value) override;
    void outputLongValue (int deck, const juce::String& name, std::int64_t value) override;
    void setProperty (int deck, const juce::String& name, const juce::String& key, const DeviceVariant& value) override;

private:
    const Send send;
};

} // namespace djplay
