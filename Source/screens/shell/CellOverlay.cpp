/*
 * Gives the cell marks their shared colour, hidden start and touch behaviour.
 */
#include "CellOverlay.h"

namespace shell
{

CellOverlay::CellOverlay (ui::Rect frame, juce::Colour colour) : ui::View (frame)
{
    setBackgroundColour (colour);
    setHidden (true);
    userInteractionEnabled = false;
}

} // namespace shell
