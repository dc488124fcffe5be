#pragma once

#include "AutomixMyMusicViewController.h"

namespace browser
{

// A SoundCloud playlist previewed in the automix playlist picker: its start
// button names the list with the group text "SoundCloud".
//
// Threads: the main thread.
class AutomixSoundCloudPlaylistViewController : public AutomixMyMusicViewController
{
public:
    juce::String groupText() const override { return "SoundCloud"; }
};

} // namespace browser
