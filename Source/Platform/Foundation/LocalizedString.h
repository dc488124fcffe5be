#pragma once

#include <juce_core/juce_core.h>

namespace platform
{

// The application's localisation table: the user-facing text of a key in
// the application's language (English, the only table it ships). A key the
// table does not hold reads as the key itself, so a screen shows the key
// rather than nothing.
//
// Threads: any thread (the table is built once, then only read).
struct LocalizedString
{
    static juce::String get (const juce::String& key);
    // Whether the table holds a text of its own for the key.
    static bool has (const juce::String& key);
};

} // namespace platform
