/*
 * Forwards to platform::StringComparison, with two distinct rules: "Cafe" and "café" are equal for
 * compare and contains, but differ for localizedCompare, so its result must not stand in for a
 * match test.
 */
#include "CollationRule.h"

#include "Source/Platform/Foundation/StringComparison.h"

namespace db
{

int CollationRule::compare (const juce::String& text, const juce::String& target)
{
    return platform::StringComparison::compareInsensitive (text, target);
}

bool CollationRule::contains (const juce::String& text, const juce::String& pattern)
{
    return platform::StringComparison::containsInsensitive (text, pattern);
}

int CollationRule::localizedCompare (const juce::String& text, const juce::String& target)
{
    return platform::StringComparison::localizedCaseInsensitiveCompare (text, target);
}

} // namespace db
