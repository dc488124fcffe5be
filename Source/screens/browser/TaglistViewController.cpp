/*
 * Runs the page around one playlist view: it sets the view up, picks the bar buttons for the
 * current mode and reloads rows when the database reports changes. The view reports its add action
 * through the delegate, and the page forwards it to the base class. Both have to be detached when
 * the page goes.
 */
#include "TaglistViewController.h"

#include "EditStateManager.h"

namespace browser
{
namespace
{
constexpr int kPlaylistsTab = 6;
constexpr const char* kPlaylistItemChanged = "DBNotificationUpdatePlaylistItem";
} // namespace

TaglistViewController::TaglistViewController (db::TaglistInfoContainer info, bool addTrackMode, const AudioID& track,
                                              const juce::String& filePath)
    : PageBaseViewController (std::make_shared<TaglistView>())
{
    // The name is copied before info is moved into the view further down.
    title = info.name;
    auto& view = taglistView();
    view.delegate = this;
    view.tabType = kPlaylistsTab;
    view.tableType = 0;
    if (addTrackMode)
        view.setAddTrackMode (true, track, filePath);
    view.setTaglistInfo (std::move (info));
    view.createSubViews();
    view.load();
}

TaglistViewController::~TaglistViewController()
{
    // The observer's closure holds this page by plain pointer, so it has to be removed before the
    // page is gone.
    platform::NotificationCenter::defaultCenter().removeObserver (this);
    auto& view = taglistView();
    view.delegate = nullptr;
    if (view.editing())
        view.endEdit();
}

void TaglistViewController::viewDidLoad()
{
    PageBaseViewController::viewDidLoad();
    platform::NotificationCenter::defaultCenter().addObserver (this, kPlaylistItemChanged, nullptr, [this] (const platform::Notification& n) {
        // A notice without a playlist id counts for every list; one with an id reloads only the
        // matching page.
        if (! n.userInfo.contains ("playlistID") || (std::int64_t) (juce::int64) n.userInfo["playlistID"] == taglistView().taglistInfo->taglistID)
            taglistView().load();
    });
}

std::vector<std::shared_ptr<ui::View>> TaglistViewController::navigationRightButtonItems()
{
    if (taglistView().addTrackMode)
        return { createCloseButtonItem(), createPopHintButtonItem() };
    if (taglistView().editing())
        return { createDoneButtonItem(), createCancelButtonItem(), createPopHintButtonItem() };
    return { createCloseButtonItem(), createEditButtonItem(), createPopHintButtonItem() };
}

void TaglistViewController::execUpdateTagListDB (const platform::Notification&)
{
    taglistView().load();
}

void TaglistViewController::execUpdateMainDB (const platform::Notification& n)
{
    const AudioID track { (std::int32_t) (int) n.userInfo["audioType"], (std::int64_t) n.userInfo["uniqueID"].operator juce::int64(), 1 };
    taglistView().reloadAudioID (track);
}

void TaglistViewController::onAddTrack (std::int64_t taglistID)
{
    // The open edit is finished first, so that tracks are not added in the middle of it.
    if (taglistView().editing())
        execDone();
    execAddTracks (taglistID);
}

} // namespace browser
