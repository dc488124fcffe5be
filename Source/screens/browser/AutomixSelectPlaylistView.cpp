/*
 * Collects the playlists of four sources into one vector, hands it to the table's enumerator, and
 * later looks rows up there by section and row. Streaming lists may be missing on the first load:
 * the load then requests a page, and the controller calls load again when it arrives. The two show
 * flags persist between loads and stop requests to a service that has nothing left to give. A tap
 * opens a preview page chosen by the record type behind the row.
 */
#include "AutomixSelectPlaylistView.h"

#include "AutomixBeatportPlaylistViewController.h"
#include "AutomixMyMusicViewController.h"
#include "AutomixSoundCloudPlaylistViewController.h"
#include "AutomixTaglistViewController.h"
#include "ListCell.h"

#include "Source/ComLib/DB/main/Browser/ContentsLoader.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"

namespace browser
{

namespace
{
using Facade = streaming::YvqStreamingManager;
const juce::String kCellIdentifier ("ListCell");
constexpr int kPlaylistsTab = 6;
} // namespace

void AutomixSelectPlaylistView::createSubViews() { createTable ("BrowseAutomixPlaylistTable"); }

void AutomixSelectPlaylistView::addStreamingPlaylists (int serviceID, bool& show, std::vector<db::BrowserItem>& items)
{
    auto& facade = streaming();
    // A service that cannot be used yet keeps its flag, so a load after login still tries it.
    if (! show || ! facade.canUseStreaming (serviceID))
        return;
    // The cache is tried first. A request adds no items in this pass; they come from the cache on
    // the reload. Once the flag is cleared, later loads return at the check above.
    if (const auto cached = facade.getCachedPlaylists (serviceID); cached.has_value() && ! cached->empty())
        items.insert (items.end(), cached->begin(), cached->end());
    else if (facade.hasMorePlaylists (serviceID))
        facade.requestPlaylists (serviceID);
    else
        show = false;
}

void AutomixSelectPlaylistView::load()
{
    if (tableView == nullptr)
        return;
    db::ContentsLoader contents (db::LBDBManager::sharedManager());
    std::vector<db::BrowserItem> items;
    // Each record is moved into its item, as the loader's result is a temporary used only here.
    for (auto& list : contents.taglists())
        items.push_back (db::makeBrowserItem (std::move (list)));
    for (auto& list : contents.iPodPlaylist())
        items.push_back (db::makeBrowserItem (std::move (list)));
    addStreamingPlaylists (Facade::beatport, showBeatport, items);
    addStreamingPlaylists (Facade::soundCloud, showSoundCloud, items);
    tableView->getEnumerator().enumeratePlaylist (&items);
    tableView->reloadData();
}

std::shared_ptr<ui::TableViewCell> AutomixSelectPlaylistView::cellForRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<ListCell> (table.dequeueReusableCell (kCellIdentifier));
    if (cell == nullptr)
        cell = std::make_shared<ListCell> (kCellIdentifier);
    // A dequeued cell may still show its former row, so it is emptied before being filled.
    cell->clear();
    if (const auto* item = tableView->getEnumerator().findObject (path.section, path.row))
    {
        // The application's own playlists are filled in by hand; the other two kinds have setters
        // on the cell.
        if (const auto* own = db::browserRecord<db::TaglistInfoContainer> (*item))
        {
            cell->setProperty (path.section, path.row, false);
            cell->persistentID = own->taglistID;
            cell->listName->setText (own->name);
        }
        else if (const auto* stream = db::browserRecord<db::StreamPlaylist> (*item))
            cell->setStreamPlaylistRowAtIndexPath (path, false, *stream, tableType);
        else
            cell->setItemRowAtIndexPath (path, false, *item, tableType);
    }
    // Comes after the fill, so that the menu is disabled whichever branch ran.
    cell->enableMenu (false);
    markSelection (*cell, path);
    return cell;
}

void AutomixSelectPlaylistView::selectRowAtIndexPath (ui::TableView::IndexPath path)
{
    auto* cell = tableView != nullptr ? dynamic_cast<ListCell*> (tableView->cellForRow (path)) : nullptr;
    const auto* item = tableView != nullptr ? tableView->getEnumerator().findObject (path.section, path.row) : nullptr;
    if (cell == nullptr || item == nullptr)
        return;
    if (const auto* own = db::browserRecord<db::TaglistInfoContainer> (*item))
    {
        // This page sets up and loads its view in its constructor, so it is pushed directly
        // instead of through openTracks.
        pushPage (std::make_shared<AutomixTaglistViewController> (*own));
        return;
    }
    std::shared_ptr<AutomixMyMusicViewController> page;
    // These defaults serve a music-folder playlist. Mode 0 with the playlists tab is the pair for
    // which AutomixMyMusicView::load reads the database itself; modes 1 and 2 below fall to
    // TrackView::load.
    int pageTableType = 1, pageMode = 0;
    if (const auto* stream = db::browserRecord<db::StreamPlaylist> (*item))
    {
        const bool beatport = stream->serviceID == Facade::beatport;
        // The two branches make different types, so the first is converted to the base pointer to
        // give the conditional a common type.
        page = beatport ? std::shared_ptr<AutomixMyMusicViewController> (std::make_shared<AutomixBeatportPlaylistViewController>())
                        : std::make_shared<AutomixSoundCloudPlaylistViewController>();
        pageTableType = beatport ? 9 : 10;
        pageMode = beatport ? 1 : 2;
        // Set before openTracks, so the page already knows its streaming playlist when it is
        // opened.
        page->streamPlaylist = *stream;
    }
    else
        page = std::make_shared<AutomixMyMusicViewController>();
    openTracks (page, page->trackView(), *cell, kPlaylistsTab, pageMode, pageTableType);
}

} // namespace browser
