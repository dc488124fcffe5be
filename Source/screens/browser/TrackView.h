#pragma once

#include "DeviceTableView.h"
#include "HeaderView.h"
#include "LibraryFileRemoval.h"
#include "PageBaseView.h"
#include "SectionIndexView.h"
#include "TableView.h"
#include "TrackCell.h"

namespace browser
{

// The track list: the tracks of its tab and library mode (the music
// folder's tracks in My Music, the demo tracks and imported files in
// Files), grouped by the tab's sort and narrowed by the header bar's search
// text, one row per track; a tap on a row asks the browser root to load
// that track ("BrowseNotificationLoadTrack"). The section index at the
// list's right edge follows the tab's sort (letters, minutes, BPM). On the tracks tab a row of an
// imported file can be deleted (its file in "Files" and its library row): a
// swipe deletes at once; in the files list's edit (inside the main table's
// savepoint) the files wait for Done, and Cancel brings the rows back and
// keeps the files.
//
// Threads: the main thread.
class TrackView : public PageBaseView, private ui::TableView::DataSource, private HeaderViewDataSource, private HeaderViewDelegate,
                  private DeviceTableViewDelegate
{
public:
    TrackView();
    ~TrackView() override;

    std::shared_ptr<HeaderView> headerView;
    std::shared_ptr<DeviceTableView> tableView;
    // The section index at the list's right edge (entries for the tab's
    // sort; none for a list without real sections).
    std::shared_ptr<SectionIndexView> sectionIndex;
    // The header bar's search text (empty before the bar is made).
    juce::String searchString() const { return headerView != nullptr ? headerView->searchString() : juce::String(); }

    void createSubViews() override;
    void load() override;
    void loadedTrackChanged() override;
    void reloadVisibleRows() override;
    void reloadAudioID (const AudioID& track) override;
    std::vector<db::BrowserItem> getListItem() override;
    void reloadTable();
    // Stops the list where it is (pulled past its top: at its top) before
    // the help overlay shows.
    void onShowPopHint() override;
    // Posts the load request of the row's track for deck 1, 2 or -1.
    void selectRowAtIndexPath (ui::TableView::IndexPath path, int deckNo);
    // The tutorial's button: the first row of the first section to deck 1
    // or deck 2.
    void firstTrackSelect() { selectRowAtIndexPath ({ 0, 0 }, 1); }
    void secondTrackSelect() { selectRowAtIndexPath ({ 0, 0 }, 2); }

    // Rows of library records on the tracks tab can be edited; all but demo
    // tracks can be deleted.
    bool canEditRowAtIndexPath (ui::TableView::IndexPath path) const;
    bool canDeleteRowAtIndexPath (ui::TableView::IndexPath path) const;
    // A swipe's or the edit's delete of the row.
    void commitDeleteRow (ui::TableView::IndexPath path);
    bool editing() const override { return tableEditing; }
    void startEdit() override;
    void endEdit() override;
    void cancelEdit() override;
    // Files whose deletion waits for Done.
    const juce::StringArray& removeFilePath() const noexcept { return removal.pendingLocations(); }

    // The controller's events go to the table; its load is the row's load
    // request for that deck, a back press on a deeper list goes up a level.
    void deviceMidiRotaryValue (int value, int deckNo) override;
    void deviceMidiRotaryOn (bool on, int deckNo, bool forward) override;
    void deviceMidiLoadOn (bool on, int deckNo) override;

    void layoutSubviews() override;
    juce::String typeName() const override { return "TrackView"; }

private:
    std::optional<int> currentTabType() override { return tabType.load(); }
    void searchTextChanged (const juce::String& text) override;
    void didSortChange() override { load(); }
    void deviceRotaryOnRowAtIndexPath (ui::TableView::IndexPath path, int deckNo, bool forward) override;
    void deviceLoadOnRowAtIndexPath (ui::TableView::IndexPath path, int deckNo) override { selectRowAtIndexPath (path, deckNo); }
    int numberOfSections (ui::TableView&) override;
    int numberOfRows (ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView&, ui::TableView::IndexPath path) override;
    double heightForHeader (ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeader (ui::TableView&, int section) override;
    void didSelectRow (ui::TableView&, ui::TableView::IndexPath path) override;

    void fill (const std::vector<db::BrowserItem>& items);
    const db::TrackInfoContainer* deletableRecord (ui::TableView::IndexPath path) const;

    LibraryFileRemoval removal;
    bool tableEditing = false;
};

} // namespace browser
