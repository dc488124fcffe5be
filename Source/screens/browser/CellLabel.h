#pragma once

#include "Source/Platform/UI/Label.h"

namespace browser
{

// The label of the browser's rows: the application font (id 1) at a design
// size, shrunk with a usable width below 667 points, one line cut at its end.
//
// Threads: the main thread.
class CellLabel : public ui::Label
{
public:
    CellLabel (double fontSize, juce::Justification alignment);
    juce::String typeName() const override { return "CellLabel"; }
};

} // namespace browser
