/*
 * Runs the page around the playlist list: it picks the bar's buttons from the view's mode and
 * editing state and reloads the list when playlists change. Once loaded, the page listens for the
 * start and end of filling a playlist, and both notifications go through one function that
 * switches the mode, reloads the list and rebuilds the buttons. The mode lives in the
 * PlaylistView, so it has to be set before that view loads.
 */
#include "PlaylistViewController.h"

#include "EditStateManager.h"
#include "PageNavigation.h"

#include <juce_events/juce_events.h>

namespace browser
{
namespace
{
constexpr int kPlaylistPageTab = 6, kPlaylistPageTable = 2;
} // namespace

PlaylistViewController::PlaylistViewController() : PageBaseViewController (std::make_shared<PlaylistView>())
{
    playlistView().tabType = kPlaylistPageTab;
    playlistView().tableType = kPlaylistPageTable;
}

PlaylistViewController::~PlaylistViewController()
{
    // The observers capture a bare pointer to this page, so they must be gone before the page is.
    platform::NotificationCenter::defaultCenter().removeObserver (this);
    if (playlistView().editing())
        playlistView().endEdit();
}

void PlaylistViewController::viewDidLoad()
{
    PageBaseViewController::viewDidLoad();
    const auto follow = [this] (int mode) {
        auto& view = playlistView();
        // A page opened to choose a playlist for one track keeps that mode whatever the tabs do.
        if (view.mode == PlaylistView::addTrackMode)
            return;
        view.mode = mode;
        view.load();
        createAndAddRightButtonItems();
    };
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver (this, "BrowseNotificationEnterTagEdit", nullptr, [follow] (const platform::Notification&) { follow (PlaylistView::editTrackMode); });
    centre.addObserver (this, "BrowseNotificationExitTagEdit", nullptr, [follow] (const platform::Notification&) { follow (PlaylistView::browseMode); });
}

std::vector<std::shared_ptr<ui::View>> PlaylistViewController::navigationRightButtonItems()
{
    auto& view = playlistView();
    if (view.mode == PlaylistView::addTrackMode)
        return {};
    // Both conditions count: a page left in edit-track mode with no edit running falls through to
    // the ordinary buttons below.
    if (EditStateManager::sharedManager().isEditing() && view.mode == PlaylistView::editTrackMode)
        return { createDoneAddTrackButtonItem(), createCancelAddTrackButtonItem(), createPopHintButtonItem() };
    if (view.editing())
        return { createDoneButtonItem(), createCancelButtonItem(), createPopHintButtonItem() };
    return { createCloseButtonItem(), createEditButtonItem(), createPopHintButtonItem() };
}

void PlaylistViewController::execUpdateTagListDB (const platform::Notification&) { playlistView().load(); }

void PlaylistViewController::onPlaylistUpdated (const platform::Notification&)
{
    // Heard on the posting thread; the list reloads on the main thread.
    std::weak_ptr<ui::ViewController> self = weak_from_this();
    // The page may be gone before the message runs; the weak pointer then locks to null and
    // nothing is reloaded.
    juce::MessageManager::callAsync ([self] {
        if (auto page = std::dynamic_pointer_cast<PlaylistViewController> (self.lock()))
            page->playlistView().load();
    });
}

void PlaylistViewController::pushForTrack (ui::View& from, const AudioID& track, const juce::String& filePath)
{
    auto page = std::make_shared<PlaylistViewController>();
    page->title = "PLAYLISTS";
    page->setAddTrackMode (track, filePath);
    // Without an owning browser page the tab type set by the constructor stays.
    if (auto* owner = dynamic_cast<PageBaseViewController*> (from.parentViewController()))
        page->playlistView().tabType = owner->contentsView()->tabType.load();
    page->playlistView().createSubViews();
    page->playlistView().load();
    pushPageFromView (from, page);
}

} // namespace browser
