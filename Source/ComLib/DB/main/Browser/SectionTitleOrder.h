#pragma once

#include <juce_core/juce_core.h>

namespace db
{

// The orders of the browser's section titles, each a strict "a before b"
// for an ascending sort (a descending list sorts ascending and reverses the
// whole result, so "#" and "-" come first there).
//
// Threads: any thread.
struct SectionTitleOrder
{
    // The sections of texts without an index letter, and without a value.
    static constexpr const char* noLetter = "#";
    static constexpr const char* noValue = "-";

    // Letters and albums: "#" after every other title; otherwise the plain
    // (case-sensitive, code point) order.
    static bool letterBefore (const juce::String& a, const juce::String& b);
    // "mm:ss" texts by minutes, then seconds.
    static bool durationBefore (const juce::String& a, const juce::String& b);
    // "-" after every other title; otherwise the leading decimal numbers
    // (single precision, 0 when none).
    static bool numberBefore (const juce::String& a, const juce::String& b);
    // Positions in the key-name list (db::sortedKeyNames); "-" and texts not
    // in the list after every name.
    static bool keyBefore (const juce::String& a, const juce::String& b);
    // "year-month" texts, oldest first; texts that are not two numbers
    // joined by "-" after the others.
    static bool historyBefore (const juce::String& a, const juce::String& b);

    // The index letter of a text: its first character (one UTF-16 unit)
    // upper-cased when it is a letter "A" to "Z" once case is ignored;
    // otherwise (empty text, digits, punctuation, letters of other scripts
    // or with accents) "#".
    static juce::String indexLetter (const juce::String& text);
};

} // namespace db
