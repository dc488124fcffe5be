/*
 * Builds the language list from environment variables: get passes each locale name through tagOf,
 * drops the empty results and keeps only the first of any duplicates.
 */
#include "PreferredLanguages.h"

#include <cstdlib>

namespace platform
{

juce::String PreferredLanguages::tagOf (const juce::String& localeName)
{
    // Cuts the character set and the modifier: "de_DE.UTF-8@euro" becomes "de_DE", then "de-DE"
    // below.
    const auto name = localeName.upToFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf ("@", false, false).trim();
    if (name.isEmpty() || name == "C" || name == "POSIX")
        return {};
    return name.replaceCharacter ('_', '-');
}

juce::StringArray PreferredLanguages::get()
{
    juce::StringArray languages;
    const auto add = [&languages] (const juce::String& localeName)
    {
        const auto tag = tagOf (localeName);
        if (tag.isNotEmpty())
            languages.addIfNotAlreadyThere (tag);
    };
    // LANGUAGE is a list and is honoured only beside a locale that is set.
    const auto* list = std::getenv ("LANGUAGE");
    // An empty variable counts as unset. The first non-empty one ends the search even when it
    // names no language, so LC_ALL=C beside LANG=de_DE gives ["en"].
    for (const auto* single : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (const auto* value = std::getenv (single); value != nullptr && *value != 0)
        {
            if (list != nullptr && tagOf (value).isNotEmpty())
                for (const auto& entry : juce::StringArray::fromTokens (list, ":", ""))
                    add (entry);
            add (value);
            break;
        }
    if (languages.isEmpty())
        languages.add ("en");
    return languages;
}

} // namespace platform
