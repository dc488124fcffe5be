/*
 * Runs a one-section pop-up that lists effect names and reports the tapped one. present() sets the
 * title and the ticked row before the view loads; viewDidLoad() then makes the table and fills
 * both name arrays. The title decides which array list() serves, so the row count, the cells and
 * the tap check stay in step. A tap ends in a posted notification, and applying the effect is left
 * to whoever listens.
 */
#include "PerformancePopupFxXyTableViewController.h"

#include "JogMainViewController.h"
#include "PerformanceFxXyView.h"
#include "PerformancePopupTable.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/NotificationCenter.h"

namespace deck
{

std::shared_ptr<ui::NavigationController> PerformancePopupFxXyTableViewController::present (JogMainViewController& screen, int tag, bool beat,
                                                                                            int selected)
{
    auto chooser = std::make_shared<PerformancePopupFxXyTableViewController> (tag);
    // The title is also the mode switch: showsBeatEffects() compares it with "FX", so translating
    // or rewording it would make a beat chooser list the colour effects.
    chooser->title = beat ? "FX" : "CFX";
    (beat ? chooser->SelectFx_ : chooser->SelectCfx_) = selected;
    return PerformancePopupTable::present (screen, chooser, chooser->navigation);
}

PerformancePopupFxXyTableViewController::PerformancePopupFxXyTableViewController (int tag) : Tag_ (tag) {}

PerformancePopupFxXyTableViewController::~PerformancePopupFxXyTableViewController()
{
    // The table is shared and may outlive this controller, so its link back here is cut first. It
    // is null if the view never loaded.
    if (table != nullptr)
        table->dataSource = nullptr;
}

std::shared_ptr<ui::View> PerformancePopupFxXyTableViewController::loadView()
{
    // The table is fetched through a callback because it does not exist yet here; viewDidLoad()
    // makes it.
    return std::make_shared<PerformancePopupTable::HostView> ([this] { return table.get(); });
}

void PerformancePopupFxXyTableViewController::viewDidLoad()
{
    table = PerformancePopupTable::makeTable (*this);
    getView()->addSubview (table);
    cancelButton = PerformancePopupTable::addCancel (navigation, *this, [this] { closePopup(); });
    // Both arrays are filled whatever the title is, and cleared first so that a repeated load
    // cannot double the names.
    FxTitleArray_.clear();
    CfxTitleArray_.clear();
    for (int i = 0; i < PerformanceFxXyView::kBeatEffects; ++i)
        FxTitleArray_.add (platform::LocalizedString::get (PerformanceFxXyView::beatKey (i)));
    for (int i = 0; i < PerformanceFxXyView::kColourEffects; ++i)
        CfxTitleArray_.add (platform::LocalizedString::get (PerformanceFxXyView::colourKey (i)));
}

std::shared_ptr<ui::TableViewCell> PerformancePopupFxXyTableViewController::cellForRow (ui::TableView& t, ui::TableView::IndexPath path)
{
    auto cell = PerformancePopupTable::cell (t, list()[path.row]);
    const int current = showsBeatEffects() ? SelectFx_ : SelectCfx_;
    if (path.row == current)
    {
        cell->accessoryType = ui::TableViewCell::Accessory::checkmark;
        t.selectRow (path);
    }
    return cell;
}

void PerformancePopupFxXyTableViewController::tapRow (int row)
{
    if (row < 0 || row >= list().size())
        return;
    if (table != nullptr)
        PerformancePopupTable::markTapped (*table, { 0, row });
    juce::NamedValueSet info;
    juce::String name;
    // For example, tag 2 and row 3 post "updatePerformanceXyFilter2" with select 3, while tag 4
    // and row 3 post "updateCfxBtn" with title 3 and deck 2.
    if (Tag_ <= 2)
    {
        name = "updatePerformanceXyFilter" + juce::String (Tag_);
        info.set ("title", title);
        info.set ("select", row);
    }
    else
    {
        name = "updateCfxBtn";
        info.set ("title", row);
        info.set ("deck", Tag_ - 2);
    }
    platform::NotificationCenter::defaultCenter().post (name, this, info);
    PerformancePopupTable::dismissSoon (navigation);
}

void PerformancePopupFxXyTableViewController::closePopup()
{
    if (auto nav = navigation.lock())
        nav->dismiss (true);
}

} // namespace deck
