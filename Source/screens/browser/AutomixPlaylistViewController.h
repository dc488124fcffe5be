#pragma once

#include "AutomixSelectPlaylistView.h"
#include "PageBaseViewController.h"

#include "Source/screens/deck/AutoMixPlayListView.h"

namespace browser
{

// The automix playlist picker: the playlist groups (AutomixSelectPlaylistView)
// under a bar without buttons; a streaming playlist page arriving reloads
// them. While it lives, a list confirmed on a preview
// ("BrowseNotificationStartAutomix") goes to the source list it was opened
// from as (section, id): "Qamo" 0, "MyMusic" 1, "Beatport" 2, any other
// type 3.
//
// Threads: the main thread; the playlists' arrival is heard on the facade's
// queue thread and moves there.
class AutomixPlaylistViewController : public PageBaseViewController
{
public:
    AutomixPlaylistViewController() : PageBaseViewController (std::make_shared<AutomixSelectPlaylistView>()) {}
    ~AutomixPlaylistViewController() override;

    std::weak_ptr<deck::AutoMixPlayListView> delegate;

    AutomixSelectPlaylistView& playlistView() const { return static_cast<AutomixSelectPlaylistView&> (*contentsView()); }
    void createViews();
    std::vector<std::shared_ptr<ui::View>> navigationRightButtonItems() override { return {}; }
    void onPlaylistUpdated (const platform::Notification& n) override;
    void notificationStartAutomix (const platform::Notification& n);
    // The section of a group text.
    static int sectionOf (const juce::String& type);

protected:
    void viewDidLoad() override;
};

} // namespace browser
