/*
 * Looks up browser texts by key in the application's string table. Month names take the same path:
 * the text overload parses a number and passes it to the numeric one, which picks a key for the
 * lookup.
 */
#include "LocalizedStrings.h"

#include "Source/Platform/Foundation/LocalizedString.h"

namespace db
{
namespace
{
const char* const kMonthKeys[12] = { "BrowseHistoryJanuary",   "BrowseHistoryFebruary", "BrowseHistoryMarch",
                                     "BrowseHistoryApril",     "BrowseHistoryMay",      "BrowseHistoryJune",
                                     "BrowseHistoryJuly",      "BrowseHistoryAugust",   "BrowseHistorySeptember",
                                     "BrowseHistoryOctober",   "BrowseHistoryNovember", "BrowseHistoryDecember" };
} // namespace

juce::String LocalizedStrings::text (const juce::String& key)
{
    return platform::LocalizedString::get (key);
}

juce::String LocalizedStrings::toLocalizedMonth (juce::int64 month)
{
    // The range test guards the array index: 12 reads kMonthKeys[11], while 0, which text without
    // a leading number parses to, gives the empty text.
    return month >= 1 && month <= 12 ? text (kMonthKeys[month - 1]) : juce::String();
}

juce::String LocalizedStrings::toLocalizedMonth (const juce::String& month)
{
    return toLocalizedMonth (month.getLargeIntValue());
}

} // namespace db
