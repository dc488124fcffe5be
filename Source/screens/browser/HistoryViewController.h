#pragma once

#include "HistoryView.h"
#include "PageBaseViewController.h"

namespace browser
{

// The history tab's page: a HistoryView. Its bar: Done and Cancel of a
// playlist being filled while one is; Done and Cancel while editing; else
// Close and Edit; always the help. A change of the history reloads the
// list; a page that goes while editing keeps the deletions.
//
// Threads: the main thread.
class HistoryViewController : public PageBaseViewController
{
public:
    HistoryViewController();
    ~HistoryViewController() override;

    HistoryView& historyView() const { return static_cast<HistoryView&> (*contentsView()); }
    std::vector<std::shared_ptr<ui::View>> navigationRightButtonItems() override;
    void execUpdateHistoryDB (const platform::Notification& n) override;
};

} // namespace browser
