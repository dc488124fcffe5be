#pragma once

#include <juce_core/juce_core.h>

namespace db
{

// Text comparison of the library that ignores letter case, diacritics and
// character width ("Cafe" = "café" = "ＣＡＦＥ"), on ICU's root collation at
// primary strength (platform::StringComparison); and the user's-locale,
// case-insensitive order of the browser's sorted lists.
//
// Threads: any thread.
struct CollationRule
{
    // -1, 0 or 1; an empty text compares as the empty string.
    static int compare (const juce::String& text, const juce::String& target);

    // True when `pattern` occurs in `text` under the same rule; false for an
    // empty pattern.
    static bool contains (const juce::String& text, const juce::String& pattern);

    // -1, 0 or 1 in the user's locale, case ignored, accents counted.
    static int localizedCompare (const juce::String& text, const juce::String& target);
};

} // namespace db
