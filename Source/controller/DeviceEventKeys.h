#pragma once

#include <juce_core/juce_core.h>

namespace djplay
{

// The names of the kinds, properties, queries and events that controller
// objects exchange, one constant each, built during static initialisation
// and compared with incoming names (never built from text where used).
namespace DeviceEventKeys
{
// Kinds of device the poller announces: a MIDI controller, a HID device, an
// external device.
extern const juce::Identifier DeviceMIDI, DeviceHID, DeviceEXP;
// Soft take-over of physical controls (bool).
extern const juce::Identifier TakeOver;
// Jog properties: counts per platter turn (int), the bend ratio, the deck's
// vinyl mode (bool), the platter speed (int), the jog adjusting the loop
// (bool), the jog driving the sampler (bool).
extern const juce::Identifier CountPerRotate, BendRatio, Vinyl, Rpm, loopAdjust, jogSampler;
// Queries of the last event values passed on.
extern const juce::Identifier eventBoolValue, eventIntValue, eventDoubleValue;
// Queries of a pad's lamp: one colour, full colour.
extern const juce::Identifier isMonochromePad, isFullColorPad;
// Query of the number of controller-side objects joined under a name.
extern const juce::Identifier connectedUnitCount;
// Every system-exclusive payload, both ways (a byte block).
extern const juce::Identifier SysEx;
// Raw incoming messages for learning a control; nothing raises it.
extern const juce::Identifier MidiLearn;
} // namespace DeviceEventKeys

} // namespace djplay
