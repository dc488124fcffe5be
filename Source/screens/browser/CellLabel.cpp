#include "CellLabel.h"

#include "BrowseParams.h"

#include "Source/screens/shell/AppFont.h"

namespace browser
{

CellLabel::CellLabel (double fontSize, juce::Justification alignment)
{
    setFont (shell::AppFont::fontWithFontID (1, BrowseParams::sharedInstance().scaledFontSize (fontSize)));
    setJustification (alignment);
    setNumberOfLines (1);
    userInteractionEnabled = false;
}

} // namespace browser
