/*
 * Hosts the history list, chooses the bar's buttons from the current edit state and reloads the
 * list when the history changes.
 */
#include "HistoryViewController.h"

#include "EditStateManager.h"

namespace browser
{
namespace
{
constexpr int kHistoryPageTable = 6;
} // namespace

HistoryViewController::HistoryViewController() : PageBaseViewController (std::make_shared<HistoryView>())
{
    historyView().tableType = kHistoryPageTable;
}

// Releases a savepoint that is still open. The base class is destroyed after this body, so the
// content view is still there.
HistoryViewController::~HistoryViewController()
{
    if (historyView().editing())
        historyView().endEdit();
}

std::vector<std::shared_ptr<ui::View>> HistoryViewController::navigationRightButtonItems()
{
    // Filling a playlist comes first, even if the list itself is being edited.
    if (EditStateManager::sharedManager().isEditing())
        return { createDoneAddTrackButtonItem(), createCancelAddTrackButtonItem(), createPopHintButtonItem() };
    if (historyView().editing())
        return { createDoneButtonItem(), createCancelButtonItem(), createPopHintButtonItem() };
    return { createCloseButtonItem(), createEditButtonItem(), createPopHintButtonItem() };
}

void HistoryViewController::execUpdateHistoryDB (const platform::Notification& n)
{
    PageBaseViewController::execUpdateHistoryDB (n);
    // This reload is also what removes a deleted day's row.
    historyView().load();
}

} // namespace browser
