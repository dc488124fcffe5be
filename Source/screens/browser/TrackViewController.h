#pragma once

#include "PageBaseViewController.h"
#include "TrackView.h"

namespace browser
{

// The track list's page: its content view is a TrackView; a changed
// library row reloads the rows on screen.
//
// Threads: the main thread.
class TrackViewController : public PageBaseViewController
{
public:
    TrackViewController();

    TrackView& trackView() const { return static_cast<TrackView&> (*contentsView()); }
    void execUpdateMainDB (const platform::Notification& n) override;
};

} // namespace browser
