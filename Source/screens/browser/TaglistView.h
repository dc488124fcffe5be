#pragma once

#include "BaseTableViewCell.h"
#include "DeviceTableView.h"
#include "HeaderView.h"
#include "PageBaseView.h"

#include "Source/Platform/UI/Button.h"

#include <optional>

namespace browser
{

// What the tag list's page hears from its list.
struct TaglistViewDelegate
{
    virtual ~TaglistViewDelegate() = default;
    // The add-tracks row or the empty-list button: fill this list.
    virtual void onAddTrack (std::int64_t taglistID) = 0;
};

// One tag list (a playlist of the library) in the browser: the search and
// sort bar over the list's tracks, sectioned by the tab's sort. A tap or
// the controller's load loads a row to a deck; the browse knob walks the
// rows. While editing (inside the database's playlist edit, committed by
// endEdit and rolled back by cancelEdit) the list is in its own order, its
// rows can be deleted and moved, and an add-tracks row replaces the bar.
// An empty list shows a panel with the same add action. In add-to-this-list
// mode the page only confirms adding one given track to the list.
//
// Threads: the main thread.
class TaglistView : public PageBaseView, private ui::TableView::DataSource, private HeaderViewDataSource, private HeaderViewDelegate,
                    private DeviceTableViewDelegate
{
public:
    using IndexPath = ui::TableView::IndexPath;

    TaglistView();
    ~TaglistView() override;

    std::shared_ptr<HeaderView> headerView;
    std::shared_ptr<DeviceTableView> tableView;
    std::shared_ptr<ui::Button> addTrackButton, addToThisTagListButton, newTrackButton;
    std::shared_ptr<ui::View> separator1, separator2, noTrackView;
    std::shared_ptr<ui::Label> noTrackLabel;
    bool addTrackMode = false;
    AudioID addAudioID { 1, 0, 1 };
    juce::String addFilePath;
    TaglistViewDelegate* delegate = nullptr;
    std::optional<db::TaglistInfoContainer> taglistInfo;

    void setTaglistInfo (db::TaglistInfoContainer info) { taglistInfo = std::move (info); }
    void setAddTrackMode (bool mode, const AudioID& track, const juce::String& filePath);

    void createSubViews() override;
    void layoutSubviews() override;
    void layoutTableView();
    void layoutNonTrackView();
    void hideNewTrackButton();

    void load() override;
    void reloadTable();
    void loadedTrackChanged() override;
    void reloadVisibleRows() override;
    // Reloads the visible rows of the track with this unique id (any audio
    // type), keeping the selection.
    void reloadAudioID (const AudioID& track) override;
    std::vector<db::BrowserItem> getListItem() override;
    AudioID trackAudioIDRowAtIndexPath (IndexPath path) const;
    // The row's file: a library record's file of the same name in "Files",
    // a music-library item's address; empty for anything else.
    juce::String trackURLRowAtIndexPath (IndexPath path) const;
    // 2 when the tab is sorted by artist, else 0.
    int mediaGrouping (int tabType) const;

    // Posts the load request of the row's track for deck 1, 2 or -1.
    void selectRowAtIndexPath (IndexPath path, int deckNo);

    void deviceMidiRotaryValue (int value, int deckNo) override;
    void deviceMidiRotaryOn (bool on, int deckNo, bool forward) override;
    void deviceMidiLoadOn (bool on, int deckNo) override;

    bool editing() const override { return tableEditing; }
    void startEdit() override;
    void endEdit() override;
    void cancelEdit() override;
    // The row moved from `from` to `to` (rows of the list's own order);
    // nothing unless editing in that order.
    void moveRow (IndexPath from, IndexPath to);
    // The row's track leaves the list (the page reloads on the database's
    // news).
    void commitDeleteRow (IndexPath path);
    void resetSortIfNeed();
    void endEditIfNeed();

    void onAddTrackButtonPressed();
    void onAddToTagListButtonPressed();

    juce::String typeName() const override { return "TaglistView"; }

private:
    std::optional<int> currentTabType() override { return tabType.load(); }
    void searchTextChanged (const juce::String& text) override;
    void didSortChange() override;
    void deviceRotaryOnRowAtIndexPath (IndexPath path, int deckNo, bool forward) override;
    void deviceLoadOnRowAtIndexPath (IndexPath path, int deckNo) override { selectRowAtIndexPath (path, deckNo); }
    int numberOfSections (ui::TableView&) override;
    int numberOfRows (ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView&, IndexPath path) override;
    double heightForRow (ui::TableView&, IndexPath) override;
    double heightForHeader (ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeader (ui::TableView&, int section) override;
    void didSelectRow (ui::TableView&, IndexPath path) override;

    void fill (const std::vector<db::BrowserItem>& items);
    void leaveEditing();
    void setPageTitle (const juce::String& text);
    std::int64_t listID() const { return taglistInfo.has_value() ? taglistInfo->taglistID : 0; }
    bool tableEditing = false;
};

} // namespace browser
