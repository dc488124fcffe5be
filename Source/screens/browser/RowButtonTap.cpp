/*
 * Carries a button's action from its touch down to the row tap that follows, through one slot
 * shared by every table, so a newer touch down replaces the older note.
 */
#include "RowButtonTap.h"

namespace browser
{
namespace
{
struct PendingRowButton
{
    std::weak_ptr<ui::View> cell;
    std::function<void()> action;
};

PendingRowButton& pendingRowButton()
{
    static PendingRowButton pending;
    return pending;
}
} // namespace

void RowButtonTap::attach (ui::Button& button, ui::View& cell, std::function<void()> action)
{
    // The button lives inside the cell: the cell outlives its targets.
    button.addTarget (ui::Control::touchDown, [&cell, action = std::move (action)] (ui::Control& sender, ui::Control::Event) {
        if (sender.isEnabled())
            pendingRowButton() = { cell.weak_from_this(), action };
    });
}

bool RowButtonTap::take (ui::TableView& table, ui::TableView::IndexPath path)
{
    // Emptied before the checks, so a note that doesn't match is gone and can't run on a later
    // tap.
    auto pending = std::exchange (pendingRowButton(), {});
    const auto cell = pending.cell.lock();
    if (cell == nullptr || cell.get() != table.cellForRow (path) || ! pending.action)
        return false;
    pending.action();
    return true;
}

} // namespace browser
