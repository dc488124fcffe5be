#include "TrackView.h"

#include "BrowseParams.h"
#include "EditStateManager.h"
#include "LoadTrackRequest.h"

#include "Source/ComLib/DB/main/Browser/ContentsLoader.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/Platform/Foundation/NotificationCenter.h"

namespace browser
{

namespace
{
constexpr int kMusicLibraryMode = 0, kFilesMode = 3;
const juce::String kCellIdentifier ("TrackCell");

// The row's BPM x 100: the library row of its identity.
std::uint32_t storedBpm (const AudioID& track)
{
    return db::TrackInfoContainer::withAudioID (db::LBDBManager::sharedManager(), track).bpm();
}
} // namespace

void TrackView::createSubViews()
{
    if (tableView != nullptr)
        return;
    tableView = std::make_shared<TableView> (tableType);
    tableView->identifier = "BrowseTrackTable";
    tableView->dataSource = this;
    addSubview (tableView);
}

void TrackView::layoutSubviews()
{
    if (tableView != nullptr)
        tableView->setFrame (getBounds());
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
    if (BrowseParams::sharedInstance().isTutorialMode)
    {
        for (auto& record : contents.tutorialTrack (BrowseParams::sharedInstance().deckNumber))
            items.push_back (db::makeBrowserItem (std::move (record)));
        fill (items);
        return;
    }
    if (tabType < 0 || tabType > 4)
        return;
    if (tabMode == kMusicLibraryMode)
    {
        // A music folder that cannot be read gives no items: the list shows
        // empty. Once it is back, a library scanned while it was away scans
        // again.
        auto& media = platform::MediaLibrary::getInstance();
        if (! media.isAvailable())
        {
            fill (items);
            return;
        }
        if (media.getItems().empty())
            media.scan();
        for (auto& item : contents.tracks (tabType, persistentID, searchString))
            items.push_back (db::makeBrowserItem (std::move (item)));
        fill (items);
    }
    else if (tabMode == kFilesMode)
    {
        for (auto& record : contents.cloudCopyTracks (searchString))
            items.push_back (db::makeBrowserItem (std::move (record)));
        fill (items);
    }
}

void TrackView::reloadTable()
{
    if (tableView != nullptr)
        tableView->reloadData();
}

void TrackView::loadedTrackChanged()
{
    if (tableView != nullptr)
        tableView->reloadVisibleRowsAtIndexPaths();
}

void TrackView::reloadVisibleRows() { loadedTrackChanged(); }

void TrackView::reloadAudioID (const AudioID&) { loadedTrackChanged(); }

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
    auto cell = std::dynamic_pointer_cast<BaseTableViewCell> (table.dequeueReusableCell (kCellIdentifier));
    if (cell == nullptr)
        cell = std::make_shared<BaseTableViewCell> (kCellIdentifier);
    cell->clear();
    if (path.row == 0)
        cell->identifier = "BrowseTrackSel";
    else
        cell->identifier = {};
    cell->setProperty (path.section, path.row, false);
    const auto* item = tableView->getEnumerator().findObject (path.section, path.row);
    if (item == nullptr)
        return cell;
    if (const auto* record = db::browserRecord<db::TrackInfoContainer> (*item))
    {
        cell->setTrackTexts (record->title(), record->artist(), record->duration(), record->bpm());
        const auto path = db::BrowseSongInfo::fromTrackInfo (*record).filePath;
        cell->setUsable (! juce::File::isAbsolutePath (path) || juce::File (path).existsAsFile());
    }
    else if (const auto* media = db::browserRecord<platform::MediaItem> (*item))
    {
        cell->setTrackTexts (media->title, media->artist, media->duration, storedBpm ({ 1, (std::int64_t) media->persistentId, 1 }));
        cell->setUsable (media->file.existsAsFile());
    }
    else if (const auto* stream = db::browserRecord<db::StreamTrack> (*item))
    {
        cell->setTrackTexts (stream->name, stream->artist, stream->duration, (std::uint32_t) std::max<std::int64_t> (0, stream->bpm * 100));
    }
    // While a playlist is being filled the rows cannot be chosen.
    cell->userInteractionEnabled = ! EditStateManager::sharedManager().isEditing();
    return cell;
}

void TrackView::didSelectRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    table.selectRow (std::nullopt);
    if (EditStateManager::sharedManager().isEditing())
        return;
    selectRowAtIndexPath (path, -1);
}

void TrackView::selectRowAtIndexPath (ui::TableView::IndexPath path, int deckNo)
{
    const auto* item = tableView != nullptr ? tableView->getEnumerator().findObject (path.section, path.row) : nullptr;
    if (item == nullptr)
        return;
    std::shared_ptr<db::BrowseSongInfo> song;
    if (const auto* record = db::browserRecord<db::TrackInfoContainer> (*item))
        song = std::make_shared<db::BrowseSongInfo> (db::BrowseSongInfo::fromTrackInfo (*record));
    else if (const auto* media = db::browserRecord<platform::MediaItem> (*item))
        song = std::make_shared<db::BrowseSongInfo> (db::BrowseSongInfo::fromMediaItem (*media));
    else if (const auto* stream = db::browserRecord<db::StreamTrack> (*item))
        song = std::make_shared<db::BrowseSongInfo> (db::BrowseSongInfo::fromStreamTrack (*stream));
    else
        return;
    platform::NotificationCenter::defaultCenter().post (LoadTrackRequest::kNotification, nullptr,
                                                        LoadTrackRequest::userInfo (std::move (song), deckNo));
}

} // namespace browser
