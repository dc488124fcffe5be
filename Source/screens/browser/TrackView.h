#pragma once

#include "BaseTableViewCell.h"
#include "PageBaseView.h"
#include "TableView.h"

namespace browser
{

// The track list: the tracks of its tab and library mode (the music
// folder's tracks in My Music, the demo tracks and imported files in
// Files), grouped by the tab's sort, one row per track; a tap on a row asks
// the browser root to load that track ("BrowseNotificationLoadTrack").
//
// Threads: the main thread.
class TrackView : public PageBaseView, private ui::TableView::DataSource
{
public:
    TrackView() = default;

    std::shared_ptr<TableView> tableView;
    // The search text (the header bar's, which comes later): empty.
    juce::String searchString;

    void createSubViews() override;
    void load() override;
    void loadedTrackChanged() override;
    void reloadVisibleRows() override;
    void reloadAudioID (const AudioID& track) override;
    std::vector<db::BrowserItem> getListItem() override;
    int currentTabType() const { return tabType; }
    void reloadTable();
    // Posts the load request of the row's track for deck 1, 2 or -1.
    void selectRowAtIndexPath (ui::TableView::IndexPath path, int deckNo);

    void layoutSubviews() override;
    juce::String typeName() const override { return "TrackView"; }

private:
    int numberOfSections (ui::TableView&) override;
    int numberOfRows (ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView&, ui::TableView::IndexPath path) override;
    double heightForHeader (ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeader (ui::TableView&, int section) override;
    void didSelectRow (ui::TableView&, ui::TableView::IndexPath path) override;

    void fill (const std::vector<db::BrowserItem>& items);
};

} // namespace browser
