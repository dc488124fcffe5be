#pragma once

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/screens/shell/SizeCompatibility.h"

#include <juce_graphics/juce_graphics.h>

// The tutorial pages' shared look: colours, and sizes in the 667 × 375
// design space scaled to the screen with one factor for both axes.
namespace tutorial::style
{

inline const juce::Colour text { 230, 230, 230 }, boxBorder { 46, 46, 50 }, buttonBorder { 142, 142, 142 },
    guide { 103, 92, 255 }, buttonBack = juce::Colour (34, 34, 38).withAlpha (0.8f);

// n design points on the screen.
inline double d (double n)
{
    return shell::SizeCompatibility::RectMake_baseEqual (0, 0, n, n).getWidth();
}

inline juce::String localized (const juce::String& key)
{
    return platform::LocalizedString::get (key);
}

} // namespace tutorial::style
