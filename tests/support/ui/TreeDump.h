#pragma once

#include "Source/Platform/UI/View.h"

namespace testkit
{

// One line per view, indented by depth: type, identifier, tag, frame and
// what the view describes of itself (a title, a value), plus "hidden",
// "alpha" and "no-touch" when they apply. Stable text for assertions.
juce::String dumpViewTree (const ui::View& root);

} // namespace testkit
