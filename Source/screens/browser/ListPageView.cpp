/*
 * Supplies the shared behaviour of pages that consist of one table. A subclass sets the table type
 * and calls createTable(), after which the view answers the table's data source and delegate
 * calls, mostly by asking the table itself, and routes taps and forward rotary presses to
 * selectRowAtIndexPath(). Work that starts on other threads comes back through onMainQueue(), and
 * openTracks() prepares and pushes a track page for a chosen row.
 */
#include "ListPageView.h"

#include "ListCell.h"
#include "PageBaseViewController.h"
#include "PageNavigation.h"
#include "SectionIndexView.h"
#include "TrackView.h"

#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"

namespace browser
{

ListPageView::~ListPageView()
{
    // The table is shared and points back to this view without owning it, so both links are cut in
    // case another holder keeps the table alive longer.
    if (tableView != nullptr)
    {
        tableView->tableDelegate = nullptr;
        tableView->dataSource = nullptr;
    }
}

// Hands out the pointer itself by reference, so a caller can set or clear the facade through it.
// While it is null, streaming() and existingStreaming() fall back to the process's manager.
streaming::YvqStreamingManager*& ListPageView::streamingFacade()
{
    static streaming::YvqStreamingManager* facade = nullptr;
    return facade;
}

streaming::YvqStreamingManager& ListPageView::streaming()
{
    auto* facade = streamingFacade();
    return facade != nullptr ? *facade : streaming::YvqStreamingManager::sharedManager();
}

streaming::YvqStreamingManager* ListPageView::existingStreaming()
{
    auto* facade = streamingFacade();
    return facade != nullptr ? facade : streaming::YvqStreamingManager::existingManager();
}

void ListPageView::onMainQueue (std::function<void (ListPageView&)> work)
{
    // Only a weak reference is queued, so pending work does not prolong the view's life. The view
    // must already be owned by a shared_ptr: called from a constructor, the reference would be
    // empty and the work silently dropped.
    platform::MainQueue::dispatchAsync ([weak = weak_from_this(), work = std::move (work)] {
        if (auto view = std::static_pointer_cast<ListPageView> (weak.lock()))
            work (*view);
    });
}

void ListPageView::createTable (const juce::String& identifier)
{
    if (tableView != nullptr)
        return;
    // The table takes its type here, once, so tableType must be set before createTable().
    tableView = std::make_shared<DeviceTableView> (tableType);
    tableView->identifier = identifier;
    tableView->dataSource = this;
    tableView->tableDelegate = this;
    addSubview (tableView);
    // The index gets functions rather than values, so it sees the tab type and table type as they
    // are when it asks.
    if (showsSectionIndex())
        sectionIndex = SectionIndexView::addTo (*this, *tableView, [this] { return tabType.load(); }, [this] { return tableType; });
}

void ListPageView::reloadTable()
{
    // Needs createTable() to have run; unlike the layout and device methods, this one does not
    // check for a missing table.
    tableView->reloadData();
    if (sectionIndex != nullptr)
        sectionIndex->setNeedsDisplay();
}

void ListPageView::layoutSectionIndex()
{
    if (sectionIndex != nullptr)
        sectionIndex->layoutOverTable();
}

void ListPageView::addIndicator()
{
    if (indicator != nullptr)
        return;
    indicator = std::make_shared<ui::ActivityIndicator>();
    addSubview (indicator);
}

void ListPageView::streamingError (const platform::Notification&)
{
    // The indicator is looked up when the work runs, so one that was added after the error arrived
    // is stopped as well.
    onMainQueue ([] (ListPageView& view) {
        if (view.indicator != nullptr)
            view.indicator->stopAnimating();
    });
}

void ListPageView::layoutSubviews()
{
    if (tableView != nullptr)
        tableView->setFrame (getBounds());
    // Follows the table's new frame, because the index is placed over the table.
    layoutSectionIndex();
    if (indicator != nullptr)
        indicator->setFrame ({ (width() - ui::ActivityIndicator::kSide) / 2.0, (height() - ui::ActivityIndicator::kSide) / 2.0, ui::ActivityIndicator::kSide,
                               ui::ActivityIndicator::kSide });
}

bool ListPageView::pushPage (const std::shared_ptr<PageBaseViewController>& page) { return pushPageFromView (*this, page); }

bool ListPageView::openTracks (const std::shared_ptr<PageBaseViewController>& page, TrackView& tracks, const ListCell& row, int pageTabType,
                               int pageTabMode, int pageTableType)
{
    // The coordinates and id must be in place before createSubViews() and load(), which build and
    // fill the list from them. A row without an id passes 0.
    tracks.tabType = pageTabType;
    tracks.tabMode = pageTabMode;
    tracks.tableType = pageTableType;
    tracks.persistentID = (std::uint64_t) row.persistentID.value_or (0);
    page->title = row.listName->getText();
    tracks.createSubViews();
    tracks.load();
    return pushPage (page);
}

std::vector<db::BrowserItem> ListPageView::getListItem()
{
    return tableView != nullptr ? tableView->getEnumerator().getAllItems() : std::vector<db::BrowserItem>();
}

void ListPageView::reloadVisibleRows()
{
    if (tableView != nullptr)
        tableView->reloadVisibleRowsAtIndexPaths();
}

void ListPageView::onShowPopHint()
{
    // Setting the offset to its own value halts the list: 120 stays 120, while a list pulled to
    // -30 goes to 0.
    if (tableView != nullptr)
        tableView->setContentOffset (std::max (0.0, tableView->contentOffset()));
}

void ListPageView::markSelection (ui::TableViewCell& cell, ui::TableView::IndexPath path) const
{
    // Dereferences the table unchecked, so call it only once the table exists.
    if (const auto selected = tableView->indexPathForSelectedRow())
        cell.setSelected (*selected == path);
}

int ListPageView::numberOfSections (ui::TableView&) { return tableView->numOfSections(); }
int ListPageView::numberOfRows (ui::TableView&, int section) { return tableView->numOfRowsInSection (section); }
double ListPageView::heightForHeader (ui::TableView&, int) { return tableView->heightOfSection(); }

std::shared_ptr<ui::View> ListPageView::viewForHeader (ui::TableView&, int section)
{
    return tableView->createViewForSection (section, tableType);
}

void ListPageView::didSelectRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    // Deselects before opening, so the row is no longer marked when the user comes back from the
    // page it pushes.
    table.selectRow (std::nullopt);
    selectRowAtIndexPath (path);
}

void ListPageView::deviceRotaryOnRowAtIndexPath (ui::TableView::IndexPath path, int, bool forward)
{
    if (forward)
        selectRowAtIndexPath (path);
}

void ListPageView::deviceMidiRotaryValue (int value, int deckNo)
{
    // Device events can reach a page whose table has not been made yet; they are then ignored.
    if (tableView != nullptr)
        tableView->deviceMidiRotaryValue (value, deckNo);
}

void ListPageView::deviceMidiRotaryOn (bool on, int deckNo, bool forward)
{
    if (tableView != nullptr)
        tableView->deviceMidiRotaryOn (on, deckNo, forward);
}

void ListPageView::deviceMidiLoadOn (bool on, int deckNo)
{
    if (tableView != nullptr)
        tableView->deviceMidiLoadOn (on, deckNo);
}

} // namespace browser
