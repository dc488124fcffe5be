/*
 * Orders the browser's section titles by the numbers, letters or key names they stand for, and
 * derives the index letter that titles a section. The comparisons answer false for equal titles,
 * as a strict sort order needs. Durations and history months share one splitter, but only the
 * history order looks at whether the split succeeded.
 */
#include "SectionTitleOrder.h"

#include "Source/ComLib/DB/main/KeyNames.h"

namespace db
{
namespace
{
struct TwoFields
{
    bool valid = false;
    juce::int64 first = 0, second = 0;
};

TwoFields splitInTwo (const juce::String& text, const char* separator)
{
    juce::StringArray fields;
    fields.addTokens (text, separator, "");
    TwoFields result;
    // "2024-11" split at "-" gives 2024 and 11; a text with no separator, or with two, stays
    // invalid with both numbers 0.
    if (fields.size() == 2)
        result = { true, fields[0].getLargeIntValue(), fields[1].getLargeIntValue() };
    return result;
}

int keyRank (const juce::String& text)
{
    const int position = sortedKeyNames().indexOf (text);
    // Names not in the list share the rank one past the last, so they tie with each other.
    return position >= 0 ? position : sortedKeyNames().size();
}
} // namespace

bool SectionTitleOrder::letterBefore (const juce::String& a, const juce::String& b)
{
    // Testing a first makes "#" against "#" false, which keeps the order strict.
    if (a == SectionTitleOrder::noLetter)
        return false;
    if (b == SectionTitleOrder::noLetter)
        return true;
    return a.compare (b) < 0;
}

bool SectionTitleOrder::durationBefore (const juce::String& a, const juce::String& b)
{
    // Comparing numbers puts "9:59" before "10:00", which plain text order would reverse.
    const auto x = splitInTwo (a, ":"), y = splitInTwo (b, ":");
    return x.first < y.first || (x.first == y.first && x.second < y.second);
}

bool SectionTitleOrder::numberBefore (const juce::String& a, const juce::String& b)
{
    if (a == SectionTitleOrder::noValue)
        return false;
    if (b == SectionTitleOrder::noValue)
        return true;
    return a.getFloatValue() < b.getFloatValue();
}

bool SectionTitleOrder::keyBefore (const juce::String& a, const juce::String& b)
{
    return keyRank (a) < keyRank (b);
}

bool SectionTitleOrder::historyBefore (const juce::String& a, const juce::String& b)
{
    const auto x = splitInTwo (a, "-"), y = splitInTwo (b, "-");
    if (! x.valid)
        return false;
    if (! y.valid)
        return true;
    return x.first < y.first || (x.first == y.first && x.second < y.second);
}

juce::String SectionTitleOrder::indexLetter (const juce::String& text)
{
    if (text.isEmpty())
        return SectionTitleOrder::noLetter;
    const auto first = (juce::juce_wchar) *text.toUTF16().getAddress();
    const auto upper = juce::CharacterFunctions::toUpperCase (first);
    const auto folded = juce::CharacterFunctions::toLowerCase (upper);
    // An accented letter or half of a surrogate pair falls outside the range and gives "#".
    if (folded < 'a' || folded > 'z')
        return SectionTitleOrder::noLetter;
    return juce::String::charToString (upper);
}

} // namespace db
