/*
 * Fills in the colours, font and alignment of the tab captions. Each media type has its own set-up
 * method, but they all lead to setUpTabDefault, so a change there reaches every type.
 */
#include "TabConfig.h"

#include "BrowseParams.h"

#include "Source/screens/shell/AppFont.h"

namespace browser
{

TabConfig::TabConfig (int mediaType) { setUpWithMediaType (mediaType); }

void TabConfig::setUpWithMediaType (int mediaType)
{
    switch (mediaType)
    {
        case 0: setUpMusicTabConfig(); break;
        case 1: setUpBeatportTabConfig(); break;
        case 2: setUpSoundCloudTabConfig(); break;
        case 3: setUpMyFileTabConfig(); break;
        default: setUpTabDefault(); break;
    }
}

void TabConfig::setUpTabDefault()
{
    tabBackgroundColor = juce::Colour (28, 28, 32);
    contentMode = 1;
    normalTextColor = juce::Colour (94, 94, 94);
    selectedTextColor = juce::Colour (103, 92, 255);
    // The scale is applied once, here; a later change of scale needs another set-up call.
    textFont = shell::AppFont::fontWithFontID (1, BrowseParams::sharedInstance().scaledFontSize (11.0));
    textBackgroundColor = juce::Colour (28, 28, 32);
    textAlignment = 1;
}

} // namespace browser
