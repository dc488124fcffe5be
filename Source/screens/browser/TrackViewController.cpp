/*
 * Hosts a TrackView as a browser page, choosing its navigation bar buttons from the edit state and
 * passing notifications on to it. Observers are added in viewDidLoad() and removed in the
 * destructor, since their callbacks capture this.
 */
#include "TrackViewController.h"

#include "EditStateManager.h"

namespace browser
{

TrackViewController::TrackViewController() : PageBaseViewController (std::make_shared<TrackView>()) {}

TrackViewController::~TrackViewController() { platform::NotificationCenter::defaultCenter().removeObserver (this); }

void TrackViewController::viewDidLoad()
{
    PageBaseViewController::viewDidLoad();
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver (this, "BrowseNotificationreCreateNavigationBar", nullptr,
                        [this] (const platform::Notification&) { createAndAddRightButtonItems(); });
    centre.addObserver (this, "kNotifySCNetworkChange", nullptr, [this] (const platform::Notification&) { trackView().reloadVisibleRows(); });
}

std::vector<std::shared_ptr<ui::View>> TrackViewController::navigationRightButtonItems()
{
    constexpr int kFilesMode = 3;
    // Filling a playlist comes before the view's own edit, so its Done and Cancel show in either
    // library mode. Otherwise only the files mode offers Edit, or Done and Cancel once editing()
    // is true.
    if (EditStateManager::sharedManager().isEditing())
        return { createDoneAddTrackButtonItem(), createCancelAddTrackButtonItem(), createPopHintButtonItem() };
    if (trackView().tabMode == kFilesMode)
    {
        if (trackView().editing())
            return { createDoneButtonItem(), createCancelButtonItem(), createPopHintButtonItem() };
        return { createCloseButtonItem(), createEditButtonItem(), createPopHintButtonItem() };
    }
    return { createCloseButtonItem(), createPopHintButtonItem() };
}

void TrackViewController::execUpdateMainDB (const platform::Notification& n)
{
    // The id is rebuilt from the notification's two numbers, though TrackView redraws its visible
    // rows whichever track it names.
    const AudioID track { (std::int32_t) (int) n.userInfo["audioType"], (std::int64_t) n.userInfo["uniqueID"].operator juce::int64(), 1 };
    trackView().reloadAudioID (track);
}

} // namespace browser
