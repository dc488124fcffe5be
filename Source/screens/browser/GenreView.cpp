/*
 * Lists one streaming service's genres from the facade's cache and opens a track page for the
 * tapped one. A load either shows the cached list or asks for it and leaves the indicator turning;
 * the page's controller loads again on the genre notification, and that second pass finds the
 * result. The service number and the headers come from virtual methods, so a subclass can reuse
 * this flow for another service.
 */
#include "GenreView.h"

#include "GenreListCell.h"
#include "StreamTrackViewController.h"

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"

namespace browser
{

namespace
{
const juce::String kGenreCellIdentifier ("GenreListCell");
} // namespace

void GenreView::createSubViews()
{
    if (tableView != nullptr)
        return;
    createTable (serviceID() == 0 ? "BrowseChartTable" : "BrowseGenreTable");
    addIndicator();
}

void GenreView::load()
{
    // The table and the indicator are made in createSubViews(), so a load before that does
    // nothing.
    if (tableView == nullptr)
        return;
    const int service = serviceID();
    // The old rows go before the log-in check, so that after a log-out no genre stays on screen.
    tableView->getEnumerator().clear();
    tableView->reloadData();
    indicator->startAnimating();
    auto& facade = streaming();
    if (! facade.canUseStreaming (service))
    {
        platform::NotificationCenter::defaultCenter().post ("BrowseNotificationRestore");
        indicator->stopAnimating();
        return;
    }
    const auto cached = facade.getCachedGenres (service);
    if (! cached.has_value() || cached->empty())
    {
        // Asked again only while the service may have more: an empty answer
        // would otherwise ask again on every arrival.
        if (facade.hasMoreGenres (service))
            facade.requestGenres (service);
        else
            indicator->stopAnimating();
        // After a request the indicator is still turning here; a later load() stops it.
        return;
    }
    tableView->getEnumerator().enumerateGenre (&*cached, service);
    tableView->reloadData();
    indicator->stopAnimating();
}

double GenreView::heightForHeader (ui::TableView& table, int section)
{
    return showsHeaders() ? ListPageView::heightForHeader (table, section) : 0.0;
}

std::shared_ptr<ui::View> GenreView::viewForHeader (ui::TableView& table, int section)
{
    auto header = ListPageView::viewForHeader (table, section);
    // A zero height alone leaves the header view in place, so it is hidden as well.
    if (header != nullptr && ! showsHeaders())
        header->setHidden (true);
    return header;
}

std::shared_ptr<ui::TableViewCell> GenreView::cellForRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<GenreListCell> (table.dequeueReusableCell (kGenreCellIdentifier));
    if (cell == nullptr)
        cell = std::make_shared<GenreListCell> (kGenreCellIdentifier);
    // A reused cell still holds its former genre, which would stay if no record were found for
    // this path.
    cell->clear();
    if (const auto* item = tableView->getEnumerator().findObject (path.section, path.row))
        if (const auto* genre = db::browserRecord<db::StreamGenre> (*item))
            cell->setGenreRowAtIndexPath (path, false, *genre, tableType);
    markSelection (*cell, path);
    return cell;
}

void GenreView::selectRowAtIndexPath (ui::TableView::IndexPath path)
{
    // The genre comes from the row's cell, not from the enumerator, so a path without a cell opens
    // nothing.
    if (auto* cell = tableView != nullptr ? dynamic_cast<GenreListCell*> (tableView->cellForRow (path)) : nullptr)
    {
        auto page = std::make_shared<StreamTrackViewController>();
        if (cell->streamGenre.has_value())
            page->setStreamGenre (*cell->streamGenre);
        openTracks (page, page->trackView(), *cell, tabType, tabMode);
    }
}

} // namespace browser
