#pragma once

#include <juce_graphics/juce_graphics.h>

namespace browser
{

// The look of the tab bar's captions for one media type (0 My Music,
// 1 Beatport, 2 SoundCloud, 3 Files; every type looks the same).
//
// Threads: the main thread.
class TabConfig
{
public:
    explicit TabConfig (int mediaType = 0);

    void setUpWithMediaType (int mediaType);
    void setUpMusicTabConfig() { setUpTabDefault(); }
    void setUpBeatportTabConfig() { setUpTabDefault(); }
    void setUpSoundCloudTabConfig() { setUpTabDefault(); }
    void setUpMyFileTabConfig() { setUpTabDefault(); }
    void setUpTabDefault();

    juce::Colour tabBackgroundColor, normalTextColor, selectedTextColor, textBackgroundColor;
    // Platform content mode 1: fit, keeping the aspect ratio.
    int contentMode = 1;
    juce::Font textFont;
    // Platform text alignment 1: centred.
    int textAlignment = 1;
};

} // namespace browser
