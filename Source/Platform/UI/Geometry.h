#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui
{

// Geometry in points (the window's scale turns points into pixels), exact
// doubles with the origin at the top-left and y growing downward.
using Point = juce::Point<double>;
using Rect = juce::Rectangle<double>;

struct Size
{
    double width = 0.0, height = 0.0;
    bool operator== (const Size& other) const { return width == other.width && height == other.height; }
    bool operator!= (const Size& other) const { return ! operator== (other); }
};

} // namespace ui
