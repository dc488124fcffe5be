#include "DeckButton_PerfAndCtrl.h"

#include "JogMainViewController.h"
#include "JogbCommonView.h"
#include "PerformanceTikoView.h"

#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/screens/shell/Palette.h"

#include <algorithm>

namespace deck
{

namespace
{
// The panel a deck opens: its stored choice when that panel is made, else
// the EQ panel (null when none is made).
std::shared_ptr<ui::View> chosenPanel (const std::vector<std::shared_ptr<ui::View>>& panels, int deckNumber)
{
    const auto stored = platform::UserDefaults::standard().integerForKey (deckNumber == 1 ? "DECK1_PERFORMANCE_PANELE1"
                                                                                          : "DECK2_PERFORMANCE_PANELE1");
    if (stored >= 0 && stored < (std::int64_t) panels.size() && panels[(size_t) stored] != nullptr)
        return panels[(size_t) stored];
    return panels.empty() ? nullptr : panels.front();
}

// Adds `panel` to the screen's view under its pull-downs' backdrops.
void addBelowPullDowns (JogMainViewController& screen, const std::shared_ptr<ui::View>& panel)
{
    auto* root = screen.getView();
    const auto& stack = root->subviews();
    const auto backdrop = std::find (stack.begin(), stack.end(), screen.PerformPullDownBackView_);
    root->insertSubview (panel, (int) (backdrop - stack.begin()));
}

// The strip's round button and its icon in their open or closed look.
void showOpen (ui::Button* button, ui::ImageView* icon, const juce::String& iconName, bool open)
{
    const juce::String look = open ? "_2slc.png" : "_1nrm.png";
    if (button != nullptr)
        button->setBackgroundImage (ui::Image::named ("btn_round38" + look));
    if (icon != nullptr)
        icon->image = ui::Image::named (iconName + look);
}
} // namespace

void DeckButton_PerfAndCtrl::btnPerformanceDidPush (ui::View& button)
{
    const int deckNumber = button.tag == 1 ? 1 : 2;
    if (jmvc.TikoConnect_)
    {
        auto* panel = jmvc.tikoPanel (deckNumber);
        setControllerOpen (deckNumber, panel == nullptr || panel->superview() == nullptr || panel->getAlpha() <= 0.0);
        return;
    }
    setPerformanceOpen (deckNumber, ! (deckNumber == 1 ? jmvc.PerformanceViewDisp1_ : jmvc.PerformanceViewDisp2_));
}

void DeckButton_PerfAndCtrl::btnControllerDidPush (ui::View& button)
{
    const int deckNumber = button.tag == 1 ? 1 : 2;
    auto* panel = jmvc.tikoPanel (deckNumber);
    setControllerOpen (deckNumber, panel == nullptr || panel->superview() == nullptr || panel->getAlpha() <= 0.0);
}

void DeckButton_PerfAndCtrl::performanceHidden (int decks)
{
    for (int deckNumber : { 1, 2 })
    {
        if ((decks == 1 && deckNumber == 2) || (decks == 3 && deckNumber == 1))
            continue;
        if (deckNumber == 1 ? jmvc.PerformanceViewDisp1_ : jmvc.PerformanceViewDisp2_)
            setPerformanceOpen (deckNumber, false);
        if (auto* panel = jmvc.tikoPanel (deckNumber); panel != nullptr && panel->superview() != nullptr)
            setControllerOpen (deckNumber, false);
    }
}

void DeckButton_PerfAndCtrl::setPerformanceOpen (int deckNumber, bool open)
{
    const auto& panels = deckNumber == 1 ? jmvc.PerformancePanelArray1_ : jmvc.PerformancePanelArray2_;
    for (const auto& made : panels)
        if (made != nullptr && made->superview() != nullptr)
            made->removeFromSuperview();
    auto panel = open ? chosenPanel (panels, deckNumber) : nullptr;
    if (panel != nullptr)
    {
        // Over the deck's wheel or lanes, on the screen's black.
        panel->setBackgroundColour (shell::Palette::black);
        panel->setFrame (jmvc.performancePanelPlace (deckNumber));
        addBelowPullDowns (jmvc, panel);
    }
    (deckNumber == 1 ? jmvc.PerformanceViewDisp1_ : jmvc.PerformanceViewDisp2_) = panel != nullptr;
    if (auto& strip = deckNumber == 1 ? jmvc.JogbCommonView1_ : jmvc.JogbCommonView2_)
        showOpen (strip->PerformanceBtn_.get(), strip->PerformanceView_.get(), "icon_performance" + juce::String (deckNumber), panel != nullptr);
}

void DeckButton_PerfAndCtrl::setControllerOpen (int deckNumber, bool open)
{
    auto& holder = deckNumber == 1 ? jmvc.PerformanceTikoView1_ : jmvc.PerformanceTikoView2_;
    if (holder != nullptr)
    {
        if (open && holder->superview() == nullptr)
            addBelowPullDowns (jmvc, holder);
        holder->setAlpha (open ? 1.0 : 0.0);
        if (! open && holder->superview() != nullptr)
            holder->removeFromSuperview();
    }
    const bool shown = open && holder != nullptr;
    if (auto& strip = deckNumber == 1 ? jmvc.JogbCommonView1_ : jmvc.JogbCommonView2_)
        showOpen (strip->ControllerBtn_.get(), strip->ControllerView_.get(), "icon_tiko" + juce::String (deckNumber), shown);
}

} // namespace deck
