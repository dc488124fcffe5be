#include "PerformancePopupFxTableViewController.h"

#include "JogMainViewController.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"

namespace deck
{

namespace
{
juce::String chooserText (const char* key)
{
    return platform::LocalizedString::get (key);
}

juce::StringArray chooserTexts (std::initializer_list<const char*> keys)
{
    juce::StringArray texts;
    for (const char* key : keys)
        texts.add (juce::String (key) == "SWEEP" || juce::String (key) == "32/1" ? juce::String (key) : chooserText (key));
    return texts;
}

const juce::Colour kPadChooserCell (225, 225, 225), kPadChooserMarked (0, 127, 255);
} // namespace

class PerformancePopupFxTableViewController::ListView : public ui::View
{
public:
    explicit ListView (PerformancePopupFxTableViewController& o) : owner (o) { setBackgroundColour (juce::Colour (200, 200, 200)); }
    void layoutSubviews() override
    {
        if (owner.table != nullptr)
        {
            owner.table->setFrame (getBounds());
            owner.table->reloadData();
        }
    }

private:
    PerformancePopupFxTableViewController& owner;
};

std::shared_ptr<ui::NavigationController> PerformancePopupFxTableViewController::present (JogMainViewController& screen, int pad, int tag,
                                                                                          const juce::String& title)
{
    if (screen.presentedViewController() != nullptr)
        return nullptr;
    auto chooser = std::make_shared<PerformancePopupFxTableViewController> (0, pad, tag, juce::String(), false);
    chooser->title = title;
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

juce::StringArray PerformancePopupFxTableViewController::parametersOf (const juce::String& effect, juce::String* headerKey)
{
    const auto is = [&effect] (std::initializer_list<const char*> keys) {
        for (const char* key : keys)
            if (effect == (juce::String (key) == "SWEEP" ? juce::String (key) : chooserText (key)))
                return true;
        return false;
    };
    const auto beat = [headerKey] (std::initializer_list<const char*> keys) {
        if (headerKey != nullptr)
            *headerKey = "ParameterBeat";
        return chooserTexts (keys);
    };
    if (is ({ "FXSlipLoop", "FXSpiral", "FXRoll", "FXTrans" }))
        return beat ({ "Beat1Slash16", "Beat1Slash8", "Beat1Slash4", "Beat1Slash2", "Beat1Slash1", "Beat2Slash1" });
    if (is ({ "FXFilterLFO", "FXFlanger", "FXPhaser" }))
        return beat ({ "Beat1Slash2", "Beat1Slash1", "Beat2Slash1", "Beat4Slash1", "Beat8Slash1", "Beat16Slash1" });
    if (is ({ "FXEcho" }))
        return beat ({ "Beat1Slash8", "Beat1Slash4", "Beat1Slash2", "Beat3Slash4", "Beat1Slash1", "Beat2Slash1" });
    if (is ({ "RFXVinylBrake" }))
        return beat ({ "Beat1Slash2", "Beat3Slash4", "Beat1Slash1", "Beat2Slash1", "Beat4Slash1", "Beat8Slash1" });
    if (is ({ "RFXBackSpin" }))
        return beat ({ "Beat1Slash1", "Beat2Slash1", "Beat4Slash1", "Beat8Slash1", "Beat16Slash1", "32/1" });
    if (is ({ "RFXEcho" }))
        return beat ({ "Beat1Slash4", "Beat1Slash2", "Beat3Slash4", "Beat1Slash1", "Beat2Slash1", "Beat4Slash1" });
    if (is ({ "FXReverb", "FXPitch", "FXPitchDown", "FXNoise", "FXCrush", "FXHPF", "FXLPF", "SWEEP" }))
    {
        if (headerKey != nullptr)
            *headerKey = "ParameterPercent";
        return chooserTexts ({ "Percent20", "Percent40", "Percent60", "Percent80", "Percent100" });
    }
    if (headerKey != nullptr)
        *headerKey = {};
    return {};
}

PerformancePopupFxTableViewController::PerformancePopupFxTableViewController (int level, int pad, int tag, const juce::String& effect,
                                                                              bool previousSelected)
    : CurrentView_ (level), SelectFxBtn_ (pad), Tag_ (tag), PrevViewSelected_ (previousSelected), EffectTitle_ (effect)
{
    if (level == 1)
        title = effect;
}

PerformancePopupFxTableViewController::~PerformancePopupFxTableViewController()
{
    if (table != nullptr)
        table->dataSource = nullptr;
}

std::shared_ptr<ui::View> PerformancePopupFxTableViewController::loadView() { return std::make_shared<ListView> (*this); }

void PerformancePopupFxTableViewController::viewDidLoad()
{
    table = std::make_shared<ui::TableView>();
    table->setBackgroundColour (juce::Colour (200, 200, 200));
    table->dataSource = this;
    getView()->addSubview (table);
    if (CurrentView_ == 0)
    {
        cancelButton = std::make_shared<ui::Button> (ui::Rect (0.0, 0.0, 80.0, 32.0));
        cancelButton->setTitle (chooserText ("CommonButtunCancel"));
        cancelButton->setTitleColour (juce::Colours::black);
        cancelButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { closePopup(); });
        if (auto nav = navigation.lock())
            nav->setRightBarItems (*this, { cancelButton });
        ChangeReleaseFxArray_ = chooserTexts ({ "RFXVinylBrake", "RFXEcho", "RFXBackSpin" });
        ChangeFxArray_ = chooserTexts ({ "FXSlipLoop", "FXEcho", "FXSpiral", "FXReverb", "FXTrans", "FXFilterLFO", "FXFlanger", "FXPhaser",
                                      "FXRoll", "FXCrush", "FXNoise", "FXPitch", "FXPitchDown", "FXHPF", "FXLPF", "SWEEP" });
    }
    else if (CurrentView_ == 1)
    {
        ChangeFxArray_ = parametersOf (EffectTitle_);
    }
}

void PerformancePopupFxTableViewController::viewWillAppear (bool)
{
    if (table != nullptr)
        table->reloadData();
}

juce::String PerformancePopupFxTableViewController::storedTitle() const
{
    const auto stored = platform::UserDefaults::standard().objectForKey (Tag_ % 2 == 1 ? "DECK1_FX_PAD" : "DECK2_FX_PAD");
    const auto title = stored[juce::Identifier ("Fx" + juce::String (SelectFxBtn_))].toString();
    if (title == "PITCH DWN")
        return chooserText ("FXPitchDown");
    if (title == "V.BRAKE")
        return chooserText ("RFXVinylBrake");
    if (title == "R.ECHO")
        return chooserText ("RFXEcho");
    return title;
}

juce::String PerformancePopupFxTableViewController::storedValue() const
{
    const auto stored = platform::UserDefaults::standard().objectForKey (Tag_ % 2 == 1 ? "DECK1_FX_PAD" : "DECK2_FX_PAD");
    return stored[juce::Identifier ("FxVal" + juce::String (SelectFxBtn_))].toString();
}

int PerformancePopupFxTableViewController::numberOfSections (ui::TableView&) { return CurrentView_ == 0 ? 2 : 1; }

int PerformancePopupFxTableViewController::numberOfRows (ui::TableView&, int section)
{
    if (CurrentView_ == 0)
        return section == 0 ? ChangeReleaseFxArray_.size() : ChangeFxArray_.size();
    return section == 0 ? ChangeFxArray_.size() : 0;
}

juce::String PerformancePopupFxTableViewController::rowText (ui::TableView::IndexPath path) const
{
    const auto& list = CurrentView_ == 0 && path.section == 0 ? ChangeReleaseFxArray_ : ChangeFxArray_;
    return list[path.row];
}

juce::String PerformancePopupFxTableViewController::headerTitle (int section) const
{
    if (CurrentView_ == 0)
        return chooserText (section == 0 ? "FXPnlChangeRFX" : "FXPnlChangeFX");
    juce::String key;
    parametersOf (EffectTitle_, &key);
    return key.isEmpty() ? juce::String() : chooserText (key.toRawUTF8());
}

std::shared_ptr<ui::View> PerformancePopupFxTableViewController::viewForHeader (ui::TableView&, int section)
{
    auto label = std::make_shared<ui::Label>();
    label->setText ("  " + headerTitle (section));
    label->setTextColour (juce::Colour (80, 80, 80));
    return label;
}

std::shared_ptr<ui::TableViewCell> PerformancePopupFxTableViewController::cellForRow (ui::TableView& t, ui::TableView::IndexPath path)
{
    auto cell = t.dequeueReusableCell ("cell");
    if (cell == nullptr)
        cell = std::make_shared<ui::TableViewCell> ("cell");
    cell->setBackgroundColour (kPadChooserCell);
    cell->separatorColour = juce::Colour (185, 185, 185);
    cell->tintColour = juce::Colour (0, 122, 255);
    cell->accessoryType = ui::TableViewCell::Accessory::none;
    cell->textLabel->setFont (juce::Font (17.0f));
    cell->textLabel->setTextColour (juce::Colours::black);
    const auto text = rowText (path);
    cell->textLabel->setText (text);
    if (CurrentView_ == 1 && PrevViewSelected_ && storedValue() == text)
    {
        cell->accessoryType = ui::TableViewCell::Accessory::checkmark;
        cell->selectedColour = kPadChooserCell;
        t.selectRow (path);
    }
    else if (CurrentView_ == 0 && storedTitle() == text)
    {
        cell->selectedColour = kPadChooserCell;
        cell->textLabel->setTextColour (kPadChooserMarked);
        t.selectRow (path);
    }
    return cell;
}

void PerformancePopupFxTableViewController::tapRow (ui::TableView::IndexPath path)
{
    if (path.row < 0 || path.row >= numberOfRows (*table, path.section))
        return;
    if (table != nullptr)
    {
        table->selectRow (path);
        for (int s = 0; s < numberOfSections (*table); ++s)
            for (int r = 0; r < numberOfRows (*table, s); ++r)
                if (auto* cell = table->cellForRow ({ s, r }))
                {
                    const bool tapped = s == path.section && r == path.row;
                    cell->accessoryType = tapped ? ui::TableViewCell::Accessory::checkmark : ui::TableViewCell::Accessory::none;
                    if (tapped)
                        cell->selectedColour = juce::Colour (170, 170, 170);
                    cell->setNeedsDisplay();
                }
    }
    const auto chosen = rowText (path);
    auto nav = navigation.lock();
    if (CurrentView_ == 0)
    {
        auto next = std::make_shared<PerformancePopupFxTableViewController> (1, SelectFxBtn_, Tag_, chosen, storedTitle() == chosen);
        next->navigation = navigation;
        if (nav != nullptr)
            nav->pushViewController (next, true);
        return;
    }
    if (CurrentView_ != 1)
        return;
    juce::NamedValueSet info;
    info.set ("title", EffectTitle_);
    info.set ("value", chosen);
    info.set ("btn", SelectFxBtn_);
    info.set ("deck", Tag_ < 3 ? Tag_ : Tag_ - 2);
    const auto name = Tag_ < 3 ? "updatePerformanceFxBtn" + juce::String (Tag_) : juce::String ("updateFxBtn");
    platform::NotificationCenter::defaultCenter().post (name, this, info);
    std::weak_ptr<ui::NavigationController> weak = navigation;
    ui::Clock::shared().callAfter (0.1, [weak] {
        if (auto shown = weak.lock())
            shown->dismiss (true);
    });
}

void PerformancePopupFxTableViewController::closePopup()
{
    if (auto nav = navigation.lock())
        nav->dismiss (true);
}

} // namespace deck
