/*
 * Draws one-line row text whose end melts into transparency when it is too long. The mask is only
 * a flag: draw compares the text with the current width on each pass, so a resized label needs no
 * other bookkeeping.
 */
#include "CellLabel.h"

#include "BrowseParams.h"

#include "Source/screens/shell/AppFont.h"

namespace browser
{

CellLabel::CellLabel (double fontSize, juce::Justification alignmentIn) : alignment (alignmentIn)
{
    setFont (shell::AppFont::fontWithFontID (1, BrowseParams::sharedInstance().scaledFontSize (fontSize)));
    setJustification (alignmentIn);
    setNumberOfLines (1);
    userInteractionEnabled = false;
}

void CellLabel::addGradientMask()
{
    fadesOut = true;
    setNeedsDisplay();
}

void CellLabel::draw (juce::Graphics& g)
{
    const auto& text = getText();
    const auto area = getBounds().toFloat();
    const auto fade = fadeRange();
    // At a width of 100 the fade runs from 88 to 100: text 80 wide takes the plain path, text 95
    // wide gets the gradient.
    if (! fadesOut || text.isEmpty() || getFont().getStringWidthFloat (text) <= (float) fade.getStart())
    {
        ui::Label::draw (g);
        return;
    }
    const auto colour = getTextColour();
    g.setFont (getFont());
    g.setGradientFill (juce::ColourGradient (colour, (float) fade.getStart(), 0.0f, colour.withAlpha (0.0f), (float) fade.getEnd(), 0.0f, false));
    g.drawText (text, area, alignment, false);
}

} // namespace browser
