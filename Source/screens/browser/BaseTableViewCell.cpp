/*
 * Gives table rows a shared look and state. The constructor builds the border and overlays,
 * layoutSubviews gives them their frames, and both highlighting and selection go through
 * updateCellColor to pick the background. That choice also depends on one function shared by all
 * cells, which another part of the program must set before a row can turn purple.
 */
#include "BaseTableViewCell.h"

#include "Source/Platform/UI/Screen.h"
#include "Source/screens/shell/UIImageQLVEX.h"

namespace browser
{

namespace
{
const juce::Colour kSelectedRow (65, 56, 176);
const juce::Colour kBorder (46, 46, 50);
} // namespace

std::function<bool()>& BaseTableViewCell::isConnectDevice()
{
    // Built on first use; callers assign the function through the returned reference.
    static std::function<bool()> connected;
    return connected;
}

BaseTableViewCell::BaseTableViewCell (const juce::String& reuseIdentifier) : ui::TableViewCell (reuseIdentifier)
{
    setBackgroundColour (juce::Colours::black);
    textLabel->setHidden (true);
    detailLabel->setHidden (true);
    createAndAddOverlayViews();
}

void BaseTableViewCell::createAndAddOverlayViews()
{
    // A later call only restacks. Each view goes to the front in turn, so selectOverlay ends on
    // top, with disableOverlay and then border beneath it.
    if (border != nullptr)
    {
        for (auto* view : { border.get(), (ui::View*) disableOverlay.get(), (ui::View*) selectOverlay.get() })
            bringSubviewToFront (view);
        return;
    }
    border = std::make_shared<ui::View>();
    border->setBackgroundColour (kBorder);
    border->userInteractionEnabled = false;
    addSubview (border);
    disableOverlay = std::make_shared<shell::DisableOverlay>();
    selectOverlay = std::make_shared<shell::SelectionOverlay>();
    addSubview (disableOverlay);
    addSubview (selectOverlay);
}

void BaseTableViewCell::clear()
{
    section = 0;
    row = 0;
    cellEditing = false;
    disableOverlay->setHidden (true);
    selectOverlay->setHidden (true);
    updateCellColor (false);
}

void BaseTableViewCell::setProperty (int sectionIn, int rowIn, bool editing)
{
    section = sectionIn;
    row = rowIn;
    cellEditing = editing;
}

void BaseTableViewCell::setHighlighted (bool highlighted)
{
    updateCellColor (highlighted);
    selectOverlay->setHidden (! highlighted);
}

void BaseTableViewCell::setSelected (bool selected)
{
    ui::TableViewCell::setSelected (selected);
    updateCellColor (selected);
}

void BaseTableViewCell::updateCellColor (bool flag)
{
    const auto& connected = isConnectDevice();
    // An unset function tests false before the call is reached; calling an empty std::function
    // would throw.
    setBackgroundColour (flag && connected && connected() ? kSelectedRow : juce::Colours::black);
}

std::shared_ptr<ui::Button> BaseTableViewCell::createTagButton()
{
    auto button = std::make_shared<ui::Button>();
    button->setBackgroundColour (juce::Colours::transparentBlack);
    button->setImage (shell::UIImageQLVEX::checkImageName ("btn_brws_add_1nrm"));
    button->setImage (shell::UIImageQLVEX::checkImageName ("btn_brws_check_1nrm"), ui::Control::selected);
    return button;
}

ui::Rect BaseTableViewCell::borderRect() const
{
    const double line = ui::Screen::scaledValue (1.0);
    // With a height of 44 and a line of 0.5, the strip starts at y = 43.5 and ends at the cell's
    // bottom edge.
    return { 0.0, height() - line, width(), line };
}

void BaseTableViewCell::layoutSubviews()
{
    border->setFrame (borderRect());
    disableOverlay->setFrame (getBounds());
    selectOverlay->setFrame (getBounds());
}

void BaseTableViewCell::draw (juce::Graphics&)
{
    // The row's own colours only: no platform selection or separator.
}

} // namespace browser
