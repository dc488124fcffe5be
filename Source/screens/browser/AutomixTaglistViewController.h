#pragma once

#include "AutomixTaglistView.h"
#include "PageBaseViewController.h"

namespace browser
{

// One of the application's playlists previewed in the automix playlist
// picker, titled with its name, with the one start button
// ("Automix_PlaylistSelected") that names it as the source:
// "BrowseNotificationStartAutomix" with "type" "Qamo", "id" the playlist's
// id and "title" the page's title.
//
// Threads: the main thread.
class AutomixTaglistViewController : public PageBaseViewController
{
public:
    explicit AutomixTaglistViewController (db::TaglistInfoContainer info);

    AutomixTaglistView& taglistView() const { return static_cast<AutomixTaglistView&> (*contentsView()); }
    std::vector<std::shared_ptr<ui::View>> navigationRightButtonItems() override;
    void onStartAutomix();
};

} // namespace browser
