#include "PerformancePopupFxXyTableViewController.h"

#include "JogMainViewController.h"
#include "PerformanceFxXyView.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Clock.h"

namespace deck
{

namespace
{
const juce::Colour kXyChooserCell (225, 225, 225);
}

class PerformancePopupFxXyTableViewController::ListView : public ui::View
{
public:
    explicit ListView (PerformancePopupFxXyTableViewController& o) : owner (o) { setBackgroundColour (juce::Colour (200, 200, 200)); }
    void layoutSubviews() override
    {
        if (owner.table != nullptr)
        {
            owner.table->setFrame (getBounds());
            owner.table->reloadData();
        }
    }

private:
    PerformancePopupFxXyTableViewController& owner;
};

std::shared_ptr<ui::NavigationController> PerformancePopupFxXyTableViewController::present (JogMainViewController& screen, int tag, bool beat,
                                                                                            int selected)
{
    if (screen.presentedViewController() != nullptr)
        return nullptr;
    auto chooser = std::make_shared<PerformancePopupFxXyTableViewController> (tag);
    chooser->title = beat ? "FX" : "CFX";
    (beat ? chooser->SelectFx_ : chooser->SelectCfx_) = selected;
    auto navigation = std::make_shared<ui::NavigationController> (chooser);
    chooser->navigation = navigation;
    navigation->presentationStyle = ui::ViewController::PresentationStyle::fullScreen;
    if (navigation->getView() != nullptr && navigation->navigationBar != nullptr)
        navigation->navigationBar->setBackgroundColour (juce::Colour (185, 185, 185));
    if (navigation->titleLabel != nullptr)
        navigation->titleLabel->setTextColour (juce::Colours::black);
    screen.present (navigation, true);
    return navigation;
}

PerformancePopupFxXyTableViewController::PerformancePopupFxXyTableViewController (int tag) : Tag_ (tag) {}

PerformancePopupFxXyTableViewController::~PerformancePopupFxXyTableViewController()
{
    if (table != nullptr)
        table->dataSource = nullptr;
}

std::shared_ptr<ui::View> PerformancePopupFxXyTableViewController::loadView() { return std::make_shared<ListView> (*this); }

void PerformancePopupFxXyTableViewController::viewDidLoad()
{
    table = std::make_shared<ui::TableView>();
    table->setBackgroundColour (juce::Colour (200, 200, 200));
    table->dataSource = this;
    getView()->addSubview (table);
    cancelButton = std::make_shared<ui::Button> (ui::Rect (0.0, 0.0, 80.0, 32.0));
    cancelButton->setTitle (platform::LocalizedString::get ("CommonButtunCancel"));
    cancelButton->setTitleColour (juce::Colours::black);
    cancelButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { closePopup(); });
    if (auto nav = navigation.lock())
        nav->setRightBarItems (*this, { cancelButton });
    FxTitleArray_.clear();
    CfxTitleArray_.clear();
    for (int i = 0; i < PerformanceFxXyView::kBeatEffects; ++i)
        FxTitleArray_.add (platform::LocalizedString::get (PerformanceFxXyView::beatKey (i)));
    for (int i = 0; i < PerformanceFxXyView::kColourEffects; ++i)
        CfxTitleArray_.add (platform::LocalizedString::get (PerformanceFxXyView::colourKey (i)));
}

std::shared_ptr<ui::TableViewCell> PerformancePopupFxXyTableViewController::cellForRow (ui::TableView& t, ui::TableView::IndexPath path)
{
    auto cell = t.dequeueReusableCell ("cell");
    if (cell == nullptr)
        cell = std::make_shared<ui::TableViewCell> ("cell");
    cell->setBackgroundColour (kXyChooserCell);
    cell->separatorColour = juce::Colour (185, 185, 185);
    cell->tintColour = juce::Colour (0, 122, 255);
    cell->textLabel->setFont (juce::Font (17.0f));
    cell->textLabel->setTextColour (juce::Colours::black);
    cell->textLabel->setText (list()[path.row]);
    const int current = showsBeatEffects() ? SelectFx_ : SelectCfx_;
    cell->accessoryType = path.row == current ? ui::TableViewCell::Accessory::checkmark : ui::TableViewCell::Accessory::none;
    if (path.row == current)
    {
        cell->selectedColour = kXyChooserCell;
        t.selectRow (path);
    }
    return cell;
}

void PerformancePopupFxXyTableViewController::tapRow (int row)
{
    if (row < 0 || row >= list().size())
        return;
    if (table != nullptr)
    {
        table->selectRow (ui::TableView::IndexPath { 0, row });
        for (int r = 0; r < list().size(); ++r)
            if (auto* cell = table->cellForRow ({ 0, r }))
            {
                cell->accessoryType = r == row ? ui::TableViewCell::Accessory::checkmark : ui::TableViewCell::Accessory::none;
                if (r == row)
                    cell->selectedColour = juce::Colour (170, 170, 170);
                cell->setNeedsDisplay();
            }
    }
    juce::NamedValueSet info;
    juce::String name;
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
    std::weak_ptr<ui::NavigationController> weak = navigation;
    ui::Clock::shared().callAfter (0.1, [weak] {
        if (auto shown = weak.lock())
            shown->dismiss (true);
    });
}

void PerformancePopupFxXyTableViewController::closePopup()
{
    if (auto nav = navigation.lock())
        nav->dismiss (true);
}

} // namespace deck
