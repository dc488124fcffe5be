/*
 * Builds and drives the table pop-ups through which the deck screen offers a choice. A chooser is
 * wrapped by present in a navigation controller, which the caller then holds weakly. Its host view
 * sizes and reloads the table at layout, and the data source builds rows through cell. A tap goes
 * to markTapped, which moves the tick, and dismissSoon closes the pop-up a moment later. No state
 * is kept here: what links the steps is the caller's weak navigation reference and the table's
 * pointer to its data source.
 */
#include "PerformancePopupTable.h"

#include "JogMainViewController.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/UI/Clock.h"

namespace deck
{

namespace
{
const juce::Colour kPopupBackground (200, 200, 200), kPopupCell (225, 225, 225), kPopupLines (185, 185, 185);
}

PerformancePopupTable::HostView::HostView (std::function<ui::TableView*()> tableOf) : table (std::move (tableOf))
{
    setBackgroundColour (kPopupBackground);
}

void PerformancePopupTable::HostView::layoutSubviews()
{
    // The table is asked for at each layout instead of being held, so a layout that runs before
    // the chooser has made its table does nothing.
    if (auto* shown = table ? table() : nullptr)
    {
        shown->setFrame (getBounds());
        shown->reloadData();
    }
}

std::shared_ptr<ui::NavigationController> PerformancePopupTable::present (JogMainViewController& screen, std::shared_ptr<ui::ViewController> root,
                                                                          std::weak_ptr<ui::NavigationController>& navigation)
{
    // On this early return navigation is left as it was, so a caller must test the result and not
    // the weak reference.
    if (screen.presentedViewController() != nullptr)
        return nullptr;
    auto shown = std::make_shared<ui::NavigationController> (std::move (root));
    // addCancel locks this reference and skips the bar when it is empty, so it has to be set
    // before the chooser adds its button.
    navigation = shown;
    shown->presentationStyle = ui::ViewController::PresentationStyle::fullScreen;
    if (shown->getView() != nullptr && shown->navigationBar != nullptr)
        shown->navigationBar->setBackgroundColour (kPopupLines);
    if (shown->titleLabel != nullptr)
        shown->titleLabel->setTextColour (juce::Colours::black);
    screen.present (shown, true);
    return shown;
}

std::shared_ptr<ui::TableView> PerformancePopupTable::makeTable (ui::TableView::DataSource& source)
{
    auto table = std::make_shared<ui::TableView>();
    table->setBackgroundColour (kPopupBackground);
    // The table takes the address of source, and markTapped reads through it later, so source must
    // stay alive as long as the table can use it.
    table->dataSource = &source;
    return table;
}

std::shared_ptr<ui::TableViewCell> PerformancePopupTable::cell (ui::TableView& table, const juce::String& text)
{
    // A reused cell still carries the look of the row it showed before, including the tick and
    // darker selection colour from markTapped. That is why everything below is set again for old
    // and new cells alike.
    auto row = table.dequeueReusableCell ("cell");
    if (row == nullptr)
        row = std::make_shared<ui::TableViewCell> ("cell");
    row->setBackgroundColour (kPopupCell);
    row->selectedColour = kPopupCell;
    row->separatorColour = kPopupLines;
    row->tintColour = juce::Colour (0, 122, 255);
    row->accessoryType = ui::TableViewCell::Accessory::none;
    row->textLabel->setFont (juce::Font (17.0f));
    row->textLabel->setTextColour (juce::Colours::black);
    row->textLabel->setText (text);
    return row;
}

std::shared_ptr<ui::Button> PerformancePopupTable::addCancel (const std::weak_ptr<ui::NavigationController>& navigation,
                                                              const ui::ViewController& controller, std::function<void()> action)
{
    auto button = std::make_shared<ui::Button> (ui::Rect (0.0, 0.0, 80.0, 32.0));
    button->setTitle (platform::LocalizedString::get ("CommonButtunCancel"));
    button->setTitleColour (juce::Colours::black);
    // The action is called without a test, so it must hold a callable.
    button->addTarget (ui::Control::touchUpInside, [action = std::move (action)] (ui::Control&, ui::Control::Event) { action(); });
    // With the navigation controller gone, the button is still made and returned, but it is placed
    // in no bar.
    if (auto shown = navigation.lock())
        shown->setRightBarItems (controller, { button });
    return button;
}

void PerformancePopupTable::markTapped (ui::TableView& table, ui::TableView::IndexPath path)
{
    table.selectRow (path);
    if (table.dataSource == nullptr)
        return;
    for (int s = 0; s < table.dataSource->numberOfSections (table); ++s)
        for (int r = 0; r < table.dataSource->numberOfRows (table, s); ++r)
            if (auto* row = table.cellForRow ({ s, r }))
            {
                // Rows for which the table gives no cell are skipped, so the tick is set just on
                // cells that exist at this moment.
                const bool tapped = path == ui::TableView::IndexPath { s, r };
                row->accessoryType = tapped ? ui::TableViewCell::Accessory::checkmark : ui::TableViewCell::Accessory::none;
                // cell gives rows the same colour selected or not (225), so a selection shows no
                // change until this darker grey (170) is put on the tapped row.
                if (tapped)
                    row->selectedColour = juce::Colour (170, 170, 170);
                row->setNeedsDisplay();
            }
}

void PerformancePopupTable::dismissSoon (const std::weak_ptr<ui::NavigationController>& navigation)
{
    // The callback holds a weak copy: the wait does not keep the pop-up alive, and if it has gone
    // by then nothing happens.
    ui::Clock::shared().callAfter (0.1, [navigation] {
        if (auto shown = navigation.lock())
            shown->dismiss (true);
    });
}

} // namespace deck
