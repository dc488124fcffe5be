#pragma once

#include <juce_core/juce_core.h>

// The settings pages' items by title: each a dictionary of what its page
// shows. Keys a page body reads: "ValueList", a dictionary from row number
// ("0", "1", ...) to the row's topic key; "CellTextColor", the row titles'
// colour as ARGB hex text (juce::Colour::toString). Only items whose page
// bodies exist are listed.
//
// Threads: any thread except the audio thread (the items are made once, then
// only read).
struct PreferenceItems
{
    // The item of that title; a void value for an unknown title.
    static juce::var item (const juce::String& title);
};
