/*
 * Gives the share menu's buttons their fixed colours, border and font, the font being sized once,
 * at construction.
 */
#include "ShareButton.h"

#include "Source/Platform/UI/Screen.h"
#include "Source/screens/shell/AppFont.h"

#include <algorithm>

namespace share
{

double shareUsableWidth()
{
    return ui::Screen::mainScreenBounds().getWidth();
}

double shareFontSize (double designSize)
{
    // Sizes shrink but never grow: 16 becomes 8 at a width of 333.5 and stays 16 at 1334.
    return std::min (designSize, designSize * shareUsableWidth() / 667.0);
}

ShareButton::ShareButton()
{
    borderColour = juce::Colour (46, 46, 50);
    borderWidth = 1.0;
    cornerRadius = 4.0;
    setTitleColour (juce::Colour (230, 230, 230), normal);
    setTitleColour (juce::Colour (128, 128, 128), highlighted);
    setFont (shell::AppFont::fontWithFontID (1, shareFontSize (16.0)));
    setBackgroundColour (juce::Colour (5, 5, 5));
}

} // namespace share
