/*
 * Turns the end of a left swipe on a table cell into a delete request carrying the cell's section
 * and row.
 */
#include "SwipeToDelete.h"

#include "Source/Platform/UI/GestureRecognizer.h"

namespace browser
{

void addSwipeToDelete (BaseTableViewCell& cell, std::function<void (ui::TableView::IndexPath)> deleteRow)
{
    // The cell is captured by reference and must outlive the recognizer.
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer> ([&cell, deleteRow = std::move (deleteRow)] (ui::GestureRecognizer& g) {
        if (g.getState() == ui::GestureRecognizer::State::ended)
            deleteRow ({ cell.section, cell.row });
    });
    swipe->direction = ui::SwipeGestureRecognizer::left;
    cell.addGestureRecognizer (swipe);
}

} // namespace browser
