#pragma once

#include "AlbumView.h"

namespace browser
{

// The automix album picker's list: the albums, whose tap previews the
// album's tracks with the start button (AutomixTrackViewController).
//
// Threads: the main thread.
class AutomixAlbumView : public AlbumView
{
public:
    void selectRowAtIndexPath (ui::TableView::IndexPath path) override;
    juce::String typeName() const override { return "AutomixAlbumView"; }
};

} // namespace browser
