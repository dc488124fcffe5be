#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace ui
{

// The application's fonts by the names its screens ask for, mapped to free
// fonts that scripts/setup installs (OFL; Apache for the CJK font): "HelveticaNeue" and
// "HelveticaNeue-Bold" to Liberation Sans, "HelveticaNeue-Medium" to Inter
// Medium, the system font to Inter. "HelveticaNeue-Regular" is no font (the
// screens fall back to the system font for it), as on the phone.
//
// Sizes are point sizes (the em), as on the phone.
//
// Threads: the main thread (typefaces are loaded once and cached).
struct Font
{
    static std::optional<juce::Font> named (const juce::String& name, double pointSize);
    static juce::Font system (double pointSize, bool bold = false);

    // Chinese, Japanese and Korean text, which the fonts above lack (Droid
    // Sans Fallback), and whether a character is such text.
    static juce::Font cjk (double pointSize);
    static bool isCJK (juce::juce_wchar c);

    // The names that give a font, and the file each comes from.
    static juce::StringArray registeredNames();
    static juce::File fileFor (const juce::String& name);
};

} // namespace ui
