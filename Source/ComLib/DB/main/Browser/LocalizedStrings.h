#pragma once

#include <juce_core/juce_core.h>

namespace db
{

// The browser's texts by message key, read from the application's string
// table (platform::LocalizedString): "Browse_UnknownAlbum", the label of tracks without an
// album, and "BrowseHistoryJanuary" to "BrowseHistoryDecember", the month
// names of the history list.
//
// Threads: any thread; the table is constant.
struct LocalizedStrings
{
    // The text of the key; the key itself when the table has none.
    static juce::String text (const juce::String& key);

    // The month name of 1..12 (the text's leading integer); the empty text
    // for any other value.
    static juce::String toLocalizedMonth (const juce::String& month);
    static juce::String toLocalizedMonth (juce::int64 month);
};

} // namespace db
