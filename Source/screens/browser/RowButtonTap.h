#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/TableView.h"

#include <functional>

namespace browser
{

// The table's tap takes every touch that ends on one of its rows, so a
// button inside a row never sees its touch end there: the button's touch
// down notes its action, and the list, told of the row's tap, runs it
// instead of choosing the row. A note for another row (a touch that became
// a scroll) is dropped.
//
// Threads: the main thread.
struct RowButtonTap
{
    // `button` lies in `cell`; `action` is what a tap on it does.
    static void attach (ui::Button& button, ui::View& cell, std::function<void()> action);
    // True, after running the noted action, when the row's tap began on a
    // noted button of that row.
    static bool take (ui::TableView& table, ui::TableView::IndexPath path);
};

} // namespace browser
