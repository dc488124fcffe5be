/*
 * Lets the user pick a sample for a pad by way of its pack. Each level is its own instance of the
 * controller: present() builds the pack level, and tapping a pack pushes a second instance that
 * lists the pack's samples and carries the pad index and the current sample along. All instances
 * share one navigation controller, held weakly, which closes the pop-up as a whole. Tapping a
 * sample starts a short timer that dismisses the pop-up and then posts the choice; loading the
 * sample is left to the listener.
 */
#include "PerformancePopupSamplerTableViewController.h"

#include "JogMainViewController.h"
#include "SamplerPackDef.h"

#include "SamplerPopupLook.h"

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/screens/shell/Texts.h"

namespace deck
{

const juce::Colour PerformancePopupSamplerTableViewController::markColour (0, 122, 255);

namespace
{
// The chooser's page: its table fills it at every layout pass.
class ChooserPage : public ui::View
{
public:
    using ui::View::View;
    void layoutSubviews() override
    {
        for (const auto& child : subviews())
            child->setFrame (getBounds());
    }
};
} // namespace

std::shared_ptr<PerformancePopupSamplerTableViewController> PerformancePopupSamplerTableViewController::present (
    JogMainViewController& screen, int deckNumber, int padIndex, const juce::String& sampleName)
{
    if (screen.presentedViewController() != nullptr)
        return nullptr;
    auto chooser = std::make_shared<PerformancePopupSamplerTableViewController>();
    chooser->data = SamplerPackDef::getSamplerPacks();
    chooser->depth = 1;
    chooser->padIndex = padIndex;
    chooser->deckNum = deckNumber;
    chooser->selectSampler = sampleName;
    // The pack is looked up once here and handed on to the second level; cellForRow() compares it
    // with each pack name to colour the right row.
    chooser->packOfSelectSampler = SamplerPackDef::getSamplerPackOfSelectSampler (sampleName);
    chooser->title = shell::Texts::get ("SamplerPnlSamplerPack");
    auto navigation = std::make_shared<ui::NavigationController> (chooser);
    chooser->navigation = navigation;
    // Cancel at the bar's left, on the pack level only.
    std::weak_ptr<PerformancePopupSamplerTableViewController> weak = chooser;
    // The chooser keeps this button, so the button's handler holds the chooser only weakly; a
    // strong pointer would keep both alive.
    auto cancel = samplerpopup::setUpBar (*navigation, [weak] {
        if (auto shown = weak.lock())
            shown->closePopup();
    });
    chooser->cancelButton = cancel;
    navigation->willShowViewController = [cancel] (ui::NavigationController&, ui::ViewController& page, bool) {
        if (auto* shown = dynamic_cast<PerformancePopupSamplerTableViewController*> (&page))
            cancel->setHidden (shown->depth != 1);
    };
    screen.present (navigation, true);
    return chooser;
}

PerformancePopupSamplerTableViewController::PerformancePopupSamplerTableViewController() = default;

std::shared_ptr<ui::View> PerformancePopupSamplerTableViewController::loadView()
{
    auto root = std::make_shared<ChooserPage> (ui::Rect (0.0, 0.0, 667.0, 331.0));
    root->setBackgroundColour (samplerpopup::background);
    tableView = std::make_shared<ui::TableView> (root->getBounds());
    tableView->setBackgroundColour (samplerpopup::background);
    tableView->dataSource = this;
    root->addSubview (tableView);
    return root;
}

void PerformancePopupSamplerTableViewController::closePopup()
{
    if (auto nav = navigation.lock())
        nav->dismiss (true);
}

bool PerformancePopupSamplerTableViewController::isExistNextAtIndexPath (int row) const
{
    return depth == 1 && row != data.size();
}

std::shared_ptr<ui::TableViewCell> PerformancePopupSamplerTableViewController::cellForRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    auto cell = std::make_shared<ui::TableViewCell> ("sampler");
    cell->setBackgroundColour (samplerpopup::cell);
    cell->separatorColour = samplerpopup::separator;
    cell->tintColour = markColour;
    const auto text = data[path.row];
    cell->textLabel->setText (text);
    cell->textLabel->setFont (juce::Font (17.0f));
    cell->textLabel->setTextColour (juce::Colours::black);
    // Pack rows get the mark and perhaps the colour, but no tick, because a tap on them opens a
    // level instead of making a choice.
    if (isExistNextAtIndexPath (path.row))
    {
        // The disclosure mark.
        cell->detailLabel->setText (">");
        if (text == packOfSelectSampler)
            cell->textLabel->setTextColour (markColour);
    }
    else if (text == selectSampler)
    {
        // The match is by name, as present() is given the sample's name and not a row.
        cell->accessoryType = ui::TableViewCell::Accessory::checkmark;
        table.selectRow (path);
    }
    return cell;
}

void PerformancePopupSamplerTableViewController::didSelectRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    if (path.row < 0 || path.row >= data.size())
        return;
    const auto chosen = data[path.row];
    // This entry is recognised by its exact text, before the level is looked at. It closes the
    // pop-up and posts nothing.
    if (chosen == "CREATE NEW SAMPLER PACK")
    {
        closePopup();
        return;
    }
    auto nav = navigation.lock();
    if (depth == 1)
    {
        // A new instance is pushed and this one stays unchanged beneath it, so going back shows
        // the same pack list.
        auto next = std::make_shared<PerformancePopupSamplerTableViewController>();
        next->depth = 2;
        next->padIndex = padIndex;
        next->deckNum = deckNum > 2 ? deckNum - 2 : deckNum;
        // A pack without a sample list opens as an empty page.
        next->data = SamplerPackDef::getSamplerListInPack (chosen).value_or (juce::StringArray());
        next->title = chosen;
        next->selectSampler = selectSampler;
        next->packOfSelectSampler = packOfSelectSampler;
        next->navigation = navigation;
        // If the navigation controller is already gone, the new page is simply dropped.
        if (nav != nullptr)
            nav->pushViewController (next, true);
        return;
    }
    // The tick is set straight away so that the choice is visible during the delay before the
    // pop-up closes.
    if (auto* cell = table.cellForRow (path))
        cell->accessoryType = ui::TableViewCell::Accessory::checkmark;
    // Only the last tap counts: with taps at 0 and 0.05 s, the first timer is stopped and the
    // second sample is posted after about 0.15 s.
    if (closeTimer != nullptr)
        closeTimer->invalidate();
    const int deck = deckNum > 2 ? deckNum - 2 : deckNum;
    const bool fromControllerPanel = deckNum > 2;
    const int pad = padIndex;
    // The timer takes copies and a weak pointer, and nothing of this object, so its callback does
    // not depend on the chooser still being there.
    std::weak_ptr<ui::NavigationController> weakNav = navigation;
    closeTimer = ui::Timer::scheduled (kCloseDelaySeconds, false, [weakNav, chosen, deck, pad, fromControllerPanel] (ui::Timer&) {
        // The values are captured by copy because dismiss() may run this after the timer callback
        // has returned.
        const auto announce = [chosen, deck, pad, fromControllerPanel] {
            juce::NamedValueSet info;
            info.set ("sampler", chosen);
            info.set ("deck", deck);
            info.set ("btn", pad);
            // The controller-mode panel (deck number 3 or 4) loads its own
            // choice.
            platform::NotificationCenter::defaultCenter().post (fromControllerPanel ? "updateSamplerBtn" : "UpdateSampler", nullptr, info);
        };
        // With nothing left to dismiss, the choice is posted at once so that it is not lost.
        if (auto shown = weakNav.lock())
            shown->dismiss (true, announce);
        else
            announce();
    });
}

} // namespace deck
