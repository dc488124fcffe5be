// The deck screen's button handler objects and the side panels of both
// decks.

#include "JogMainViewController.h"
#include "JogWbView.h"
#include "JogWcView.h"

#include "BpmEditView.h"
#include "DeckButton_BPM.h"
#include "DeckButton_Common.h"
#include "DeckButton_PerfAndCtrl.h"
#include "DeckCfxFunction.h"
#include "JogbCommonView.h"
#include "TempoEditView.h"
#include "DeckButton_PitchBend.h"
#include "DeckButton_Various.h"

#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/screens/shell/Palette.h"

#include <algorithm>

namespace deck
{

// Builds the handler objects, each given a reference to this controller, then makes the side
// panels and places them in the root view's stack. It has to run before createSidePanelContents,
// which uses the BPM panels, the strips, the tempo panels and DeckCfxFunction_ without a null
// check.
void JogMainViewController::createDeckButtons()
{
    DeckBtnCommon = std::make_shared<DeckButton_Common> (*this);
    DeckBtnVarious = std::make_shared<DeckButton_Various> (*this);
    DeckBtnPitchBend = std::make_shared<DeckButton_PitchBend> (*this);
    DeckBtnBPM = std::make_shared<DeckButton_BPM> (*this);
    DeckCfxFunction_ = std::make_shared<DeckCfxFunction> (*this);
    DeckBtnPerfAndCtrl = std::make_shared<DeckButton_PerfAndCtrl> (*this);

    BpmEditView1_ = std::make_shared<BpmEditView> (*this);
    BpmEditView2_ = std::make_shared<BpmEditView> (*this);
    TempoEditView1_ = std::make_shared<TempoEditView> (*this);
    TempoEditView2_ = std::make_shared<TempoEditView> (*this);
    JogbCommonView1_ = std::make_shared<JogbCommonView> (*this);
    JogbCommonView2_ = std::make_shared<JogbCommonView> (*this);
    auto* root = getView();
    const auto& stack = root->subviews();
    const auto backdrop = std::find (stack.begin(), stack.end(), PerformPullDownBackView_);
    // The backdrop's place is kept as an index, taken before the first insertion changes the list.
    // Each panel goes in at that index, which then moves up by one, so the panels stack in
    // insertion order beneath the backdrop. With the backdrop at 5, the strips take 5 and 6, the
    // edit panels 7 to 10, the compact-family panels 11 to 14, and the backdrop ends at 15. If the
    // backdrop is not among the subviews, the index is the list's size and the panels land on top.
    int at = (int) (backdrop - stack.begin());
    // The strips go in first and are not hidden here; an edit panel shown later lies over its
    // deck's strip.
    for (const auto& strip : { JogbCommonView1_, JogbCommonView2_ })
    {
        strip->setBackgroundColour (shell::Palette::clear);
        root->insertSubview (strip, at++);
    }
    // The BPM panels are converted to the base view pointer because a braced list in a range-for
    // needs one element type.
    for (const auto& panel : { TempoEditView1_, std::shared_ptr<ui::View> (BpmEditView1_), TempoEditView2_,
                               std::shared_ptr<ui::View> (BpmEditView2_) })
    {
        panel->setBackgroundColour (shell::Palette::grey15);
        panel->setHidden (true);
        root->insertSubview (panel, at++);
    }
    // The compact-family controller's panels, hidden until it connects.
    JogWbView1_ = std::make_shared<JogWbView> (*this);
    JogWbView2_ = std::make_shared<JogWbView> (*this);
    JogWcView1_ = std::make_shared<JogWcView> (*this);
    JogWcView2_ = std::make_shared<JogWcView> (*this);
    for (const auto& panel : { JogWbView1_, JogWbView2_, JogWcView1_, JogWcView2_ })
        if (panel != nullptr)
        {
            panel->setHidden (true);
            root->insertSubview (panel, at++);
        }
}

// Panels that do not exist yet are skipped, so this may run before createDeckButtons.
void JogMainViewController::resizeSidePanels()
{
    const auto safe = [] (float x) {
        return shell::SizeCompatibility::RectMake_SafeArea (x, 87.0f, 103.0f, 218.0f, { 667.0, 375.0 });
    };
    // In the 667-wide layout the left panels span -5 to 98 and the right ones 569 to 672, so both
    // sides overhang the edge by 5.
    for (const auto& [panel, x] : { std::pair { TempoEditView1_, -5.0f }, std::pair { TempoEditView2_, 569.0f },
                                    std::pair { std::shared_ptr<ui::View> (BpmEditView1_), -5.0f },
                                    std::pair { std::shared_ptr<ui::View> (BpmEditView2_), 569.0f } })
        if (panel != nullptr)
            panel->setFrame (safe (x));
    // The strips' own base grows with a compact-family controller; on the
    // screen they keep the deck area's height.
    for (const auto& [strip, x] : { std::pair { JogbCommonView1_, 0.0f }, std::pair { JogbCommonView2_, 617.0f } })
        if (strip != nullptr)
            strip->setFrame (shell::SizeCompatibility::RectMake_SafeArea (x, 87.0f, 50.0f, 218.0f, { 667.0, 375.0 }));
    // Both decks' panels share one frame, so when both are shown deck 2's, inserted later, covers
    // deck 1's. The span 54 to 613 leaves 4 units clear of the strips, which end at 50 and begin
    // again at 617.
    for (const auto& panel : { JogWbView1_, JogWbView2_ })
        if (panel != nullptr)
            panel->setFrame (shell::SizeCompatibility::RectMake_SafeArea (54.0f, 92.0f, 559.0f, 89.0f, { 667.0, 375.0 }));
    for (const auto& panel : { JogWcView1_, JogWcView2_ })
        if (panel != nullptr)
            panel->setFrame (shell::SizeCompatibility::RectMake_SafeArea (54.0f, 269.0f, 559.0f, 101.0f, { 667.0, 375.0 }));
}

// Any number other than 1 selects deck 2. The result is null while the member is empty or holds
// another view type.
TempoEditView* JogMainViewController::tempoPanel (int deckNumber) const
{
    return dynamic_cast<TempoEditView*> ((deckNumber == 1 ? TempoEditView1_ : TempoEditView2_).get());
}

void JogMainViewController::createSidePanelContents()
{
    BpmEditView1_->createView (1);
    BpmEditView2_->createView (2);
    tempoPanel (1)->createView (1);
    tempoPanel (2)->createView (2);
    JogbCommonView1_->createView (1);
    JogbCommonView2_->createView (2);
    for (int deckNumber : { 1, 2 })
        if (auto* panel = dynamic_cast<JogWbView*> ((deckNumber == 1 ? JogWbView1_ : JogWbView2_).get()))
        {
            panel->createView (deckNumber);
            panel->setBackgroundColour (juce::Colours::black.withAlpha (0.85f));
            panel->cornerRadius = 5.0;
        }
    for (int deckNumber : { 1, 2 })
        if (auto* panel = dynamic_cast<JogWcView*> ((deckNumber == 1 ? JogWcView1_ : JogWcView2_).get()))
            panel->createView (deckNumber);
    // Each deck starts with its stored colour effect.
    auto& defaults = platform::UserDefaults::standard();
    // The effect handler counts decks from 1, as createView does, not from 0 like the deck indices
    // of the automix code.
    DeckCfxFunction_->chgCfxFromOther ((int) defaults.integerForKey ("DECK1_XY_CFX"), 1);
    DeckCfxFunction_->chgCfxFromOther ((int) defaults.integerForKey ("DECK2_XY_CFX"), 2);
}

} // namespace deck
