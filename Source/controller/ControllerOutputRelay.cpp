#include "ControllerOutputRelay.h"

namespace djplay
{

ControllerOutputRelay::ControllerOutputRelay (Send sendTo) : DeviceObject (0, "ControllerOutput"), send (std::move (sendTo))
{
}

void ControllerOutputRelay::outputOnOff (int deck, const juce::String& name, bool on)
{
    send (deck, name, on ? "light" : "unlight", on ? 1 : 0, 0);
}

void ControllerOutputRelay::outputBlink (int deck, const juce::String& name, bool on, int periodMs, int repeat, int,
                                         int)
{
    send (deck, name, on ? "blink" : "blinkoff", periodMs, repeat);
}

void ControllerOutputRelay::outputValue (int deck, const juce::String& name, std::uint8_t value)
{
    send (deck, name, "value", value, 0);
}

void ControllerOutputRelay::outputLongValue (int deck, const juce::String& name, std::int64_t value)
{
    send (deck, name, "value", (int) value, 0);
}

void ControllerOutputRelay::setProperty (int deck, const juce::String& name, const juce::String& key,
                                         const DeviceVariant& value)
{
    send (deck, name + "." + key, "property", value.asInt(), value.getType());
}

} // namespace djplay
