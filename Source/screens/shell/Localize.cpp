/*
 * Turns a hint id into its text or title key through one shared stem and looks the key up in the
 * localized strings.
 */
#include "Localize.h"

#include "Source/Platform/Foundation/LocalizedString.h"

namespace shell
{

namespace
{
juce::String stemOf (long hintId)
{
    switch (hintId)
    {
        // The last digit picks the variant: 112302 gives the key "PopHint_1123_2".
        case 112301: return "1123_1";
        case 112302: return "1123_2";
        case 611001: return "611_1";
        case 611002: return "611_2";
        default: return juce::String ((juce::int64) hintId);
    }
}
} // namespace

juce::String Localize::localizedPopHintString (long hintId)
{
    return platform::LocalizedString::get ("PopHint_" + stemOf (hintId));
}

juce::String Localize::localizedPopHintTitleString (long hintId)
{
    return platform::LocalizedString::get ("PopHint_title_" + stemOf (hintId));
}

} // namespace shell
