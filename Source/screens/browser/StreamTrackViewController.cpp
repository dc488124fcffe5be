/*
 * Turns streaming notifications into reloads of its StreamTrackView. The handlers only decide
 * whether a reload is due; reloadOnMainQueue() then queues the view's load(), which works out from
 * the view's own state what to show.
 */
#include "StreamTrackViewController.h"

#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"

namespace browser
{

StreamTrackViewController::StreamTrackViewController() : TrackViewController (std::make_shared<StreamTrackView>()) {}

// The log-in observer captures this, so it must be gone before the controller is.
StreamTrackViewController::~StreamTrackViewController() { platform::NotificationCenter::defaultCenter().removeObserver (this); }

void StreamTrackViewController::viewDidLoad()
{
    TrackViewController::viewDidLoad();
    // Log-in is observed here by hand; the other three events arrive through overridden handlers.
    platform::NotificationCenter::defaultCenter().addObserver (this, streaming::YvqStreamingManager::DidLogIn, nullptr,
                                                               [this] (const platform::Notification&) {
                                                                   if (streamTrackView().isStreamedGenre())
                                                                       reloadOnMainQueue();
                                                               });
}

void StreamTrackViewController::reloadOnMainQueue()
{
    // Holds the view weakly and leaves the controller out, so the block may run after either is
    // gone.
    platform::MainQueue::dispatchAsync ([weak = contentsView()->weak_from_this()] {
        if (auto view = weak.lock())
            static_cast<StreamTrackView&> (*view).load();
    });
}

void StreamTrackViewController::onGenreTrackUpdated (const platform::Notification&)
{
    if (streamTrackView().isStreamedGenre())
        reloadOnMainQueue();
}

// Has no page test, so a genre page loads again too; load() sorts out the kind of list.
void StreamTrackViewController::onPlaylistTrackUpdated (const platform::Notification&) { reloadOnMainQueue(); }
void StreamTrackViewController::onLogOut (const platform::Notification&) { reloadOnMainQueue(); }

} // namespace browser
