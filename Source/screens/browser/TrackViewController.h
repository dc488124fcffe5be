#pragma once

#include "PageBaseViewController.h"
#include "TrackView.h"

namespace browser
{

// The track list's page: its content view is a TrackView; a changed
// library row reloads the rows on screen. Its bar shows close and help;
// Files adds edit (done and cancel while editing), a playlist being filled
// done and cancel of that instead of close.
//
// Threads: the main thread.
class TrackViewController : public PageBaseViewController
{
public:
    TrackViewController();

    TrackView& trackView() const { return static_cast<TrackView&> (*contentsView()); }
    ~TrackViewController() override;
    void execUpdateMainDB (const platform::Notification& n) override;
    std::vector<std::shared_ptr<ui::View>> navigationRightButtonItems() override;

protected:
    explicit TrackViewController (std::shared_ptr<TrackView> content) : PageBaseViewController (std::move (content)) {}
    void viewDidLoad() override;
};

} // namespace browser
