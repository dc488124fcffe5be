#pragma once

#include <juce_graphics/juce_graphics.h>

namespace settings
{

// The look the settings pages' grouped tables share.
struct SettingsTableStyle
{
    static juce::Colour tableBackground() { return juce::Colour (200, 200, 200); }
    static juce::Colour separator() { return juce::Colour (185, 185, 185); }
    static juce::Colour cellBackground() { return juce::Colour (225, 225, 225); }
    // The checkmark of the value or pair in use.
    static juce::Colour checkmark() { return juce::Colour (0, 122, 255); }
};

} // namespace settings
