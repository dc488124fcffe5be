#pragma once

#include "TaglistView.h"

namespace browser
{

// One of the application's playlists previewed in the automix playlist
// picker: the playlist's list, read only, without its new-track button.
//
// Threads: the main thread.
class AutomixTaglistView : public TaglistView
{
public:
    void layoutSubviews() override;
    juce::String typeName() const override { return "AutomixTaglistView"; }

private:
    void didSelectRow (ui::TableView& table, IndexPath) override { table.selectRow (std::nullopt); }
    void deviceLoadOnRowAtIndexPath (IndexPath, int) override {}
};

} // namespace browser
