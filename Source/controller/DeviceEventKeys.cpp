#include "DeviceEventKeys.h"

namespace djplay::DeviceEventKeys
{

const juce::Identifier DeviceMIDI ("DeviceMIDI");
const juce::Identifier DeviceHID ("DeviceHID");
const juce::Identifier DeviceEXP ("DeviceEXP");
const juce::Identifier TakeOver ("TakeOver");
const juce::Identifier CountPerRotate ("CountPerRotate");
const juce::Identifier BendRatio ("BendRatio");
const juce::Identifier Vinyl ("Vinyl");
const juce::Identifier Rpm ("Rpm");
const juce::Identifier eventBoolValue ("eventBoolValue");
const juce::Identifier eventIntValue ("eventIntValue");
const juce::Identifier eventDoubleValue ("eventDoubleValue");
const juce::Identifier isMonochromePad ("isMonochromePad");
const juce::Identifier isFullColorPad ("isFullColorPad");
const juce::Identifier connectedUnitCount ("connectedUnitCount");
const juce::Identifier loopAdjust ("loopAdjust");
const juce::Identifier SysEx ("SysEx");
const juce::Identifier MidiLearn ("MidiLearn");
const juce::Identifier jogSampler ("jogSampler");

} // namespace djplay::DeviceEventKeys
