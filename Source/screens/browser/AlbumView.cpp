/*
 * Turns each album that the contents loader reports into a browser item, keeping the loader's
 * order.
 */
#include "AlbumView.h"

#include "Source/ComLib/DB/main/Browser/ContentsLoader.h"

namespace browser
{

std::vector<db::BrowserItem> AlbumView::collections()
{
    std::vector<db::BrowserItem> items;
    db::ContentsLoader contents (db::LBDBManager::sharedManager());
    for (auto& album : contents.iPodAlbum())
        items.push_back (db::makeBrowserItem (std::move (album)));
    return items;
}

} // namespace browser
