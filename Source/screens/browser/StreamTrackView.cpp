/*
 * Fills a track table from the streaming facade's cache and asks the facade for tracks when the
 * cache has none or the user pulls past the end. load() chooses between the playlist path, the
 * genre path and the base class; the two streamed paths either show cached rows or send a request
 * and leave the rows to a later load(), which finds them in the cache. Two pieces of state link
 * these steps: updateList tells the next load to keep the rows, and the running indicator marks a
 * request under way and holds off further pulls.
 */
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
// Search target flags of the facade: the whole service, within the list
// given by its id.
constexpr int kStreamTracksSearchWholeService = 0, kStreamTracksSearchWithinList = 1;
constexpr int kStreamTracksTracksTab = 0;
// How far past its end a list is pulled for its next page, in rows.
constexpr double kStreamTracksPagingPull = 1.25;
} // namespace

std::optional<int> StreamTrackView::serviceID() const
{
    // The table type is tested before the tab mode and wins over it: table type 9 with tab mode 2
    // gives Beatport.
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
    // Needs the tab as well as the table type, so table type 9 on tab 3 has a service but is not a
    // playlist.
    return tabType == kStreamTracksPlaylistsTab && (tableType == kStreamTracksBeatportPlaylistTable || tableType == kStreamTracksSoundCloudPlaylistTable);
}

bool StreamTrackView::isStreamedGenre() const
{
    // Tests the tab mode itself rather than serviceID(), which could also answer from the table
    // type.
    return (tabType == kStreamTracksGenreTab || tabType == kStreamTracksChartsTab) && (tabMode == kStreamTracksBeatportMode || tabMode == kStreamTracksSoundCloudMode);
}

void StreamTrackView::createSubViews()
{
    // The table doubles as the mark that the page is built; a second call would otherwise add a
    // second indicator.
    if (tableView != nullptr)
        return;
    TrackView::createSubViews();
    indicator = std::make_shared<ui::ActivityIndicator>();
    addSubview (indicator);
    // Can be set only after the base call above, which makes the table.
    tableView->pulledPastEnd = [this] (double distance) { pulledPastEnd (distance); };
}

void StreamTrackView::layoutSubviews()
{
    TrackView::layoutSubviews();
    // Layout can come before createSubViews(), when there is no indicator yet.
    if (indicator != nullptr)
        indicator->setFrame ({ (width() - ui::ActivityIndicator::kSide) / 2.0, (height() - ui::ActivityIndicator::kSide) / 2.0,
                               ui::ActivityIndicator::kSide, ui::ActivityIndicator::kSide });
}

void StreamTrackView::streamingError (const platform::Notification&)
{
    // The block holds a weak pointer, so a page closed before the queue gets to it is skipped and
    // not kept alive.
    platform::MainQueue::dispatchAsync ([weak = weak_from_this()] {
        if (auto view = std::static_pointer_cast<StreamTrackView> (weak.lock()))
        {
            // The awaited page won't come: the next load starts afresh.
            view->updateList = false;
            // Stopping the indicator also lets the user pull again, since pulledPastEnd() returns
            // early while it turns.
            if (view->indicator != nullptr)
                view->indicator->stopAnimating();
        }
    });
}

void StreamTrackView::load()
{
    if (tabMode != kStreamTracksBeatportMode && tabMode != kStreamTracksSoundCloudMode)
        updateList = false;
    const auto service = serviceID();
    // A list can have a service and still belong to the base class: tab 0 in mode 1 gives Beatport
    // but is neither playlist nor genre. The table test also covers the indicator, which is made
    // in the same createSubViews() call.
    if (tableView == nullptr || ! service.has_value() || ! (isStreamedPlaylist() || isStreamedGenre()))
    {
        TrackView::load();
        return;
    }
    // From here on, each way out that sends no request has to stop the indicator, or it would turn
    // on and block paging.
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

// Runs the request before it returns, which is why callers may pass lambdas that capture their
// locals by reference.
void StreamTrackView::fillOrRequest (const std::optional<std::vector<db::BrowserItem>>& cached, bool hasMore,
                                     const std::function<void()>& request)
{
    // An empty cached list counts as nothing cached: with more to fetch it leads to a request,
    // otherwise the indicator just stops and the table stays as it is.
    if (cached.has_value() && ! cached->empty())
        showTracks (*cached);
    else if (hasMore)
    {
        request();
        return;
    }
    indicator->stopAnimating();
}

void StreamTrackView::clearUnlessPaging()
{
    // The exchange reads and resets the flag in one step, so a pull protects the rows for one load
    // only; the load after that clears them again.
    if (! std::exchange (updateList, false))
        showTracks ({});
}

std::pair<int, std::int64_t> StreamTrackView::searchTarget() const
{
    if (tabType == kStreamTracksGenreTab || tabType == kStreamTracksChartsTab)
        return { kStreamTracksSearchWithinList, (std::int64_t) persistentID };
    return { kStreamTracksSearchWholeService, 0 };
}

void StreamTrackView::pulledPastEnd (double distance)
{
    // With rows 40 points high the pull must reach 50 points. A running indicator means a request
    // is already out.
    if (tableView == nullptr || indicator == nullptr || distance < kStreamTracksPagingPull * tableView->rowHeight || indicator->isAnimating())
        return;
    const auto service = serviceID();
    // Wider than the test in load(): the tab mode alone is enough, so tab 0, which load() leaves
    // to the base class, can still page here.
    if (! service.has_value() || ! (isStreamedPlaylist() || tabMode == kStreamTracksBeatportMode || tabMode == kStreamTracksSoundCloudMode))
        return;
    auto& facade = ListPageView::streaming();
    const auto ask = [this] (bool hasMore, const std::function<void()>& request) {
        if (! hasMore)
            return;
        // Both marks are set before the request goes out, so the load that follows its answer
        // finds updateList set.
        indicator->startAnimating();
        updateList = true;
        request();
    };
    const auto search = searchString();
    // A search text takes precedence over the tab, so the next page belongs to the search results
    // on show.
    if (search.isNotEmpty())
    {
        const auto [target, listID] = searchTarget();
        ask (facade.hasMoreSearchTracks (*service, target, listID, search),
             [&, target = target, listID = listID] { facade.searchTracks (*service, target, listID, search); });
    }
    else if (tabType == kStreamTracksTracksTab)
        ask (facade.hasMoreTracks (*service), [&] { facade.requestTracks (*service); });
    else if ((tabType == kStreamTracksGenreTab || tabType == kStreamTracksChartsTab) && streamGenre.has_value())
        ask (facade.hasMoreTracksInGenres (*service, *streamGenre), [&] { facade.requestTracks (*service, *streamGenre); });
    else if (tabType == kStreamTracksPlaylistsTab && streamPlaylist.has_value())
        ask (facade.hasMoreTracksInPlaylists (*service, *streamPlaylist), [&] { facade.requestTracks (*service, *streamPlaylist); });
}

void StreamTrackView::loadPlaylist (int service)
{
    headerView->disableSearch();
    // Comes before the service checks, so a playlist that cannot be loaded leaves an empty list,
    // not the rows of an earlier one.
    clearUnlessPaging();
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
    // Unlike a playlist page, a genre page whose service cannot be used posts no notification; it
    // only ends up without rows.
    clearUnlessPaging();
    auto& facade = ListPageView::streaming();
    if (! facade.canUseStreaming (service))
    {
        indicator->stopAnimating();
        return;
    }
    const auto search = searchString();
    // Stands before the streamGenre check because a search needs only the list id from
    // searchTarget(). The same target, id and text go to the cache lookup, the test for more and
    // the request, so all three mean one search.
    if (search.isNotEmpty())
    {
        // A search within the genre or chart.
        const auto [target, listID] = searchTarget();
        fillOrRequest (facade.getCachedSearchTracks (service, target, listID, search), facade.hasMoreSearchTracks (service, target, listID, search),
                       [&, target = target, listID = listID] { facade.searchTracks (service, target, listID, search); });
        return;
    }
    headerView->disableAnalyze();
    // Reached only with an empty search text, since a search has returned above.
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
