#pragma once

#include "AutomixMyMusicView.h"
#include "PageBaseViewController.h"

namespace browser
{

// A music-folder playlist's tracks previewed in the automix playlist
// picker, with the one start button ("Automix_PlaylistSelected") that names
// the list as the source: "BrowseNotificationStartAutomix" with "type" the
// group text, "id" the list's id and "title" the page's title.
//
// Threads: the main thread.
class AutomixMyMusicViewController : public PageBaseViewController
{
public:
    static constexpr const char* kNotification = "BrowseNotificationStartAutomix";

    AutomixMyMusicViewController() : PageBaseViewController (std::make_shared<AutomixMyMusicView>()) {}

    AutomixMyMusicView& trackView() const { return static_cast<AutomixMyMusicView&> (*contentsView()); }
    // The playlist group the list belongs to.
    virtual juce::String groupText() const { return "MyMusic"; }
    // The streaming playlist previewed, if any.
    std::optional<db::StreamPlaylist> streamPlaylist;

    std::vector<std::shared_ptr<ui::View>> navigationRightButtonItems() override;
    void onStartAutomix();
};

} // namespace browser
