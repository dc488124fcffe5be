/*
 * Keeps the genre page in step with the streaming service: an updated genre list, a log-in and a
 * log-out each end in GenreView::load(), which decides anew what to show. Only the log-in observer
 * is registered here, in viewDidLoad().
 */
#include "GenreViewController.h"

#include "Source/streaming/Facade/YvqStreamingManager.h"

namespace browser
{

// The log-in observer captures a bare `this`, so it must be gone before the page is.
GenreViewController::~GenreViewController() { platform::NotificationCenter::defaultCenter().removeObserver (this); }

void GenreViewController::viewDidLoad()
{
    PageBaseViewController::viewDidLoad();
    platform::NotificationCenter::defaultCenter().addObserver (this, streaming::YvqStreamingManager::DidLogIn, nullptr,
                                                               [this] (const platform::Notification& n) { onLogIn (n); });
}

std::vector<std::shared_ptr<ui::View>> GenreViewController::navigationRightButtonItems()
{
    return { createCloseButtonItem(), createPopHintButtonItem() };
}

void GenreViewController::onGenreUpdated (const platform::Notification&)
{
    genreView().onMainQueue ([] (ListPageView& view) { view.load(); });
}

void GenreViewController::onLogOut (const platform::Notification&)
{
    genreView().onMainQueue ([] (ListPageView& view) { view.load(); });
}

void GenreViewController::onLogIn (const platform::Notification&)
{
    genreView().onMainQueue ([] (ListPageView& view) { view.load(); });
}

} // namespace browser
