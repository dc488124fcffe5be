#pragma once

#include <juce_core/juce_core.h>

namespace shell
{

// The pop-up hints' texts by hint id: "PopHint_<id>" and
// "PopHint_title_<id>", except the count-down and point-sync hints, whose
// two variants share a stem ("1123_1", "1123_2", "611_1", "611_2").
//
// Threads: any thread.
struct Localize
{
    static juce::String localizedPopHintString (long hintId);
    static juce::String localizedPopHintTitleString (long hintId);
};

} // namespace shell
