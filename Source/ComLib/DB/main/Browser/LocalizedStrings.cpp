#include "LocalizedStrings.h"

#include <map>

namespace db
{
namespace
{
const char* const kMonthKeys[12] = { "BrowseHistoryJanuary",   "BrowseHistoryFebruary", "BrowseHistoryMarch",
                                     "BrowseHistoryApril",     "BrowseHistoryMay",      "BrowseHistoryJune",
                                     "BrowseHistoryJuly",      "BrowseHistoryAugust",   "BrowseHistorySeptember",
                                     "BrowseHistoryOctober",   "BrowseHistoryNovember", "BrowseHistoryDecember" };

const std::map<juce::String, juce::String>& englishTable()
{
    static const std::map<juce::String, juce::String> table {
        { "Browse_UnknownAlbum", "Unknown Album" },
        { "BrowseHistoryJanuary", "January" },     { "BrowseHistoryFebruary", "February" },
        { "BrowseHistoryMarch", "March" },         { "BrowseHistoryApril", "April" },
        { "BrowseHistoryMay", "May" },             { "BrowseHistoryJune", "June" },
        { "BrowseHistoryJuly", "July" },           { "BrowseHistoryAugust", "August" },
        { "BrowseHistorySeptember", "September" }, { "BrowseHistoryOctober", "October" },
        { "BrowseHistoryNovember", "November" },   { "BrowseHistoryDecember", "December" },
    };
    return table;
}
} // namespace

juce::String LocalizedStrings::text (const juce::String& key)
{
    const auto found = englishTable().find (key);
    return found != englishTable().end() ? found->second : key;
}

juce::String LocalizedStrings::toLocalizedMonth (juce::int64 month)
{
    return month >= 1 && month <= 12 ? text (kMonthKeys[month - 1]) : juce::String();
}

juce::String LocalizedStrings::toLocalizedMonth (const juce::String& month)
{
    return toLocalizedMonth (month.getLargeIntValue());
}

} // namespace db
