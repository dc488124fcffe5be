#pragma once

#include "TrackView.h"

namespace browser
{

// The tracks of a list previewed in the automix pickers: the track list,
// read only (a tap or the controller's load chooses nothing).
//
// Threads: the main thread.
class AutomixTrackView : public TrackView
{
public:
    juce::String typeName() const override { return "AutomixTrackView"; }

private:
    void didSelectRow (ui::TableView& table, ui::TableView::IndexPath) override { table.selectRow (std::nullopt); }
    void deviceLoadOnRowAtIndexPath (ui::TableView::IndexPath, int) override {}
};

} // namespace browser
