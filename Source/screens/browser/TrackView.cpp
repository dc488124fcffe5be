/*
 * Builds a track list from the library and answers the table's questions about its rows. Each
 * load() picks one source of records, wraps them as browser items and passes them through fill(),
 * which sorts them into sections in the table's enumerator; the row, selection and delete methods
 * then look items up there by section and row. A chosen row leaves as a LoadTrackRequest, from a
 * tap or from a controller. Deletions go through the removal object, and tableEditing must change
 * together with its edit state because the cells and commitDeleteRow() read it.
 */
#include "TrackView.h"

#include "BrowseParams.h"
#include "EditStateManager.h"
#include "LoadTrackRequest.h"
#include "PageBaseViewController.h"
#include "RowButtonTap.h"
#include "SwipeToDelete.h"

#include "Source/Platform/UI/NavigationController.h"

#include "Source/ComLib/DB/main/Browser/ContentsLoader.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/NotificationCenter.h"

namespace browser
{

namespace
{
constexpr int kMusicLibraryMode = 0, kFilesMode = 3;
constexpr int kTrackEditTracksTab = 0, kTrackEditPlaylistsTab = 6, kTrackEditDemoAudioType = 8;
const juce::String kTrackCellIdentifier ("TrackCell");

} // namespace

TrackView::TrackView() : removal (platform::appDirFiles) {}

TrackView::~TrackView()
{
    // Both views are shared pointers that others may still hold, so their raw pointers back to
    // this object are cleared. They are null if createSubViews() never ran.
    if (headerView != nullptr)
    {
        headerView->dataSource = nullptr;
        headerView->delegate = nullptr;
    }
    if (tableView != nullptr)
        tableView->tableDelegate = nullptr;
}

void TrackView::createSubViews()
{
    // The table stands for the whole set of subviews: once it exists, a second call adds nothing
    // and the current rows stay.
    if (tableView != nullptr)
        return;
    headerView = std::make_shared<HeaderView>();
    headerView->dataSource = this;
    headerView->delegate = this;
    addSubview (headerView);
    tableView = std::make_shared<DeviceTableView> (tableType);
    tableView->tableDelegate = this;
    tableView->identifier = "BrowseTrackTable";
    tableView->dataSource = this;
    addSubview (tableView);
    // The index gets functions rather than values, so it sees the tab and table type as they are
    // when it asks, not as they were at creation.
    sectionIndex = SectionIndexView::addTo (*this, *tableView, [this] { return tabType.load(); }, [this] { return tableType; });
}

void TrackView::layoutSubviews()
{
    if (headerView != nullptr)
        headerView->setFrame ({ 0.0, 0.0, width(), HeaderView::kHeight });
    // The table takes what the header bar leaves; a view shorter than the bar gets a table of
    // height 0, not a negative one.
    if (tableView != nullptr)
        tableView->setFrame ({ 0.0, HeaderView::kHeight, width(), std::max (0.0, height() - HeaderView::kHeight) });
    if (sectionIndex != nullptr)
        sectionIndex->layoutOverTable();
}

void TrackView::searchTextChanged (const juce::String& text)
{
    if (auto* page = dynamic_cast<PageBaseViewController*> (parentViewController()))
    {
        if (text.isNotEmpty())
            page->title = text;
        else if (tabType == 0)
            page->title = "TRACKS";
        // The title label belongs to the navigation controller, so it is written only while this
        // page is on top; otherwise just page->title keeps the new text.
        if (page->navigation != nullptr && page->navigation->topViewController() == page)
            page->navigation->titleLabel->setText (page->title);
    }
    // load() takes its filter from searchString(), that is from the header bar; the text argument
    // serves only the title and the log line.
    load();
    // With --verbose: which search the list now shows, so that what types
    // into the field can wait for its last letter to be handled.
    vqxfrm::LogSink::write (("browser: the search \"" + text + "\" lists " + juce::String ((int) getListItem().size()) + " tracks")
                                .toStdString());
}

void TrackView::fill (const std::vector<db::BrowserItem>& items)
{
    tableView->getEnumerator().enumerateTrackItem (items, tabType, tabMode);
    reloadTable();
}

void TrackView::load()
{
    if (tableView == nullptr)
        return;
    db::ContentsLoader contents (db::LBDBManager::sharedManager());
    std::vector<db::BrowserItem> items;
    // A history day wins over the tutorial, and both win over the tab and library mode, which are
    // not looked at in either case. Of the two only the history list is narrowed by the search
    // text.
    if (historyInfo.has_value())
    {
        const auto& day = *historyInfo;
        fill (contents.historyYear ((int) day["year"], (int) day["month"], (int) day["day"], searchString()));
        return;
    }
    if (BrowseParams::sharedInstance().isTutorialMode)
    {
        for (auto& record : contents.tutorialTrack (BrowseParams::sharedInstance().deckNumber))
            items.push_back (db::makeBrowserItem (std::move (record)));
        fill (items);
        return;
    }
    // The playlists tab shows a music-folder playlist's tracks here too.
    if (tabType < 0 || (tabType > 4 && tabType != kTrackEditPlaylistsTab))
        return;
    if (tabMode == kMusicLibraryMode)
    {
        headerView->enableAnalyze();
        // A music folder that cannot be read gives no items: the list shows
        // empty. Once it is back, a library scanned while it was away scans
        // again.
        auto& media = platform::MediaLibrary::getInstance();
        if (! media.isAvailable())
        {
            fill (items);
            return;
        }
        // Scanning only when there are no items keeps each search letter and sort change, which
        // also come through load(), from scanning a filled library again.
        if (media.getItems().empty())
            media.scan();
        for (auto& item : contents.tracks (tabType, persistentID, searchString()))
            items.push_back (db::makeBrowserItem (std::move (item)));
        fill (items);
    }
    else if (tabMode == kFilesMode)
    {
        headerView->enableAnalyze();
        for (auto& record : contents.cloudCopyTracks (searchString()))
            items.push_back (db::makeBrowserItem (std::move (record)));
        fill (items);
    }
}

void TrackView::reloadTable()
{
    if (tableView != nullptr)
        tableView->reloadData();
    if (sectionIndex != nullptr)
        sectionIndex->setNeedsDisplay();
}

void TrackView::loadedTrackChanged()
{
    if (tableView != nullptr)
        tableView->reloadVisibleRowsAtIndexPaths();
}

void TrackView::reloadVisibleRows() { loadedTrackChanged(); }

// The track is ignored: whichever one changed, the visible rows are redrawn. Outside an edit
// pending removals are committed first; during one they have to wait, as cancelEdit() must still
// be able to bring the rows back.
void TrackView::reloadAudioID (const AudioID&)
{
    if (! editing())
        removal.commit();
    loadedTrackChanged();
}

std::vector<db::BrowserItem> TrackView::getListItem()
{
    return tableView != nullptr ? tableView->getEnumerator().getAllItems() : std::vector<db::BrowserItem>();
}

int TrackView::numberOfSections (ui::TableView&) { return tableView->numOfSections(); }
int TrackView::numberOfRows (ui::TableView&, int section) { return tableView->numOfRowsInSection (section); }
double TrackView::heightForHeader (ui::TableView&, int) { return tableView->heightOfSection(); }

std::shared_ptr<ui::View> TrackView::viewForHeader (ui::TableView&, int section)
{
    return tableView->createViewForSection (section, tableType);
}

std::shared_ptr<ui::TableViewCell> TrackView::cellForRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<TrackCell> (table.dequeueReusableCell (kTrackCellIdentifier));
    if (cell == nullptr)
    {
        cell = std::make_shared<TrackCell> (kTrackCellIdentifier);
        // The table's cells live no longer than the table this view owns.
        addSwipeToDelete (*cell, [this] (ui::TableView::IndexPath row) { commitDeleteRow (row); });
        RowButtonTap::attach (*cell->menu, *cell, [row = cell.get()] { row->onMenu(); });
        RowButtonTap::attach (*cell->tagButton, *cell, [row = cell.get()] { row->onTag(); });
    }
    // A dequeued cell still carries its former row, so it is emptied first; the identifier below
    // is reset on other rows for the same reason. With no item at the path the emptied cell is
    // returned, not null.
    cell->clear();
    if (path.row == 0)
        cell->identifier = "BrowseTrackSel";
    else
        cell->identifier = {};
    cell->setProperty (path.section, path.row, editing());
    const auto* item = tableView->getEnumerator().findObject (path.section, path.row);
    if (item == nullptr)
        return cell;
    // The record's type selects the overload that fills the cell; an item of none of the three
    // types leaves it cleared.
    if (const auto* record = db::browserRecord<db::TrackInfoContainer> (*item))
        cell->setItemRowAtIndexPath (path, editing(), *record, tableType);
    else if (const auto* media = db::browserRecord<platform::MediaItem> (*item))
        cell->setItemRowAtIndexPath (path, editing(), *media, tableType);
    else if (const auto* stream = db::browserRecord<db::StreamTrack> (*item))
        cell->setItemRowAtIndexPath (path, editing(), *stream, tableType);
    // While a playlist is being filled the rows cannot be chosen
    // (didSelectRow), but their tag buttons can be tapped.
    return cell;
}

void TrackView::didSelectRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    table.selectRow (std::nullopt);
    // take() stands first, so it is asked even while a playlist is being filled. A tap it reports
    // as a button's, or one made during that filling, loads nothing.
    if (RowButtonTap::take (table, path) || EditStateManager::sharedManager().isEditing())
        return;
    selectRowAtIndexPath (path, -1);
}

void TrackView::selectRowAtIndexPath (ui::TableView::IndexPath path, int deckNo)
{
    LoadTrackRequest::post (tableView != nullptr ? tableView->getEnumerator().findObject (path.section, path.row) : nullptr, deckNo);
}

void TrackView::deviceMidiRotaryValue (int value, int deckNo)
{
    if (tableView != nullptr)
        tableView->deviceMidiRotaryValue (value, deckNo);
}

void TrackView::deviceMidiRotaryOn (bool on, int deckNo, bool forward)
{
    if (tableView != nullptr)
        tableView->deviceMidiRotaryOn (on, deckNo, forward);
}

void TrackView::deviceMidiLoadOn (bool on, int deckNo)
{
    if (tableView != nullptr)
        tableView->deviceMidiLoadOn (on, deckNo);
}

void TrackView::deviceRotaryOnRowAtIndexPath (ui::TableView::IndexPath, int, bool forward)
{
    // Only a back press goes up a level, and tab 0 is the top: forward false on tab 2 pops the
    // page, on tab 0 it does nothing.
    if (forward || tabType == 0)
        return;
    if (auto* page = dynamic_cast<PageBaseViewController*> (parentViewController()); page != nullptr && page->navigation != nullptr)
        page->navigation->popViewController (true);
}

//==============================================================================
bool TrackView::canEditRowAtIndexPath (ui::TableView::IndexPath path) const
{
    if (tabType != kTrackEditTracksTab || tableView == nullptr)
        return false;
    const auto* item = tableView->getEnumerator().findObject (path.section, path.row);
    return item != nullptr && db::browserRecord<db::TrackInfoContainer> (*item) != nullptr;
}

const db::TrackInfoContainer* TrackView::deletableRecord (ui::TableView::IndexPath path) const
{
    if (! canEditRowAtIndexPath (path))
        return nullptr;
    // canEditRowAtIndexPath() has already found the item and its record type, so neither pointer
    // is null here.
    const auto* record = db::browserRecord<db::TrackInfoContainer> (*tableView->getEnumerator().findObject (path.section, path.row));
    return record->audioID().audioType != kTrackEditDemoAudioType ? record : nullptr;
}

bool TrackView::canDeleteRowAtIndexPath (ui::TableView::IndexPath path) const { return deletableRecord (path) != nullptr; }

void TrackView::commitDeleteRow (ui::TableView::IndexPath path)
{
    const auto* record = deletableRecord (path);
    if (record == nullptr)
        return;
    // The record comes from the table's enumerator, which load() fills anew, so its path is used
    // before the reload and the pointer not after it.
    removal.removeRow (record->filePath(), editing());
    load();
    tableView->reloadVisibleRowsAtIndexPaths();
}

void TrackView::startEdit()
{
    removal.startEdit();
    // Set before the redraw, because cellForRow() hands editing() to each cell.
    tableEditing = true;
    if (tableView != nullptr)
        tableView->reloadVisibleRowsAtIndexPaths();
}

void TrackView::endEdit()
{
    removal.endEdit();
    // Cleared before load(), so that the rebuilt rows are drawn out of edit mode; cancelEdit()
    // keeps the same order.
    tableEditing = false;
    load();
}

void TrackView::cancelEdit()
{
    removal.cancelEdit();
    tableEditing = false;
    load();
    if (tableView != nullptr)
        tableView->reloadVisibleRowsAtIndexPaths();
}

void TrackView::onShowPopHint()
{
    // Setting the present offset again holds the list in place: 120 stays 120, while -40, pulled
    // past the top, becomes 0.
    if (tableView != nullptr)
        tableView->setContentOffset (std::max (0.0, tableView->contentOffset()));
}

} // namespace browser
