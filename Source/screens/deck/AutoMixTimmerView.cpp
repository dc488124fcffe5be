/*
 * Lists the mix timings as table rows and stores the one that is tapped. The rows come from a copy
 * of the manager's timing item taken in the constructor, while the check mark follows the
 * manager's current mixTiming. A tap goes through onSelect to the manager, then to the delegate,
 * and ends in a reload that moves the check mark.
 */
#include "AutoMixTimmerView.h"

#include "Source/Platform/UI/Font.h"
#include "Source/screens/shell/SizeCompatibility.h"

namespace deck
{
namespace
{
const juce::Colour kTimingText { 230, 230, 230 };
const juce::Colour kTimingCheck { 103, 92, 255 };
} // namespace

AutoMixTimmerView::AutoMixTimmerView (ui::Rect frame, AutoMixPlayListViewDelegate* delegateIn, AutoMixManager& managerIn)
    : ui::View (frame), delegate (delegateIn), manager (managerIn)
{
    tableView = std::make_shared<ui::TableView>();
    tableView->setBackgroundColour (juce::Colours::black);
    tableView->rowHeight = kRowHeight;
    tableView->dataSource = this;
    addSubview (tableView);
    data = manager.menuItems().at (AutoMixManager::kKeyTimmer);
}

void AutoMixTimmerView::layoutSubviews()
{
    tableView->setFrame (getBounds());
}

bool AutoMixTimmerView::isSelected (int value)
{
    // Takes the value from the list's pair, not the row number, so the two need not agree.
    return value == manager.mixTiming();
}

void AutoMixTimmerView::onSelect (int value)
{
    manager.setMixTiming (value);
}

std::shared_ptr<ui::TableViewCell> AutoMixTimmerView::cellForRow (ui::TableView&, ui::TableView::IndexPath path)
{
    auto cell = std::make_shared<ui::TableViewCell> (juce::String());
    cell->selectedColour = juce::Colours::transparentBlack;
    cell->setBackgroundColour (juce::Colours::black);
    cell->textLabel->setFont (shell::SizeCompatibility::FontSize ("HelveticaNeue", 16.0f).value_or (ui::Font::system (16.0f)));
    cell->textLabel->setTextColour (kTimingText);
    // A row outside the list still gets a styled cell, without text or check mark.
    if (path.row < 0 || path.row >= (int) data.valueList.size())
        return cell;
    const auto& [value, text] = data.valueList[(std::size_t) path.row];
    cell->textLabel->setText (text);
    if (isSelected ((int) value))
    {
        cell->accessoryType = ui::TableViewCell::Accessory::checkmark;
        cell->tintColour = kTimingCheck;
    }
    return cell;
}

void AutoMixTimmerView::didSelectRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    table.selectRow (std::nullopt);
    if (path.row < 0 || path.row >= (int) data.valueList.size())
        return;
    // Stored before the delegate is told, because the menu reloads in its didSelectRow and reads
    // mixTiming again then.
    onSelect ((int) data.valueList[(std::size_t) path.row].first);
    if (delegate != nullptr)
        delegate->didSelectRow();
    table.reloadData();
}

} // namespace deck
