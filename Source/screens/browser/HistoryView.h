#pragma once

#include "DeviceTableView.h"
#include "TablePageView.h"

namespace browser
{

// The history tab: one row per day on which tracks were played, in
// "year-month" sections; a tap opens the day's tracks in a track list. A
// day can be deleted (every play of that day), at once by a swipe, or in
// the page's edit, which runs inside the history file's savepoint: Done
// keeps the deletions, Cancel brings the days back.
//
// Threads: the main thread.
class HistoryView : public TablePageView, private ui::TableView::DataSource, private DeviceTableViewDelegate
{
public:
    using IndexPath = ui::TableView::IndexPath;

    HistoryView();
    ~HistoryView() override;

    void createSubViews() override;
    void load() override;
    void layoutSubviews() override;

    // The day of the row, or null.
    const db::HistoryListEntry* historyAt (IndexPath path) const;
    // Every day can be deleted; none moved.
    bool canEditRowAtIndexPath (IndexPath path) const { return historyAt (path) != nullptr; }
    // The row's delete action ("CommonButtunDelete"): every play of that
    // day leaves the history.
    void deleteRow (IndexPath path);
    // Pushes the day's track list.
    void selectRowAtIndexPath (IndexPath path);

    bool editing() const override { return tableEditing; }
    void startEdit() override;
    void endEdit() override;
    void cancelEdit() override;


    juce::String typeName() const override { return "HistoryView"; }

private:
    int numberOfSections (ui::TableView&) override;
    int numberOfRows (ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView&, IndexPath path) override;
    double heightForHeader (ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeader (ui::TableView&, int section) override;
    void didSelectRow (ui::TableView&, IndexPath path) override;
    void deviceRotaryOnRowAtIndexPath (IndexPath path, int deckNo, bool forward) override;

    bool tableEditing = false;
};

} // namespace browser
