#pragma once

#include "BaseTableViewCell.h"

#include <functional>

namespace browser
{

// A leftward swipe across a row asks its list to delete the row (at the
// cell's position when the swipe ends). Added once, when the list makes the
// cell; the list decides whether the row can be deleted.
//
// Threads: the main thread.
void addSwipeToDelete (BaseTableViewCell& cell, std::function<void (ui::TableView::IndexPath)> deleteRow);

} // namespace browser
