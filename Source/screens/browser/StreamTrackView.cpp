#include "StreamTrackView.h"

#include "ListPageView.h"

#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"

namespace browser
{

namespace
{
constexpr int kStreamTracksGenreTab = 3, kStreamTracksChartsTab = 4, kStreamTracksPlaylistsTab = 6;
constexpr int kStreamTracksBeatportMode = 1, kStreamTracksSoundCloudMode = 2;
constexpr int kStreamTracksBeatportPlaylistTable = 9, kStreamTracksSoundCloudPlaylistTable = 10;
// Search target flag of the facade: within the list given by its id.
constexpr int kStreamTracksSearchWithinList = 1;
} // namespace

std::optional<int> StreamTrackView::serviceID() const
{
    if (tableType == kStreamTracksBeatportPlaylistTable)
        return streaming::YvqStreamingManager::beatport;
    if (tableType == kStreamTracksSoundCloudPlaylistTable)
        return streaming::YvqStreamingManager::soundCloud;
    if (tabMode == kStreamTracksBeatportMode)
        return streaming::YvqStreamingManager::beatport;
    if (tabMode == kStreamTracksSoundCloudMode)
        return streaming::YvqStreamingManager::soundCloud;
    return std::nullopt;
}

bool StreamTrackView::isStreamedPlaylist() const
{
    return tabType == kStreamTracksPlaylistsTab && (tableType == kStreamTracksBeatportPlaylistTable || tableType == kStreamTracksSoundCloudPlaylistTable);
}

bool StreamTrackView::isStreamedGenre() const
{
    return (tabType == kStreamTracksGenreTab || tabType == kStreamTracksChartsTab) && (tabMode == kStreamTracksBeatportMode || tabMode == kStreamTracksSoundCloudMode);
}

void StreamTrackView::createSubViews()
{
    if (tableView != nullptr)
        return;
    TrackView::createSubViews();
    indicator = std::make_shared<ui::ActivityIndicator>();
    addSubview (indicator);
}

void StreamTrackView::layoutSubviews()
{
    TrackView::layoutSubviews();
    if (indicator != nullptr)
        indicator->setFrame ({ (width() - ui::ActivityIndicator::kSide) / 2.0, (height() - ui::ActivityIndicator::kSide) / 2.0,
                               ui::ActivityIndicator::kSide, ui::ActivityIndicator::kSide });
}

void StreamTrackView::streamingError (const platform::Notification&)
{
    platform::MainQueue::dispatchAsync ([weak = weak_from_this()] {
        if (auto view = std::static_pointer_cast<StreamTrackView> (weak.lock()))
            if (view->indicator != nullptr)
                view->indicator->stopAnimating();
    });
}

void StreamTrackView::load()
{
    const auto service = serviceID();
    if (tableView == nullptr || ! service.has_value() || ! (isStreamedPlaylist() || isStreamedGenre()))
    {
        TrackView::load();
        return;
    }
    indicator->startAnimating();
    if (isStreamedPlaylist())
        loadPlaylist (*service);
    else
        loadGenre (*service);
}

void StreamTrackView::showTracks (const std::vector<db::BrowserItem>& items)
{
    tableView->getEnumerator().enumerateTrackItem (items, tabType, tabMode);
    reloadTable();
}

void StreamTrackView::fillOrRequest (const std::optional<std::vector<db::BrowserItem>>& cached, bool hasMore,
                                     const std::function<void()>& request)
{
    if (cached.has_value() && ! cached->empty())
        showTracks (*cached);
    else if (hasMore)
    {
        request();
        return;
    }
    indicator->stopAnimating();
}

void StreamTrackView::loadPlaylist (int service)
{
    headerView->disableSearch();
    showTracks ({});
    auto& facade = ListPageView::streaming();
    if (! facade.canUseStreaming (service))
    {
        platform::NotificationCenter::defaultCenter().post ("BrowseNotificationRestore");
        indicator->stopAnimating();
        return;
    }
    if (! streamPlaylist.has_value())
    {
        indicator->stopAnimating();
        return;
    }
    const auto& playlist = *streamPlaylist;
    fillOrRequest (facade.getCachedTracksInPlaylist (service, playlist), facade.hasMoreTracksInPlaylists (service, playlist),
                   [&] { facade.requestTracks (service, playlist); });
}

void StreamTrackView::loadGenre (int service)
{
    showTracks ({});
    auto& facade = ListPageView::streaming();
    if (! facade.canUseStreaming (service))
    {
        indicator->stopAnimating();
        return;
    }
    const auto search = searchString();
    if (search.isNotEmpty())
    {
        // A search within the genre or chart.
        const auto listID = (std::int64_t) persistentID;
        fillOrRequest (facade.getCachedSearchTracks (service, kStreamTracksSearchWithinList, listID, search),
                       facade.hasMoreSearchTracks (service, kStreamTracksSearchWithinList, listID, search),
                       [&] { facade.searchTracks (service, kStreamTracksSearchWithinList, listID, search); });
        return;
    }
    headerView->disableAnalyze();
    if (tabType == kStreamTracksChartsTab)
        headerView->disableSearch();
    if (! streamGenre.has_value())
    {
        indicator->stopAnimating();
        return;
    }
    const auto& genre = *streamGenre;
    fillOrRequest (facade.getCachedTracksInGenre (service, genre), facade.hasMoreTracksInGenres (service, genre),
                   [&] { facade.requestTracks (service, genre); });
}

} // namespace browser
