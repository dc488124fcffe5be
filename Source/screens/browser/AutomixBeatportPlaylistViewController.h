#pragma once

#include "AutomixMyMusicViewController.h"

namespace browser
{

// A Beatport playlist previewed in the automix playlist picker: its start
// button names the list with the group text "Beatport".
//
// Threads: the main thread.
class AutomixBeatportPlaylistViewController : public AutomixMyMusicViewController
{
public:
    juce::String groupText() const override { return "Beatport"; }
};

} // namespace browser
