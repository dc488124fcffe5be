/*
 * Forwards page-level requests and controller events to the page's table. The table is assigned
 * from outside and may be null, so each method checks it first; without one, events are dropped
 * and the item list is empty.
 */
#include "TablePageView.h"

namespace browser
{

std::vector<db::BrowserItem> TablePageView::getListItem()
{
    return tableView != nullptr ? tableView->getEnumerator().getAllItems() : std::vector<db::BrowserItem>();
}

void TablePageView::reloadVisibleRows()
{
    if (tableView != nullptr)
        tableView->reloadVisibleRowsAtIndexPaths();
}

void TablePageView::onShowPopHint()
{
    // Setting the current offset again ends a running scroll: 120 stays 120, while a pull to -40
    // becomes 0.
    if (tableView != nullptr)
        tableView->setContentOffset (std::max (0.0, tableView->contentOffset()));
}

void TablePageView::deviceMidiRotaryValue (int value, int deckNo)
{
    if (tableView != nullptr)
        tableView->deviceMidiRotaryValue (value, deckNo);
}

void TablePageView::deviceMidiRotaryOn (bool on, int deckNo, bool forward)
{
    if (tableView != nullptr)
        tableView->deviceMidiRotaryOn (on, deckNo, forward);
}

void TablePageView::deviceMidiLoadOn (bool on, int deckNo)
{
    if (tableView != nullptr)
        tableView->deviceMidiLoadOn (on, deckNo);
}

} // namespace browser
