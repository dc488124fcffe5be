#pragma once

#include <juce_core/juce_core.h>

namespace platform
{

// The string comparisons the system's texts go through, on ICU collation:
// - insensitive: case, diacritics and character width ignored ("Cafe" =
//   "café" = "ＣＡＦＥ"), root collation at primary strength, the same for
//   every user;
// - localised case-insensitive: the user's locale (ICU's default, from the
//   environment) at secondary strength, so case is ignored but accents
//   count; the order of every sorted list the user sees.
//
// Threads: any thread; the collators are made once and shared read-only
// (ICU allows concurrent comparisons on one collator), searches are per call.
struct StringComparison
{
    // -1, 0 or 1; an empty text compares as the empty string.
    static int compareInsensitive (const juce::String& a, const juce::String& b);

    // True when `pattern` occurs in `text` under the insensitive rule; false
    // for an empty pattern.
    static bool containsInsensitive (const juce::String& text, const juce::String& pattern);

    // -1, 0 or 1 under the localised case-insensitive rule.
    static int localizedCaseInsensitiveCompare (const juce::String& a, const juce::String& b);
};

} // namespace platform
