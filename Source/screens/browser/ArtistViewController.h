#pragma once

#include "ArtistView.h"
#include "PageBaseViewController.h"

namespace browser
{

// The ARTISTS page: its content view is an ArtistView. Its bar shows close
// and help, or done and cancel while a playlist is being filled.
//
// Threads: the main thread.
class ArtistViewController : public PageBaseViewController
{
public:
    ArtistViewController() : ArtistViewController (std::make_shared<ArtistView>()) {}

    ArtistView& listView() const { return static_cast<ArtistView&> (*contentsView()); }
    std::vector<std::shared_ptr<ui::View>> navigationRightButtonItems() override;

protected:
    explicit ArtistViewController (std::shared_ptr<ArtistView> content) : PageBaseViewController (std::move (content)) {}
};

} // namespace browser
