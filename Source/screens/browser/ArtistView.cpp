/*
 * Fills one kind of table with either artists or albums, byAlbum choosing the table's name, the
 * collections and the cell class. load hands the collections to the table's enumerator, which
 * cellForRow then asks for the item at a section and row. A tap works from the cell on screen
 * instead of the enumerator.
 */
#include "ArtistView.h"

#include "AlbumListCell.h"
#include "TrackViewController.h"

#include "Source/ComLib/DB/main/Browser/ContentsLoader.h"

namespace browser
{

void ArtistView::createSubViews() { createTable (byAlbum() ? "BrowseAlbumTable" : "BrowseArtistTable"); }

std::vector<db::BrowserItem> ArtistView::collections()
{
    std::vector<db::BrowserItem> items;
    db::ContentsLoader contents (db::LBDBManager::sharedManager());
    for (auto& collection : byAlbum() ? contents.iPodAlbum() : contents.iPodArtist())
        items.push_back (db::makeBrowserItem (std::move (collection)));
    return items;
}

void ArtistView::load()
{
    if (tableView == nullptr)
        return;
    auto& media = platform::MediaLibrary::getInstance();
    // Scans only while the library is available but holds no items, so a library already filled is
    // not scanned again by each load.
    if (media.isAvailable() && media.getItems().empty())
        media.scan();
    const auto items = collections();
    tableView->getEnumerator().enumerateCollection (&items, byAlbum());
    reloadTable();
}

std::shared_ptr<ui::TableViewCell> ArtistView::cellForRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    const auto identifier = cellIdentifier();
    auto cell = std::dynamic_pointer_cast<ListCell> (table.dequeueReusableCell (identifier));
    if (cell == nullptr)
        cell = byAlbum() ? std::make_shared<AlbumListCell> (identifier) : std::make_shared<ListCell> (identifier);
    // A dequeued cell may carry another row's content; cleared first, it stays blank when the
    // enumerator has no item for the path.
    cell->clear();
    if (const auto* item = tableView->getEnumerator().findObject (path.section, path.row))
        cell->setItemRowAtIndexPath (path, false, *item, tableType);
    markSelection (*cell, path);
    return cell;
}

void ArtistView::selectRowAtIndexPath (ui::TableView::IndexPath path)
{
    constexpr int kMusicLibraryMode = 0;
    // Without a table, or without a ListCell at the path, the tap opens nothing.
    if (auto* cell = tableView != nullptr ? dynamic_cast<ListCell*> (tableView->cellForRow (path)) : nullptr)
    {
        auto page = std::make_shared<TrackViewController>();
        openTracks (page, page->trackView(), *cell, tabType, kMusicLibraryMode);
    }
}

} // namespace browser
