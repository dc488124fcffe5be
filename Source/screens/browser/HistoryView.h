#pragma once

#include "ListPageView.h"

namespace browser
{

// The history tab: one row per day on which tracks were played, in
// "year-month" sections; a tap opens the day's tracks in a track list. A
// day can be deleted (every play of that day), at once by a swipe, or in
// the page's edit, which runs inside the history file's savepoint: Done
// keeps the deletions, Cancel brings the days back.
//
// Threads: the main thread.
class HistoryView : public ListPageView
{
public:
    using IndexPath = ui::TableView::IndexPath;

    void createSubViews() override;
    void load() override;

    // The day of the row, or null.
    const db::HistoryListEntry* historyAt (IndexPath path) const;
    // Every day can be deleted; none moved.
    bool canEditRowAtIndexPath (IndexPath path) const { return historyAt (path) != nullptr; }
    // The row's delete action ("CommonButtunDelete"): every play of that
    // day leaves the history.
    void deleteRow (IndexPath path);
    // Pushes the day's track list.
    void selectRowAtIndexPath (IndexPath path) override;

    bool editing() const override { return tableEditing; }
    void startEdit() override;
    void endEdit() override;
    void cancelEdit() override;

    juce::String typeName() const override { return "HistoryView"; }

private:
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView&, IndexPath path) override;

    bool tableEditing = false;
};

} // namespace browser
