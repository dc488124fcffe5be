#pragma once

#include "AutomixTrackView.h"

namespace browser
{

// The tracks of a music-folder (or streaming) playlist previewed in the
// automix playlist picker, read only; a music-folder playlist's tracks in
// its own order.
//
// Threads: the main thread.
class AutomixMyMusicView : public AutomixTrackView
{
public:
    void load() override;
    juce::String typeName() const override { return "AutomixMyMusicView"; }
};

} // namespace browser
