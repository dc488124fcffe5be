/*
 * Runs a deck's loop panel with two sets of eight pads, automatic lengths and manual commands, of
 * which loopModeChange shows one at a time. createView builds both sets, takes the automatic
 * labels from the deck's loop dictionary and passes the matching lengths to the player. An
 * automatic press then goes to the system facade by pad number, while a manual one is posted to
 * the player as a command code. The way back is confirmView, which reads the deck's loop state and
 * length and has loopBtnState colour the pads. Labels are more than decoration: lengths are looked
 * up from them, the active pad is found by them, and the mode switch reads its own.
 */
#include "PerformanceLoopView.h"

#include "DeckButton_Common.h"
#include "DeckPanelControls.h"
#include "JogFennickcView.h"
#include "JogMainViewController.h"
#include "PerformanceHeaderView.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/Texts.h"

namespace deck
{

namespace
{
const juce::Colour kLoopPadGrey { 112, 112, 112 };
const juce::Colour kLoopLightGrey { 196, 196, 196 };
const juce::Colour kLoopOrange { 250, 140, 0 };
// The first argument of each post to the player from this panel; the codes below are the second.
constexpr int kLoopCommandKind = 3;
constexpr int kLoopIn = 7, kLoopOut = 8, kReloop = 9, kDouble = 50, kHalve = 51;

// The label-to-length table, tried in order.
struct LoopLengthRow
{
    // A text key, not the text itself: labels are compared with what Texts returns for it.
    const char* key;
    int numerator, denominator;
};
constexpr LoopLengthRow kLoopLengths[] = { { "Beat1Slash32", 1, 32 }, { "Beat1Slash16", 1, 16 }, { "Beat1Slash8", 1, 8 }, { "Beat1Slash4", 1, 4 },
                                   { "Beat1Slash2", 1, 2 },   { "Beat1", 1, 1 },         { "Beat2", 2, 1 },       { "Beat4", 4, 1 },
                                   { "Beat8", 8, 1 },         { "Beat16", 16, 1 },       { "Beat32", 32, 1 } };

// The manual pads in array order: label key (empty: a pad without a role),
// identifier, command.
struct LoopManualPad
{
    const char* label;
    // True when the label is a key for Texts, false when it is shown as written.
    bool localised;
    const char* identifier;
    // Zero marks a pad without a role, which createView makes disabled and without a handler.
    int command;
};
// The order is relied on elsewhere: loopBtnState colours entries 0 and 1 as in and out and entry 2
// as reloop or exit, and resizeObject hides 3, 6 and 7. Moving a row means changing those places
// too.
constexpr LoopManualPad kManualPads[] = { { "LoopPnlIn", true, "LoopIn", kLoopIn },     { "LoopPnlOut", true, "LoopOut", kLoopOut },
                                      { "LoopPnlReloop", true, "ReLoop", kReloop }, { "", false, "", 0 },
                                      { "1/2", false, "Loopx1_2", kHalve },         { "X2", false, "Loopx2", kDouble },
                                      { "", false, "", 0 },                         { "", false, "", 0 } };
// Positions in the table above. They choose the lighter pad colour and the pads that
// halveBtnEnabel and doubleBtnEnabel act on.
constexpr int kHalvePad = 4, kDoublePad = 5;

// Gives "1/4" for 1 over 4 and "4" for 4 over 1. loopBtnState compares this with the pad labels
// character by character, so the two spellings have to match for a pad to light up.
juce::String loopLengthText (int numerator, int denominator)
{
    return denominator == 1 ? juce::String (numerator) : juce::String (numerator) + "/" + juce::String (denominator);
}
} // namespace

// Compares the displayed text, so a label is recognised only in the wording Texts gives now. The
// pair 0, 0 means no length; callers test the numerator for it.
std::pair<int, int> PerformanceLoopView::labelLength (const juce::String& label)
{
    for (const auto& row : kLoopLengths)
        if (shell::Texts::get (row.key) == label)
            return { row.numerator, row.denominator };
    return { 0, 0 };
}

void PerformanceLoopView::createView (int index)
{
    Deck_ = index < 2 ? 1 : 2;
    // The pads are appended below and later reached by position, so a second call must not find
    // earlier entries in front of the new ones.
    AutoLoopBtns_.clear();
    AutoLoopLabels_.clear();
    ManualLoopBtns_.clear();
    ManualLoopLabels_.clear();
    using Controls = DeckPanelControls;
    // Keys run from "Loop1" to "Loop8". A missing one gives an empty label.
    const auto& dictionary = Deck_ == 1 ? jmvc.LoopDict1_ : jmvc.LoopDict2_;
    for (int n = 1; n <= 8; ++n)
    {
        auto pad = Controls::makeButton (jmvc, *this, n, {}, "Loop__" + juce::String (n), Controls::Press::square,
                                         [this] (ui::Control& b) { btnLoopAutoDidPush (b); });
        pad->setBackgroundColour (kLoopPadGrey);
        pad->cornerRadius = 3.0;
        AutoLoopBtns_.push_back (pad);
        AutoLoopLabels_.push_back (Controls::makeLabel (*pad, dictionary.getProperty ("Loop" + juce::String (n), {}).toString(), juce::Colours::black));
    }
    for (int i = 0; i < 8; ++i)
    {
        const auto& role = kManualPads[i];
        std::shared_ptr<ui::Button> pad;
        if (role.command != 0)
        {
            // Copied into the handler by value, so the press does not depend on the loop's
            // variables.
            const int command = role.command;
            pad = Controls::makeButton (jmvc, *this, i + 1, {}, role.identifier, Controls::Press::square,
                                        [this, command] (ui::Control&) { postCommand (command); });
        }
        else
        {
            pad = Controls::createBtn (*this, {}, {});
            pad->tag = i + 1;
            // Keeps a pad without a role from taking presses when the entry controller's layout
            // shows all eight.
            pad->setEnabled (false);
        }
        pad->setBackgroundColour (i == kHalvePad || i == kDoublePad ? kLoopLightGrey : kLoopPadGrey);
        pad->cornerRadius = 3.0;
        // The automatic set is the one visible at first; loopModeChange swaps the two.
        pad->setHidden (true);
        ManualLoopBtns_.push_back (pad);
        ManualLoopLabels_.push_back (Controls::makeLabel (*pad, role.localised ? shell::Texts::get (role.label) : juce::String (role.label),
                                                         juce::Colours::black));
    }

    DeckLbl_ = Controls::makeLabel (*this, juce::String (Deck_), Deck_ == 1 ? shell::Palette::deck1 : shell::Palette::deck2);
    const auto close = Controls::makePanelClose (jmvc, *this, Deck_, "LoopClose");
    LoopCloseBtn_ = close.button;
    LoopCloseLabel_ = close.label;
    LoopCloseView_ = close.icon;
    // The deck number is the tag, which btnLoopModeChangeDidPush reads back to find its deck.
    LoopModeChangeBtn_ = Controls::makeButton (jmvc, *this, Deck_, "btn_general_pfm_1nrm", "SwitchLoop", Controls::Press::square,
                                               [this] (ui::Control& b) { btnLoopModeChangeDidPush (b); });
    LoopModeChangeLabel_ = Controls::makeLabel (*LoopModeChangeBtn_, "MANUAL", kLoopPadGrey);

    // Has to wait until the automatic pads and labels exist: it reads each label and may disable
    // the pad. The player is addressed by a deck index from 0, hence Deck_ - 1.
    for (int pad = 0; pad < 8; ++pad)
        autoLoopBeatSetting (AutoLoopLabels_[(size_t) pad]->getText(), Deck_ - 1, pad);
    identifier = "LoopPanel";
    resizeObject (true);
}

// Changes whether the pad takes presses and, if the shared button helper exists, its look as well,
// so the two stay together.
void PerformanceLoopView::padEnabled (ui::Button& pad, bool enabled)
{
    pad.setEnabled (enabled);
    if (auto& common = jmvc.DeckBtnCommon)
    {
        if (enabled)
            common->btnEnable (pad);
        else
            common->btnDisable (pad);
    }
}

void PerformanceLoopView::autoLoopBeatSetting (const juce::String& label, int deckIndex, int pad)
{
    // The label for key "Beat1Slash4" yields 1 and 4.
    const auto [numerator, denominator] = labelLength (label);
    // A label without a length: its pad shows disabled rather than taking
    // presses that do nothing.
    if (pad >= 0 && pad < (int) AutoLoopBtns_.size() && deckIndex == Deck_ - 1)
        padEnabled (*AutoLoopBtns_[(size_t) pad], numerator != 0);
    // Stops before the player is asked for, so an unknown label leaves the length it holds for
    // that pad as it was. The deck index may be the other deck's; in that case the length is still
    // set there, but no pad of this panel changes.
    if (numerator == 0 || deckIndex < 0 || deckIndex > 1 || pad < 0 || pad > 7)
        return;
    auto* player = jmvc.player (deckIndex);
    if (player == nullptr)
        return;
    std::vector<djplay::UiPlayer::Beats> table;
    djplay::UiPlayer::appendLoopBeatTable (table);
    const djplay::UiPlayer::Beats length ((unsigned short) numerator, (unsigned short) denominator);
    // Only a length that the player's own table lists is handed over. One that is absent from it
    // changes nothing.
    for (const auto& entry : table)
        if (entry.numerator == length.numerator && entry.denominator == length.denominator)
        {
            player->setBeatLoopPadLength (pad, length);
            return;
        }
}

void PerformanceLoopView::resizeObject (bool)
{
    if (LoopCloseBtn_ == nullptr)
        return;
    const bool wide = jmvc.DisplayMode_ == 1;
    const bool entry = jmvc.ConnectDeviceType_ == 3;
    const ui::Size base { wide ? 482.0 : 240.0, wide ? 108.0 : 213.0 };
    const auto rect = [&base] (double x, double y, double w, double h) { return DeckPanelControls::onBase (x, y, w, h, base); };
    const auto padFont = DeckPanelControls::font ("HelveticaNeue-Medium", 12.0f);
    const auto smallFont = DeckPanelControls::font ("HelveticaNeue-Medium", 10.0f);
    const ui::Size gridPad { wide ? 87.0 : 53.0, wide ? 42.0 : 55.0 };
    // Four columns by two rows. Pad i = 6 is column 2, row 1, so in the wide layout its corner is
    // at (221.5, 56.5).
    const auto gridFrame = [&] (int i) {
        const int column = i % 4, row = i / 4;
        return wide ? rect (37.5 + 92.0 * column, row == 0 ? 9.5 : 56.5, 87.0, 42.0)
                    : rect (9.5 + 56.0 * column, row == 0 ? 49.5 : 108.5, 53.0, 55.0);
    };
    const auto placeLabel = [&] (ui::Label& label, ui::Size in) {
        label.setFrame (DeckPanelControls::onBase (0.0, 0.0, in.width, in.height, in));
        label.setFont (padFont);
    };
    for (int i = 0; i < 8; ++i)
    {
        AutoLoopBtns_[(size_t) i]->setFrame (gridFrame (i));
        placeLabel (*AutoLoopLabels_[(size_t) i], gridPad);
        auto& manual = *ManualLoopBtns_[(size_t) i];
        // With the entry controller the manual pads use the same grid as the automatic ones, so a
        // pad keeps its place when the mode changes. Their visibility is left alone here.
        if (entry)
        {
            manual.setFrame (gridFrame (i));
            placeLabel (*ManualLoopLabels_[(size_t) i], gridPad);
            continue;
        }
        const ui::Size wideSize { wide ? 118.0 : 71.0, wide ? 42.0 : 55.0 };
        // Otherwise the manual pads are wider: three in the first row and two centred below them.
        // In the narrow layout the first row spans 9.5 to 230.5 and the second 47 to 193, both
        // centred on 120.
        if (i < 4)
            manual.setFrame (wide ? rect (37.5 + 122.5 * i, 9.5, 118.0, 42.0) : rect (9.5 + 75.0 * i, 49.5, 71.0, 55.0));
        else
            manual.setFrame (wide ? rect (99.0 + 122.5 * (i - 4), 56.5, 118.0, 42.0) : rect (47.0 + 75.0 * (i - 4), 108.5, 71.0, 55.0));
        placeLabel (*ManualLoopLabels_[(size_t) i], wideSize);
        // Without the entry controller the pads without a role stay away.
        if (i == 3 || i == 6 || i == 7)
            manual.setHidden (true);
    }
    DeckLbl_->setFrame (wide ? rect (0.0, 0.0, 37.5, 108.0) : rect (1.5, 2.5, 46.0, 46.0));
    DeckLbl_->setFont (DeckPanelControls::font ("HelveticaNeue-Bold", 17.0f));
    const ui::Size small { 62.0, 32.0 };
    DeckPanelControls::placePanelClose ({ LoopCloseBtn_, LoopCloseLabel_, LoopCloseView_ },
                                        wide ? rect (410.5, 9.5, 62.0, 32.0) : rect (168.5, 9.5, 62.0, 32.0), smallFont);
    LoopModeChangeBtn_->setFrame (wide ? rect (410.5, 66.5, 62.0, 32.0) : rect (168.5, 171.5, 62.0, 32.0));
    LoopModeChangeLabel_->setFrame (DeckPanelControls::onBase (0.0, 0.0, 62.0, 32.0, small));
    LoopModeChangeLabel_->setFont (smallFont);
}

void PerformanceLoopView::loopModeChange (bool autoMode)
{
    if (LoopModeChangeBtn_ == nullptr)
        return;
    LoopModeChangeBtn_->setHidden (jmvc.ConnectDeviceType_ != 3);
    // The button names the mode it leads to, not the one on show. The text also serves as the
    // record of the current mode, since btnLoopModeChangeDidPush decides by it; rewording it here
    // means changing that test.
    LoopModeChangeLabel_->setText (autoMode ? "MANUAL" : "AUTO");
    for (auto& pad : AutoLoopBtns_)
        pad->setHidden (! autoMode);
    // This reveals all eight manual pads. Without the entry controller a resizeObject has to
    // follow, as that is what hides 3, 6 and 7 again.
    for (auto& pad : ManualLoopBtns_)
        pad->setHidden (autoMode);
}

void PerformanceLoopView::btnLoopAutoDidPush (ui::View& pad)
{
    // Tags count from 1 and the facade's pads from 0, so the pad tagged 3 is sent as 2.
    if (auto* facade = jmvc.getDJSystemFunction_())
        facade->setAutoLoopBeat (Deck_ - 1, pad.tag - 1);
    JogFennickcView::panelActed (jmvc, Deck_, 2);
    if (jmvc.tutorialView_ == nullptr)
        return;
    juce::String name;
    // The third pad has two meanings in the tutorial: at step 3 its press is reported as switching
    // the loop off, otherwise as switching it on. With no tutorialStep set it counts as switching
    // on.
    if (pad.tag == 3)
        name = tutorialStep != nullptr && tutorialStep (jmvc) == 3 ? "NotificationLoopOff_1" : "NotificationLoopOn1_4_Dk1";
    else if (pad.tag == 4)
        name = "NotificationLoopOn1_2_Dk1";
    else if (pad.tag == 5)
        name = "NotificationLoopOn1_1_Dk1";
    // Pads other than the third, fourth and fifth leave the name empty and post nothing.
    if (name.isNotEmpty())
        platform::NotificationCenter::defaultCenter().post (name, nullptr, {});
}

// The common way out for the manual pads and the named handlers below. It drops the command when
// the deck number is not 1 or 2 or the deck has no player.
void PerformanceLoopView::postCommand (int code)
{
    if (Deck_ != 1 && Deck_ != 2)
        return;
    if (auto* player = jmvc.player (Deck_ - 1))
        player->post (kLoopCommandKind, code, 1, 0);
}

// These five send the same codes as the pads built from the table, whose handlers call postCommand
// directly. The sender is ignored.
void PerformanceLoopView::btnLoopInDidPush (ui::View*) { postCommand (kLoopIn); }
void PerformanceLoopView::btnLoopOutDidPush (ui::View*) { postCommand (kLoopOut); }
void PerformanceLoopView::btnLoopReLoopExitDidPush (ui::View*) { postCommand (kReloop); }
void PerformanceLoopView::btnLoopHalfDidPush (ui::View*) { postCommand (kHalve); }
void PerformanceLoopView::btnLoopDoubleDidPush (ui::View*) { postCommand (kDouble); }

void PerformanceLoopView::btnLoopModeChangeDidPush (ui::View& modeSwitch)
{
    const int deckNumber = modeSwitch.tag == 1 ? 1 : 2;
    // The text names the target, so "AUTO" means the manual pads are on show and this press leads
    // to the automatic ones.
    const bool toAuto = LoopModeChangeLabel_->getText() == "AUTO";
    // The header's panel ids: 2 automatic, 3 manual. Both stand for this same view.
    const int panel = toAuto ? 2 : 3;
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger (panel, deckNumber == 1 ? "DECK1_FENNICK_LOOP_MODE1" : "DECK2_FENNICK_LOOP_MODE1");
    // Saved as the deck's chosen panel too, so that reading the choice back gives the mode the
    // user left.
    defaults.setInteger (panel, deckNumber == 1 ? "DECK1_PERFORMANCE_PANELE1" : "DECK2_PERFORMANCE_PANELE1");
    // The header keeps the selection in a field of its own, which has to follow the stored id or
    // the two would name different modes.
    if (auto* header = jmvc.performanceHeader (deckNumber))
        header->SelectPerformance_ = panel;
    if (auto* facade = jmvc.getDJSystemFunction_())
        facade->setPadMode (modeSwitch.tag - 1, toAuto ? 1 : 4);
    loopModeChange (toAuto);
}

void PerformanceLoopView::confirmView (int deckIndex)
{
    bool looping = false, known = true;
    // The length shown when nothing better is known, for a negative deck index or a deck without a
    // player: 4 over 1, so "4".
    int numerator = 4, denominator = 1;
    auto* player = deckIndex >= 0 ? jmvc.player (deckIndex) : nullptr;
    const auto stored = [&] {
        if (player != nullptr)
        {
            const auto length = player->getStoredAutoLoopLength();
            numerator = length.numerator;
            denominator = length.denominator;
        }
    };
    if (deckIndex >= 0)
    {
        auto* state = jmvc.deckState (deckIndex);
        looping = state != nullptr && state->isLooping();
        // The length last reported for the running loop. It counts only when both numbers are
        // non-zero.
        const int reportedNumerator = deckIndex == 0 ? jmvc.LoopNumerator1_ : jmvc.LoopNumerator2_;
        const int reportedDenominator = deckIndex == 0 ? jmvc.LoopDenominator1_ : jmvc.LoopDenominator2_;
        if (! looping)
            stored();
        else if (reportedNumerator != 0 && reportedDenominator != 0)
        {
            numerator = reportedNumerator;
            denominator = reportedDenominator;
        }
        else
        {
            // The deck loops but its length has not been reported. The stored length still goes
            // into the text, yet the flag keeps loopBtnState from lighting a pad that may not
            // match the loop.
            known = false;
            stored();
        }
    }
    // For a loop reported as 1 over 2 the text is "1/2": the automatic pad with that label turns
    // orange, as do in, out and the third manual pad, which then reads as exit.
    loopBtnState (looping, known, deckIndex, loopLengthText (numerator, denominator));
    jmvc.loopStateSetting (deckIndex, looping ? 1 : 0, true);
}

void PerformanceLoopView::loopBtnState (bool looping, bool lengthKnown, int deckIndex, const juce::String& loopBeat)
{
    // Before createView there are no pads; the lines below use manual entries 0 to 2 without
    // further checks.
    if (ManualLoopBtns_.size() < 3)
        return;
    // Each pad is coloured on each call, so the one lit before goes grey without being remembered.
    for (size_t i = 0; i < AutoLoopBtns_.size(); ++i)
        AutoLoopBtns_[i]->setBackgroundColour (looping && lengthKnown && AutoLoopLabels_[i]->getText() == loopBeat ? kLoopOrange : kLoopPadGrey);
    for (size_t i = 0; i < 2; ++i)
        ManualLoopBtns_[i]->setBackgroundColour (looping ? kLoopOrange : kLoopPadGrey);
    bool reloop = looping;
    if (! looping)
    {
        const auto in = deckIndex == 0 ? jmvc.LoopInTime1_ : jmvc.LoopInTime2_;
        const auto out = deckIndex == 0 ? jmvc.LoopOutTime1_ : jmvc.LoopOutTime2_;
        // With no loop running, the pad lights when the deck has a loop to go back to. In 1000 and
        // out 3000 light it; equal times, such as 0 and 0, do not.
        reloop = in < out;
    }
    ManualLoopBtns_[2]->setBackgroundColour (reloop ? kLoopOrange : kLoopPadGrey);
    ManualLoopLabels_[2]->setText (shell::Texts::get (looping ? "LoopPnlExit" : "LoopPnlReloop"));
}

void PerformanceLoopView::halveBtnEnabel (bool enabled)
{
    // A size above 4 means entry 4 exists, so a call before createView does nothing. Unlike
    // padEnabled, this goes through the shared button helper alone.
    if (ManualLoopBtns_.size() > kHalvePad && jmvc.DeckBtnCommon != nullptr)
        enabled ? jmvc.DeckBtnCommon->btnEnable (*ManualLoopBtns_[kHalvePad]) : jmvc.DeckBtnCommon->btnDisable (*ManualLoopBtns_[kHalvePad]);
}

void PerformanceLoopView::doubleBtnEnabel (bool enabled)
{
    // The same check for entry 5, which needs at least six pads.
    if (ManualLoopBtns_.size() > kDoublePad && jmvc.DeckBtnCommon != nullptr)
        enabled ? jmvc.DeckBtnCommon->btnEnable (*ManualLoopBtns_[kDoublePad]) : jmvc.DeckBtnCommon->btnDisable (*ManualLoopBtns_[kDoublePad]);
}

} // namespace deck
