#include "AutomixAlbumView.h"

#include "AutomixTrackViewController.h"
#include "ListCell.h"

namespace browser
{

void AutomixAlbumView::selectRowAtIndexPath (ui::TableView::IndexPath path)
{
    constexpr int kAlbumsTab = 2;
    auto* cell = tableView != nullptr ? dynamic_cast<ListCell*> (tableView->cellForRow (path)) : nullptr;
    if (cell == nullptr)
        return;
    auto page = std::make_shared<AutomixTrackViewController>();
    auto& tracks = page->trackView();
    tracks.tabType = kAlbumsTab;
    tracks.tableType = 1;
    tracks.persistentID = (std::uint64_t) cell->persistentID.value_or (0);
    page->title = cell->listName->getText();
    tracks.createSubViews();
    tracks.load();
    pushPage (page);
}

} // namespace browser
