/*
 * Runs the pad effect chooser with one class for both levels: the level passed to the constructor
 * decides which lists are built, how rows are marked and what a tap does. Level 0 hands the tapped
 * row's text to a new level 1 controller, which finds its parameters by that text and posts the
 * final choice as a notification. Display text is thus also the lookup key, so row lists, stored
 * titles and parametersOf must all take it from the same localised strings. The current choice is
 * only read from the user defaults, and navigation has to be set on a controller before it can
 * push or close.
 */
#include "PerformancePopupFxTableViewController.h"

#include "JogMainViewController.h"
#include "PerformancePopupTable.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"

namespace deck
{

namespace
{
juce::String chooserText (const char* key)
{
    return platform::LocalizedString::get (key);
}

// "SWEEP" and "32/1" are shown as they stand; every other key goes through the localised strings.
// parametersOf makes the same exception for "SWEEP", otherwise that effect would find no
// parameters.
juce::StringArray chooserTexts (std::initializer_list<const char*> keys)
{
    juce::StringArray texts;
    for (const char* key : keys)
        texts.add (juce::String (key) == "SWEEP" || juce::String (key) == "32/1" ? juce::String (key) : chooserText (key));
    return texts;
}

const juce::Colour kPadChooserCell (225, 225, 225), kPadChooserMarked (0, 127, 255);
} // namespace

std::shared_ptr<ui::NavigationController> PerformancePopupFxTableViewController::present (JogMainViewController& screen, int pad, int tag,
                                                                                          const juce::String& title)
{
    // The empty effect and the false flag are placeholders, since only level 1 reads them.
    auto chooser = std::make_shared<PerformancePopupFxTableViewController> (0, pad, tag, juce::String(), false);
    chooser->title = title;
    return PerformancePopupTable::present (screen, chooser, chooser->navigation);
}

// Compares the title with each key's localised text, group by group, and the first match wins, so
// effects in different groups need different texts. For example, the text of "FXEcho" sets the
// header key to "ParameterBeat" and returns six texts, from "Beat1Slash8" to "Beat2Slash1". A raw
// key such as "FXEcho" matches only if its localised text is the same.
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
    // Clears the caller's key for an unknown effect, so that no earlier header goes with the empty
    // list.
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

// The table is shared and may outlive this controller, so its pointer back here is cleared. It is
// null if the view was never loaded.
PerformancePopupFxTableViewController::~PerformancePopupFxTableViewController()
{
    if (table != nullptr)
        table->dataSource = nullptr;
}

std::shared_ptr<ui::View> PerformancePopupFxTableViewController::loadView()
{
    // The host view gets a lookup instead of the table itself, because the table is made later, in
    // viewDidLoad.
    return std::make_shared<PerformancePopupTable::HostView> ([this] { return table.get(); });
}

void PerformancePopupFxTableViewController::viewDidLoad()
{
    table = PerformancePopupTable::makeTable (*this);
    getView()->addSubview (table);
    if (CurrentView_ == 0)
    {
        cancelButton = PerformancePopupTable::addCancel (navigation, *this, [this] { closePopup(); });
        ChangeReleaseFxArray_ = chooserTexts ({ "RFXVinylBrake", "RFXEcho", "RFXBackSpin" });
        ChangeFxArray_ = chooserTexts ({ "FXSlipLoop", "FXEcho", "FXSpiral", "FXReverb", "FXTrans", "FXFilterLFO", "FXFlanger", "FXPhaser",
                                      "FXRoll", "FXCrush", "FXNoise", "FXPitch", "FXPitchDown", "FXHPF", "FXLPF", "SWEEP" });
    }
    else if (CurrentView_ == 1)
    {
        // Level 1 keeps its parameters in the array that holds the effects on level 0, so the row
        // methods serve both.
        ChangeFxArray_ = parametersOf (EffectTitle_);
    }
}

// Reloading on each appearance makes the cells read the stored choice again, for instance on the
// way back from level 1.
void PerformancePopupFxTableViewController::viewWillAppear (bool)
{
    if (table != nullptr)
        table->reloadData();
}

// Three titles are stored in a short form that differs from the row text and are translated here;
// others must equal the row text to be marked. With tag 3 and pad 2 this reads "Fx2" from
// "DECK1_FX_PAD".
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
    // Level 1 has a single section 0, so the level must be tested along with the section. An index
    // out of range gives an empty string.
    const auto& list = CurrentView_ == 0 && path.section == 0 ? ChangeReleaseFxArray_ : ChangeFxArray_;
    return list[path.row];
}

juce::String PerformancePopupFxTableViewController::headerTitle (int section) const
{
    if (CurrentView_ == 0)
        return chooserText (section == 0 ? "FXPnlChangeRFX" : "FXPnlChangeFX");
    juce::String key;
    // Called for the header key alone; the returned list is dropped.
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
    const auto text = rowText (path);
    auto cell = PerformancePopupTable::cell (t, text);
    // A stored value belongs to the stored effect, and effects share values: "Beat1Slash2" is in
    // both the echo and the flanger lists. Without PrevViewSelected_, a value stored for echo
    // would be ticked under flanger too.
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
        PerformancePopupTable::markTapped (*table, path);
    const auto chosen = rowText (path);
    auto nav = navigation.lock();
    if (CurrentView_ == 0)
    {
        // Whether the tapped effect is the pad's current one is settled here, once, and level 1
        // keeps the answer.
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
    // Tags 3 and 4 become decks 1 and 2. Their notification name is the same for both decks, so
    // only "deck" tells them apart: tag 4 posts "updateFxBtn" with deck 2, while tag 2 posts
    // "updatePerformanceFxBtn2" with deck 2.
    info.set ("deck", Tag_ < 3 ? Tag_ : Tag_ - 2);
    const auto name = Tag_ < 3 ? "updatePerformanceFxBtn" + juce::String (Tag_) : juce::String ("updateFxBtn");
    platform::NotificationCenter::defaultCenter().post (name, this, info);
    PerformancePopupTable::dismissSoon (navigation);
}

// Cancel closes the pop-up without posting, so no choice is announced. Nothing happens if the
// navigation controller is already gone.
void PerformancePopupFxTableViewController::closePopup()
{
    if (auto nav = navigation.lock())
        nav->dismiss (true);
}

} // namespace deck
