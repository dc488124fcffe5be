/*
 * Turns the controller's browse events into selection moves and calls to the list's delegate. A
 * turn works out a target row and hands it to deviceMidiRotaryValueRowAtIndexPath, which selects,
 * scrolls and reports it; press and load then act on that selection.
 */
#include "DeviceTableView.h"

#include "Source/Platform/UI/NavigationController.h"
#include "Source/screens/deck/CautionAlert.h"

namespace browser
{

void DeviceTableView::deviceMidiRotaryValue (int value, int deckNo)
{
    // A pop-up menu or picker over the list goes first.
    if (auto* owner = parentViewController())
        if (auto* shown = owner->presentedViewController(); shown != nullptr && dynamic_cast<ui::NavigationController*> (shown) != nullptr)
            shown->dismiss (false);
    const auto selected = indexPathForSelectedRow();
    if (! selected.has_value())
    {
        // The first row on screen.
        std::optional<IndexPath> first;
        // A row that has no cell is taken to be off screen, so the walk begins at what the user
        // sees rather than at the top of the list.
        for (int section = 0; section < numOfSections() && ! first.has_value(); ++section)
            for (int row = 0; row < numOfRowsInSection (section); ++row)
                if (cellForRow ({ section, row }) != nullptr)
                {
                    first = IndexPath { section, row };
                    break;
                }
        if (first.has_value())
            deviceMidiRotaryValueRowAtIndexPath (*first, deckNo);
        return;
    }
    // Only the sign counts: 5 moves one row just as 1 does, and 0 moves down.
    const int direction = value < 0 ? -1 : 1;
    IndexPath target { selected->section, selected->row + direction };
    if (target.row < 0 || target.row >= numOfRowsInSection (target.section))
    {
        // With sections of 3, 0 and 2 rows, a step down from the last row of section 0 lands on
        // row 0 of section 2, and a step up from there returns to row 2 of section 0. Past either
        // end the selection stays and the delegate hears nothing.
        int section = selected->section + direction;
        while (section >= 0 && section < numOfSections() && numOfRowsInSection (section) == 0)
            section += direction;
        if (section < 0 || section >= numOfSections())
            return;
        target = { section, direction > 0 ? 0 : numOfRowsInSection (section) - 1 };
    }
    deviceMidiRotaryValueRowAtIndexPath (target, deckNo);
}

void DeviceTableView::deviceMidiRotaryValueRowAtIndexPath (IndexPath path, int deckNo)
{
    if (path.section >= 0 && path.section < numOfSections() && path.row >= 0 && path.row < numOfRowsInSection (path.section))
    {
        selectRow (path);
        const auto row = rectForRow (path);
        // The row's rectangle is relative to the visible area, so the offset is added to get a
        // content position. In a table 400 high with 1000 of content, a row centred at 700 scrolls
        // to 500, and one at 900 is held at 600.
        const double middle = row.getCentreY() + contentOffset() - height() / 2.0;
        setContentOffset (std::max (0.0, std::min (middle, contentHeight() - height())));
    }
    if (tableDelegate != nullptr)
        tableDelegate->deviceRotaryValueRowAtIndexPath (path, deckNo);
}

void DeviceTableView::deviceMidiRotaryOn (bool, int deckNo, bool forward)
{
    // A press with nothing selected is reported for row 0 of section 0, while a load without a
    // selection is dropped.
    if (tableDelegate != nullptr)
        tableDelegate->deviceRotaryOnRowAtIndexPath (indexPathForSelectedRow().value_or (IndexPath { 0, 0 }), deckNo, forward);
}

void DeviceTableView::deviceMidiLoadOn (bool, int deckNo)
{
    if (deck::CautionAlert::cautionAlertSlot().alert != nullptr)
        return;
    if (const auto selected = indexPathForSelectedRow(); selected.has_value() && tableDelegate != nullptr)
        tableDelegate->deviceLoadOnRowAtIndexPath (*selected, deckNo);
}

} // namespace browser
