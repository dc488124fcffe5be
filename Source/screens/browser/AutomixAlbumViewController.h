#pragma once

#include "AlbumViewController.h"
#include "AutomixAlbumView.h"

#include "Source/screens/deck/AutoMixPlayListView.h"

namespace browser
{

// The automix album picker: the albums (AutomixAlbumView) under a bar
// without buttons. While it lives, an album confirmed on its preview
// ("BrowseNotificationStartAlbumAutomix" with "type" "Album") goes to the
// source list it was opened from (onAlbumSelected), when that still exists.
//
// Threads: the main thread.
class AutomixAlbumViewController : public AlbumViewController
{
public:
    AutomixAlbumViewController() : AlbumViewController (std::make_shared<AutomixAlbumView>()) {}
    ~AutomixAlbumViewController() override;

    std::weak_ptr<deck::AutoMixPlayListView> delegate;

    // The content view's subviews, then its list.
    void createViews();
    std::vector<std::shared_ptr<ui::View>> navigationRightButtonItems() override { return {}; }
    void notificationStartAlbumAutomix (const platform::Notification& n);

protected:
    void viewDidLoad() override;
};

} // namespace browser
