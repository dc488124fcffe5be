#pragma once

#include "GenreView.h"
#include "PageBaseViewController.h"

namespace browser
{

// The GENRE page (its content view a GenreView): the genre list arriving,
// a log-in and a log-out each load the list again on the main queue. Its
// bar shows close and help.
//
// Threads: the main thread; the genre list's arrival is heard on the
// facade's queue thread and moves there.
class GenreViewController : public PageBaseViewController
{
public:
    GenreViewController() : GenreViewController (std::make_shared<GenreView>()) {}
    ~GenreViewController() override;

    GenreView& genreView() const { return static_cast<GenreView&> (*contentsView()); }

    std::vector<std::shared_ptr<ui::View>> navigationRightButtonItems() override;
    void onGenreUpdated (const platform::Notification& n) override;
    void onLogOut (const platform::Notification& n) override;
    void onLogIn (const platform::Notification& n);

protected:
    explicit GenreViewController (std::shared_ptr<GenreView> content) : PageBaseViewController (std::move (content)) {}
    void viewDidLoad() override;
};

} // namespace browser
