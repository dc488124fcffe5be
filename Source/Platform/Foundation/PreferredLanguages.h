#pragma once

#include <juce_core/juce_core.h>

namespace platform
{

// The user's preferred languages, most preferred first, as language tags
// ("ja-JP", "en-GB", "de"), read afresh on every call: the entries of the
// LANGUAGE list, then the locale (the first of LC_ALL, LC_MESSAGES and LANG
// that is set). As for the desktop's own programs, LANGUAGE counts only
// beside a locale that names a language: "C" and "POSIX" name none. With no
// language at all the list is ["en"].
//
// Threads: any thread except the audio thread.
struct PreferredLanguages
{
    static juce::StringArray get();
    // A locale name ("ja_JP.UTF-8", "sr_RS@latin") as a tag ("ja-JP",
    // "sr-RS"); empty for "C", "POSIX" and empty text.
    static juce::String tagOf (const juce::String& localeName);
};

} // namespace platform
