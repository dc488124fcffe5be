#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace djplay
{

// Element type codes of mapped MIDI elements, as mapping files and the map
// use them.
namespace MidiType
{
constexpr int button = 0, slider = 4, knob = 5, knobSlider = 6, knobSliderHiRes = 7, knobSliderHiResTrim = 8,
              variableMsb = 9, variableLsb = 10, trimVariableLsb = 11, difference = 12, rotary = 13, value = 14,
              indicator = 15, indicatorHiRes = 16, jogIndicator = 17, jogIndicatorHiRes = 18, pad = 20,
              jogRotate = 21, jogTouch = 22, toggle = 23, parameter = 24, kztPvPad = 25, kztPtPad = 26,
              kztLnPad = 27, kztLm2Pad = 28, kztLmPad = 29, sysEx = 30;

// Whether the map stores the type as a 14-bit pair of a high and a low half.
constexpr bool isPair (int type) noexcept
{
    return type == slider || type == knob || type == knobSliderHiRes || type == knobSliderHiResTrim;
}
// Whether the type is a half of a 14-bit pair, made only by the map.
constexpr bool isHalf (int type) noexcept
{
    return type == variableMsb || type == variableLsb || type == trimVariableLsb;
}
} // namespace MidiType

// (status byte << 8) | first data byte of a MIDI message; 0xFFFF is no key.
constexpr std::uint16_t kNoMidiKey = 0xFFFF;

// One mapped element as a mapping file row yields it: the record every
// element is built from, listed by the map and grouped by the writer.
struct MidiMapRow
{
    int deck = 0; // 0 common to the controller, 1..4 a deck
    juce::String name, function;
    int type = MidiType::button;
    std::uint16_t key = kNoMidiKey;
    // The key of the element mirroring this one on the other layer of the
    // same physical deck ("Dual"), else equal to key.
    std::uint16_t pairKey = kNoMidiKey;
    bool readOnly = false, userLayer = false, fast = false, dual = false;
    int blinkPeriodMs = 0; // 0 stands for the default 500 ms
    int value = -1, min = -1, max = -1; // -1 when absent
    int priority = 0;
    juce::String comment;

    bool operator== (const MidiMapRow& other) const noexcept
    {
        return deck == other.deck && name == other.name && function == other.function && type == other.type
               && key == other.key && pairKey == other.pairKey && readOnly == other.readOnly
               && userLayer == other.userLayer && fast == other.fast && dual == other.dual
               && blinkPeriodMs == other.blinkPeriodMs && value == other.value && min == other.min
               && max == other.max && priority == other.priority && comment == other.comment;
    }
    bool operator!= (const MidiMapRow& other) const noexcept { return ! operator== (other); }
};

} // namespace djplay
