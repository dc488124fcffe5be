/*
 * Opens the tapped album in an automix track page, passing a fixed albums tab where the inherited
 * version passes the page's own tabType.
 */
#include "AutomixAlbumView.h"

#include "AutomixTrackViewController.h"
#include "ListCell.h"

namespace browser
{

void AutomixAlbumView::selectRowAtIndexPath (ui::TableView::IndexPath path)
{
    constexpr int kAlbumsTab = 2, kMusicLibraryMode = 0;
    if (auto* cell = tableView != nullptr ? dynamic_cast<ListCell*> (tableView->cellForRow (path)) : nullptr)
    {
        auto page = std::make_shared<AutomixTrackViewController>();
        openTracks (page, page->trackView(), *cell, kAlbumsTab, kMusicLibraryMode);
    }
}

} // namespace browser
