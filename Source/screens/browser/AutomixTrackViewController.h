#pragma once

#include "AutomixTrackView.h"
#include "PageBaseViewController.h"

namespace browser
{

// An album's tracks previewed in the automix album picker, with the one
// start button ("Automix_PlaylistSelected") that names the album as the
// source: "BrowseNotificationStartAlbumAutomix" with "type" "Album", "id"
// the album's id and "title" the page's title.
//
// Threads: the main thread.
class AutomixTrackViewController : public PageBaseViewController
{
public:
    static constexpr const char* kNotification = "BrowseNotificationStartAlbumAutomix";

    AutomixTrackViewController() : PageBaseViewController (std::make_shared<AutomixTrackView>()) {}

    AutomixTrackView& trackView() const { return static_cast<AutomixTrackView&> (*contentsView()); }
    std::vector<std::shared_ptr<ui::View>> navigationRightButtonItems() override;
    void onStartAutomix();
};

} // namespace browser
