#pragma once

#include <juce_core/juce_core.h>

// The settings items by title, and the settings menu's categories by key:
// each a dictionary of what its page shows, fixed in code and made once per
// process (the localised texts are looked up then).
//
// An item's keys: "ValueType" ("number" or "string", the kind stored under
// the title); "DefaultValue" (a boolean, integer or double number, a link
// row's URL text, or the empty text); "ValueList" (the choices: a switch
// row's {"0": "OFF", "1": "ON"}, a list row's {"0": text, "1": text, ...}
// with the stored integer as key, a slider row's {"minimum", "interval",
// "maximum"} doubles, the hint list row's topic keys, or empty);
// "UIComponentType" (the control's class name: "UISwitch", "UITableView",
// "MasterVolumeView", "HeadphoneVolumeView", "MixingView", "UIView",
// "UIAlertController", "UIApplication", "WebLinkListView");
// "HeaderHeight", "RowHeight", "FooterHeight" (points); "HeaderTitle",
// "FooterTitle", "CellTitle" (texts); "CellTextColor" (ARGB hex text,
// juce::Colour::toString); "CellImage" (an array of at most one image name);
// "CellStyle" (0 plain, 1 the current value at the right edge).
// A category's one key: "CellTitle".
//
// Threads: any thread except the audio thread (the items are made once, then
// only read).
struct PreferenceItems
{
    // The item or category of that title; a void value for an unknown one.
    static juce::var item (const juce::String& title);

    // The 43 item titles, in the order the table makes them.
    static const juce::StringArray& titles();
    // The seven category keys, in the order the table makes them.
    static const juce::StringArray& categoryKeys();

    // One of the 43 items (not a category).
    static bool isItem (const juce::String& title);
    // A switch row (stores a boolean) or a list row (stores the integer of
    // its choice): the items whose value the user sets and the model keeps.
    static bool isSwitch (const juce::String& title);
    static bool isList (const juce::String& title);
};
