/*
 * Loads the tracks of a previewed list: a playlist in music-library mode is read straight from the
 * database with the current search text, while other tabs and modes use TrackView's own load.
 */
#include "AutomixMyMusicView.h"

#include "Source/ComLib/DB/main/Browser/ContentsLoader.h"

namespace browser
{

void AutomixMyMusicView::load()
{
    constexpr int kPlaylistsTab = 6, kMusicLibraryMode = 0;
    if (tableView == nullptr)
        return;
    if (tabType != kPlaylistsTab || tabMode != kMusicLibraryMode)
    {
        TrackView::load();
        return;
    }
    db::ContentsLoader contents (db::LBDBManager::sharedManager());
    std::vector<db::BrowserItem> items;
    for (auto& item : contents.tracks (kPlaylistsTab, persistentID, searchString()))
        items.push_back (db::makeBrowserItem (std::move (item)));
    // The items go over in the order the loader returned them.
    tableView->getEnumerator().enumerateTrackItem (items, tabType, tabMode);
    tableView->reloadData();
}

} // namespace browser
