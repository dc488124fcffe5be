/*
 * Shows the days of the play history, opens a day's tracks and deletes days. Rows are read from
 * the library into the table's enumerator by load(), and every other method finds its day there
 * through historyAt(). A deletion changes only the library; the row goes when the resulting change
 * notification makes the page load again. An edit is a savepoint on the history table, closed by
 * either endEdit() or cancelEdit().
 */
#include "HistoryView.h"

#include "ListCell.h"
#include "SwipeToDelete.h"
#include "TrackViewController.h"

#include "Source/ComLib/DB/main/Browser/ContentsLoader.h"
#include "Source/ComLib/DB/main/LBDBManager.h"

namespace browser
{
namespace
{
const juce::String kHistoryCellIdentifier ("ListCell");
constexpr int kHistoryTrackTable = 1;
} // namespace

void HistoryView::createSubViews() { createTable ("BrowseHistoryTable"); }

void HistoryView::load()
{
    if (tableView == nullptr)
        return;
    db::ContentsLoader contents (db::LBDBManager::sharedManager());
    std::vector<db::BrowserItem> items;
    for (auto& day : contents.history())
        items.push_back (db::makeBrowserItem (std::move (day)));
    tableView->getEnumerator().enumerateHistory (items);
    tableView->reloadData();
}

// The pointer leads into the enumerator's item, so it must not be kept across a load().
const db::HistoryListEntry* HistoryView::historyAt (IndexPath path) const
{
    const auto* item = tableView != nullptr ? tableView->getEnumerator().findObject (path.section, path.row) : nullptr;
    return item != nullptr ? db::browserRecord<db::HistoryListEntry> (*item) : nullptr;
}

// The numbers pair with the column names by position: a day 2024-3-9 passes 2024, 3 and 9 for
// year, month and day.
void HistoryView::deleteRow (IndexPath path)
{
    const auto* day = historyAt (path);
    if (day == nullptr)
        return;
    // The library announces the change; the page reloads then.
    db::LBDBManager::sharedManager().removeNumberConditions (db::kTableHistory, { (juce::int64) day->year, (juce::int64) day->month, (juce::int64) day->day },
                                                             { "year", "month", "day" });
}

void HistoryView::selectRowAtIndexPath (IndexPath path)
{
    const auto* day = historyAt (path);
    // The row needs a live cell as well as a record, otherwise the tap is ignored.
    if (day == nullptr || tableView->cellForRow (path) == nullptr)
        return;
    auto page = std::make_shared<TrackViewController>();
    // The day's details are set on the content before its views are created and loaded, so that
    // the first load already has them.
    auto& content = *page->contentsView();
    content.tabType = tabType.load();
    content.tableType = kHistoryTrackTable;
    content.persistentID = (std::uint64_t) day->nameID;
    juce::NamedValueSet info;
    info.set ("name", day->name);
    info.set ("year", (juce::int64) day->year);
    info.set ("month", (juce::int64) day->month);
    info.set ("day", (juce::int64) day->day);
    info.set ("nameID", (juce::int64) day->nameID);
    content.historyInfo = info;
    page->title = day->name;
    content.createSubViews();
    content.load();
    pushPage (page);
}

//==============================================================================
void HistoryView::startEdit()
{
    // The savepoint opens before the rows show their editing state, so deletions made in the edit
    // fall inside it. Each start needs exactly one endEdit() or cancelEdit().
    db::LBDBManager::sharedManager().startSavepoint (db::kTableHistory);
    tableEditing = true;
    reloadVisibleRows();
}

void HistoryView::endEdit()
{
    // Rows deleted during the edit have already left the list, so a redraw is enough here.
    db::LBDBManager::sharedManager().releaseSavepoint (db::kTableHistory);
    tableEditing = false;
    reloadVisibleRows();
}

void HistoryView::cancelEdit()
{
    db::LBDBManager::sharedManager().rollbackSavepoint (db::kTableHistory);
    tableEditing = false;
    // The rollback brings days back that the enumerator no longer holds, so the list is read
    // again.
    load();
    reloadVisibleRows();
}

//==============================================================================
std::shared_ptr<ui::TableViewCell> HistoryView::cellForRow (ui::TableView& table, IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<ListCell> (table.dequeueReusableCell (kHistoryCellIdentifier));
    if (cell == nullptr)
    {
        // The table's cells live no longer than the table this view owns.
        cell = std::make_shared<ListCell> (kHistoryCellIdentifier);
        // Added once, when the cell is made; adding it on each reuse would attach it repeatedly.
        // The row is passed in at the time of the swipe, so a reused cell deletes the day it shows
        // then.
        addSwipeToDelete (*cell, [this] (IndexPath row) { deleteRow (row); });
    }
    cell->clear();
    if (const auto* day = historyAt (path))
        cell->setHistoryRowAtIndexPath (path, editing(), *day, tableType);
    markSelection (*cell, path);
    return cell;
}

} // namespace browser
