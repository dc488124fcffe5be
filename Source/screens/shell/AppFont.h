#pragma once

#include <juce_graphics/juce_graphics.h>

namespace shell
{

// The application's fonts by id: 0 "HelveticaNeue-Regular" (no such font:
// the system font), 1 "HelveticaNeue-Medium", 2 "HelveticaNeue-Bold",
// 3 "HelveticaNeue", any other id "HelveticaNeue-Medium"; sizes in points.
//
// Threads: the main thread (fonts are loaded and cached there).
struct AppFont
{
    static juce::Font fontWithFontID (int fontId, double pointSize);
};

} // namespace shell
