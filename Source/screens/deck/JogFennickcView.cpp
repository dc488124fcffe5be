/*
 * Builds the strip of four pad-mode buttons per deck around the transition FX button, and turns
 * presses into performance panel changes and engine pad modes. modeDidPush sends a press on the
 * selected button to perfmDisp, which opens or closes its panel, and a press on another button to
 * perfmHidden. With the popup preference on, perfmHidden shows the new panel and starts a
 * one-second timer per deck that closes it again, unless a second press or an action in the panel
 * stops the timer. Panel changes go through the screen's DeckBtnPerfAndCtrl, and createView must
 * have run before buttons can be laid out or pressed.
 */
#include "JogFennickcView.h"

#include "DeckButton_Common.h"
#include "DeckButton_PerfAndCtrl.h"
#include "DeckPanelControls.h"
#include "JogMainViewController.h"
#include "PerformanceHeaderView.h"
#include "PerformanceTikoView.h"
#include "TransitionFxViewController.h"
#include "ZoomWaveLayoutView.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_PadFxComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/screens/shell/Palette.h"
#include "Source/settings/PreferenceManager.h"

namespace deck
{

namespace
{
namespace padModeStrip
{
constexpr int kPadEffects = 8;
const juce::Colour kCaptionGrey { 89, 89, 89 };

// One row per Mode. The table is indexed by the Mode value, so rows must keep the enum's order. A
// press posts `stays` when the button was already selected and `changes` when it was not; null
// posts nothing.
struct ModeRow
{
    const char* title;
    int panelId;
    int padMode;
    const char* stays;
    const char* changes;
};
// LOOP's automatic kind here; the manual kind is panel 3, pad mode 4.
const ModeRow kModes[] = {
    { "HOT CUE", 1, 0, "NotificationPadHotCue", "NotificationPadHotCueChg" },
    { "LOOP", 2, 1, "NotificationPadLoop", "NotificationPadLoopChg" },
    { "PAD FX", 5, 3, "NotificationPadFx", "NotificationPadFxChg" },
    { "SAMPLER", 6, 2, nullptr, nullptr },
};
// Also indexed by Mode; only deck 1's buttons receive these.
const char* const kIdentifiers[] = { "PadModeHotCueL", "PadModeLoopL", "PadModePadFxL", "PadModeSamplerL" };
} // namespace padModeStrip
} // namespace

// The timers' callbacks capture this view, so a pending one has to be invalidated before the view
// goes away.
JogFennickcView::~JogFennickcView()
{
    for (auto* timer : { &hiddenTimer1_, &hiddenTimer2_ })
        if (*timer != nullptr)
            (*timer)->invalidate();
}

// The letter in the button's image names: the two outer buttons have their own and the two between
// share "c", as in btn_kzt410_general_c_1nrm for LOOP and PAD FX.
const char* JogFennickcView::family (Mode mode)
{
    return mode == hotCue ? "l" : mode == sampler ? "r" : "c";
}

// Any deck number other than 1 means deck 2. The result is null until createView has built the
// buttons.
ui::Button* JogFennickcView::modeButton (int deckNumber, Mode mode) const
{
    const bool first = deckNumber == 1;
    switch (mode)
    {
        case hotCue: return (first ? HotCueBtn1_ : HotCueBtn2_).get();
        case loop: return (first ? LoopBtn1_ : LoopBtn2_).get();
        case padFx: return (first ? PadFxBtn1_ : PadFxBtn2_).get();
        case sampler: return (first ? SamplerBtn1_ : SamplerBtn2_).get();
    }
    return nullptr;
}

// Both loop panels, 2 and 3, belong to the one LOOP button; panel 4 and unlisted ids have none.
ui::Button* JogFennickcView::panelButton (int deckNumber, int panelId) const
{
    switch (panelId)
    {
        case 1: return modeButton (deckNumber, hotCue);
        case 2:
        case 3: return modeButton (deckNumber, loop);
        case 5: return modeButton (deckNumber, padFx);
        case 6: return modeButton (deckNumber, sampler);
        default: return nullptr;
    }
}

// Matches by address, and a button that is not one of the eight falls back to hotCue.
JogFennickcView::Mode JogFennickcView::modeOf (const ui::Button& button) const
{
    for (int d : { 1, 2 })
        for (auto mode : { hotCue, loop, padFx, sampler })
            if (modeButton (d, mode) == &button)
                return mode;
    return hotCue;
}

// Null for a button that is not one of the eight, such as the transition button.
ui::ImageView* JogFennickcView::arrowOf (const ui::Button& button) const
{
    const std::pair<const ui::Button*, ui::ImageView*> arrows[] = {
        { HotCueBtn1_.get(), HotCueBtnArrow1_.get() }, { HotCueBtn2_.get(), HotCueBtnArrow2_.get() },
        { LoopBtn1_.get(), LoopBtnArrow1_.get() },     { LoopBtn2_.get(), LoopBtnArrow2_.get() },
        { PadFxBtn1_.get(), PadFxBtnArrow1_.get() },   { PadFxBtn2_.get(), PadFxBtnArrow2_.get() },
        { SamplerBtn1_.get(), SamplerBtnArrow1_.get() }, { SamplerBtn2_.get(), SamplerBtnArrow2_.get() },
    };
    for (const auto& [b, arrow] : arrows)
        if (b == &button)
            return arrow;
    return nullptr;
}

// The first button doubles as the mark that the strip exists: a repeated call only lays it out
// again and adds no second set of views or touch handlers.
void JogFennickcView::createView()
{
    if (HotCueBtn1_ != nullptr)
    {
        resizeObject();
        return;
    }
    const auto caption = [this] (const char* text, const char* identifier) {
        auto label = DeckPanelControls::makeLabel (*this, text, padModeStrip::kCaptionGrey);
        label->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 12.0f));
        label->identifier = identifier != nullptr ? identifier : "";
        return label;
    };
    const auto makeDeck = [this] (int deckNumber) {
        for (auto mode : { hotCue, loop, padFx, sampler })
        {
            auto button = DeckPanelControls::createBtn (*this, {}, {});
            const juce::String stem = juce::String ("btn_kzt410_general_") + family (mode);
            button->setBackgroundImage (ui::Image::named (stem + "_1nrm"));
            button->setBackgroundImage (ui::Image::named (stem + "_2slc"), ui::Control::selected);
            button->setTitle (padModeStrip::kModes[mode].title);
            button->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 10.0f));
            button->setTitleColour (shell::Palette::grey112);
            button->setTitleColour (juce::Colours::white, ui::Control::selected);
            // modeDidPush and the panel steps read the deck from this tag.
            button->tag = deckNumber;
            if (deckNumber == 1)
                button->identifier = padModeStrip::kIdentifiers[mode];
            // The mode changes on touch down, not on release.
            button->addTarget (ui::Control::touchDown, [this, mode] (ui::Control& c, ui::Control::Event) {
                if (jmvc.DeckBtnCommon != nullptr)
                    jmvc.DeckBtnCommon->btnTouchDwon (c);
                modeDidPush (static_cast<ui::Button&> (c), mode);
            });
            // Covers release inside, release outside and cancel, so that a touch reported as down
            // is also reported as up however it ends.
            button->addTarget (ui::Control::touchUpInside | ui::Control::touchUpOutside | ui::Control::touchCancel,
                               [this] (ui::Control& c, ui::Control::Event) {
                                   if (jmvc.DeckBtnCommon != nullptr)
                                       jmvc.DeckBtnCommon->btnTouchUp (c);
                               });
            auto arrow = std::make_shared<ui::ImageView>();
            arrow->image = ui::Image::named ("icon_selectarrow_up10_wh");
            // Lets touches on the arrow through to the button beneath it.
            arrow->userInteractionEnabled = false;
            arrow->setHidden (true);
            button->addSubview (arrow);
            const bool first = deckNumber == 1;
            switch (mode)
            {
                case hotCue: (first ? HotCueBtn1_ : HotCueBtn2_) = button; (first ? HotCueBtnArrow1_ : HotCueBtnArrow2_) = arrow; break;
                case loop: (first ? LoopBtn1_ : LoopBtn2_) = button; (first ? LoopBtnArrow1_ : LoopBtnArrow2_) = arrow; break;
                case padFx: (first ? PadFxBtn1_ : PadFxBtn2_) = button; (first ? PadFxBtnArrow1_ : PadFxBtnArrow2_) = arrow; break;
                case sampler: (first ? SamplerBtn1_ : SamplerBtn2_) = button; (first ? SamplerBtnArrow1_ : SamplerBtnArrow2_) = arrow; break;
            }
        }
    };
    titleLbl_l = caption ("PAD MODE SELECT", "PadModeTitleL");
    makeDeck (1);
    titleLbl_c = caption ("TRANSITION FX", nullptr);
    TransitionBtn_ = DeckPanelControls::createBtn (*this, {}, "btn_kzt410_transitionfx_1nrm");
    TransitionBtn_->setTitle (platform::UserDefaults::standard().stringForKey ("FILTER MIX"));
    TransitionBtn_->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 10.0f));
    TransitionBtn_->setTitleColour (shell::Palette::grey112);
    TransitionBtn_->setTitleColour (shell::Palette::accent, ui::Control::selected);
    TransitionBtn_->identifier = "TransitionE";
    TransitionBtn_->addTarget (ui::Control::touchDown, [this] (ui::Control& c, ui::Control::Event) {
        if (jmvc.DeckBtnCommon != nullptr)
            jmvc.DeckBtnCommon->btnTouchDwon (c);
        TransitionFxViewController::presentChooser (jmvc);
    });
    TransitionBtn_->addTarget (ui::Control::touchUpInside | ui::Control::touchUpOutside | ui::Control::touchCancel,
                               [this] (ui::Control& c, ui::Control::Event) {
                                   if (jmvc.DeckBtnCommon != nullptr)
                                       jmvc.DeckBtnCommon->btnTouchUp (c);
                               });
    TransitionFxBtnArrow_ = std::make_shared<ui::ImageView>();
    TransitionFxBtnArrow_->image = ui::Image::named ("icon_selectarrow_down12_bk");
    TransitionFxBtnArrow_->userInteractionEnabled = false;
    TransitionBtn_->addSubview (TransitionFxBtnArrow_);
    titleLbl_r = caption ("PAD MODE SELECT", nullptr);
    makeDeck (2);
    // Must come last: resizeObject checks only the first button and then dereferences the labels,
    // the transition button and both decks' buttons.
    resizeObject();
}

// Lays the strip out on a 667 by 70 design. Buttons are 64 wide at steps of 67, so deck 2's
// SAMPLER starts at 397 + 3 × 67 = 598 and ends at 662, leaving the same 5 at the right edge that
// deck 1 has at the left. Arrows are placed relative to their button: 27 + 5 is the middle of 64.
void JogFennickcView::resizeObject()
{
    if (HotCueBtn1_ == nullptr)
        return;
    const auto on = [] (double x, double y, double w, double h) { return DeckPanelControls::onBase (x, y, w, h, { 667.0, 70.0 }); };
    titleLbl_l->setFrame (on (5, 2, 265, 15));
    titleLbl_c->setFrame (on (281, 2, 105, 15));
    titleLbl_r->setFrame (on (397, 2, 265, 15));
    TransitionBtn_->setFrame (on (281, 19, 105, 46));
    TransitionFxBtnArrow_->setFrame (on (46.5, 32, 12, 12));
    for (int d : { 1, 2 })
        for (auto mode : { hotCue, loop, padFx, sampler })
        {
            auto* button = modeButton (d, mode);
            button->setFrame (on ((d == 1 ? 5.0 : 397.0) + 67.0 * (int) mode, 19, 64, 46));
            arrowOf (*button)->setFrame (on (27, 4, 10, 10));
        }
}

bool JogFennickcView::popup() const
{
    return PreferenceManager::sharedManager().inShowKZTpopup();
}

// Only full opacity counts, so a panel that is missing or partly faded reads as not shown.
bool JogFennickcView::tikoShown (int deckNumber) const
{
    auto* panel = jmvc.tikoPanel (deckNumber);
    return panel != nullptr && panel->getAlpha() == 1.0;
}

bool JogFennickcView::panelOpen (int deckNumber) const
{
    return deckNumber == 1 ? jmvc.PerformanceViewDisp1_ : jmvc.PerformanceViewDisp2_;
}

// True from the moment perfmHidden starts the deck's timer until it is stopped or no longer valid.
bool JogFennickcView::hidePending (int deckNumber) const
{
    const auto& timer = deckNumber == 1 ? hiddenTimer1_ : hiddenTimer2_;
    return timer != nullptr && timer->isValid();
}

// Only a stored 3 selects the manual loop panel; an unset or different value gives 2, and so does
// a running tutorial whatever is stored.
int JogFennickcView::loopPanelId (int deckNumber) const
{
    const char* key = deckNumber == 1 ? "DECK1_FENNICK_LOOP_MODE1" : "DECK2_FENNICK_LOOP_MODE1";
    return jmvc.tutorialView_ == nullptr && platform::UserDefaults::standard().integerForKey (key) == 3 ? 3 : 2;
}

void JogFennickcView::pressController (int deckNumber)
{
    sendAsController (deckNumber, &DeckButton_PerfAndCtrl::btnPerformanceDidPush);
}

void JogFennickcView::closePanel (int deckNumber)
{
    sendAsController (deckNumber, &DeckButton_PerfAndCtrl::performanceClose);
}

// Calls a controller action with a temporary view as its sender, carrying the deck in the tag: 1
// for deck 1 and 3, not 2, for deck 2. The view lives only for this call, so an action must not
// keep a pointer to it.
void JogFennickcView::sendAsController (int deckNumber, void (DeckButton_PerfAndCtrl::*action) (ui::View&))
{
    if (jmvc.DeckBtnPerfAndCtrl == nullptr)
        return;
    ui::View sender;
    sender.tag = deckNumber == 1 ? 1 : 3;
    ((*jmvc.DeckBtnPerfAndCtrl).*action) (sender);
}

void JogFennickcView::selectPanel (int deckNumber, int panelId)
{
    if (auto* header = jmvc.performanceHeader (deckNumber))
        header->selectPerformancePanele (panelId);
}

// The slot is emptied before the timer is invalidated, so hidePending turns false at once and a
// second call does nothing.
void JogFennickcView::stopTimer (int deckNumber)
{
    if (auto timer = std::exchange (timerOf (deckNumber), nullptr))
        timer->invalidate();
}

// Swaps only the picture of the selected state, so an unselected button looks the same afterwards.
// openLooks holds exactly the buttons last given the open picture here.
void JogFennickcView::giveLook (ui::Button& button, bool open)
{
    const juce::String stem = juce::String ("btn_kzt410_general_") + family (modeOf (button));
    button.setBackgroundImage (ui::Image::named (stem + (open ? "_3on" : "_2slc")), ui::Control::selected);
    if (open)
        openLooks.insert (&button);
    else
        openLooks.erase (&button);
}

// The arrow changed is that of the button owning panelId on the same deck, while the title colour
// goes to the button passed in. A panel without a button leaves the arrows alone. Down means open,
// up means closed.
void JogFennickcView::padBtnSelectOn (bool open, ui::Button& button, int panelId)
{
    if (auto* shown = panelButton (button.tag == 1 ? 1 : 2, panelId))
        if (auto* arrow = arrowOf (*shown))
        {
            arrow->image = ui::Image::named (open ? "icon_selectarrow_down10_wh" : "icon_selectarrow_up10_wh");
            arrow->setNeedsDisplay();
        }
    button.setTitleColour (juce::Colours::white, ui::Control::selected);
}

// Puts back the closed look without changing which button is selected.
void JogFennickcView::initSelectedPadBtnImage()
{
    for (int d : { 1, 2 })
        for (auto mode : { hotCue, loop, padFx, sampler })
            if (auto* button = modeButton (d, mode))
            {
                giveLook (*button, false);
                button->setTitleColour (juce::Colours::white, ui::Control::selected);
                arrowOf (*button)->image = ui::Image::named ("icon_selectarrow_up10_wh");
            }
}

// A deck already on HOT CUE is skipped, so its engine pad mode and stored panel are not written
// again; the closed look is restored on both decks either way.
void JogFennickcView::resetToHotCue()
{
    for (int d : { 1, 2 })
    {
        auto* hot = modeButton (d, hotCue);
        if (hot == nullptr || hot->isSelected())
            continue;
        for (auto mode : { hotCue, loop, padFx, sampler })
        {
            auto* button = modeButton (d, mode);
            button->setSelected (mode == hotCue);
            arrowOf (*button)->setHidden (mode != hotCue);
        }
        // The engine counts decks from 0, the strip from 1.
        if (auto* facade = jmvc.getDJSystemFunction_())
            facade->setPadMode (d - 1, 0);
        platform::UserDefaults::standard().setInteger (1, d == 1 ? "DECK1_PERFORMANCE_PANELE1" : "DECK2_PERFORMANCE_PANELE1");
    }
    initSelectedPadBtnImage();
}

// Gives the selected buttons their closed look: 1 means deck 1 only, 2 both decks, 3 deck 2 only;
// other values do nothing.
void JogFennickcView::changeBtnImageOnOff (int decks)
{
    if (decks < 1 || decks > 3)
        return;
    for (int d : { 1, 2 })
    {
        if ((decks == 1 && d == 2) || (decks == 3 && d == 1))
            continue;
        for (auto mode : { hotCue, loop, padFx, sampler })
            if (auto* button = modeButton (d, mode); button != nullptr && button->isSelected())
            {
                giveLook (*button, false);
                // Panels 2 and 3 lead to the same arrow, so 2 serves for LOOP whichever kind is
                // chosen.
                padBtnSelectOn (false, *button, mode == loop ? 2 : padModeStrip::kModes[mode].panelId);
            }
    }
}

// Switches off pad effects 0 to 7 of one deck, whether or not they were on. A negative index or a
// missing effecter does nothing.
void JogFennickcView::releasePadFx (int deckIndex)
{
    auto* facade = jmvc.getDJSystemFunction_();
    if (deckIndex < 0 || facade == nullptr || facade->getUiManager().getEffecter() == nullptr)
        return;
    if (auto* pads = facade->getUiManager().getEffecter()->getPadComp (deckIndex))
        for (unsigned pad = 0; pad < (unsigned) padModeStrip::kPadEffects; ++pad)
            pads->setPadFxOnOff (pad, false);
}

void JogFennickcView::waveEditViewHidden (bool hidden)
{
    if (jmvc.DeckBtnPerfAndCtrl != nullptr)
        jmvc.DeckBtnPerfAndCtrl->waveEditViewHidden (hidden);
}

// Handles a press in a fixed order: panel, selection, pad effects, tutorial notice, engine pad
// mode. Tags other than 1 and 2 are ignored.
void JogFennickcView::modeDidPush (ui::Button& sender, Mode mode)
{
    const int d = sender.tag;
    if (d != 1 && d != 2)
        return;
    const int panelId = mode == loop ? loopPanelId (d) : padModeStrip::kModes[mode].panelId;
    // With 3 stored for the deck, LOOP becomes panel 3 with pad mode 4; otherwise it is panel 2
    // with pad mode 1.
    const int padMode = mode == loop && panelId == 3 ? 4 : padModeStrip::kModes[mode].padMode;
    // Read before the selection changes below, since both the panel step and the notice depend on
    // the old state.
    const bool stays = sender.isSelected();
    if (stays)
    {
        // Checked before perfmDisp, which may stop this deck's timer and so end the pending state.
        if (hidePending (1) || hidePending (2))
            waveEditViewHidden (true);
        perfmDisp (sender, panelId);
    }
    else
        perfmHidden (d, panelId);
    // The panel steps above may leave this false; it is set back once they are done.
    jmvc.TikoConnect_ = true;
    sender.setSelected (true);
    for (auto other : { hotCue, loop, padFx, sampler })
        if (auto* button = modeButton (d, other); button != nullptr && button != &sender)
        {
            button->setSelected (false);
            giveLook (*button, false);
            arrowOf (*button)->setHidden (true);
        }
    arrowOf (sender)->setHidden (false);
    // Releases the deck's pad effects in every mode but PAD FX, so none stays on after its pads
    // are left.
    if (mode != padFx)
        releasePadFx (d - 1);
    // Notices go out only while a tutorial is shown.
    if (const char* name = stays ? padModeStrip::kModes[mode].stays : padModeStrip::kModes[mode].changes; name != nullptr && jmvc.tutorialView_ != nullptr)
        platform::NotificationCenter::defaultCenter().post (name, nullptr, {});
    if (auto* facade = jmvc.getDJSystemFunction_())
        facade->setPadMode (d - 1, padMode);
}

// Toggles the panel of an already selected button. A closed panel is opened, and an open one is
// closed unless its timed hide is pending; then the press cancels the hide and the panel stays.
// With popup on, a first press on LOOP shows the panel for a second, a second press in that time
// keeps it, and a third closes it.
void JogFennickcView::perfmDisp (ui::Button& button, int panelId)
{
    // 3 − d swaps the deck numbers: 1 gives 2 and 2 gives 1.
    const int d = button.tag == 1 ? 1 : 2, other = 3 - d;
    // The ids that have a button: 1, 2, 3, 5 and 6. For others the button's picture is left as it
    // is.
    const bool known = panelId >= 1 && panelId <= 6 && panelId != 4;
    const auto openLook = [&] {
        if (known)
            giveLook (button, true);
        padBtnSelectOn (true, button, panelId);
    };
    if (popup())
        jmvc.isPanelAction = 0;
    if (tikoShown (d) || tikoShown (other))
    {
        // Two presses are sent: the first for the deck whose tiko panel is shown (this deck if
        // both are), the second, with TikoConnect_ off, for this deck.
        pressController (tikoShown (d) ? d : other);
        jmvc.TikoConnect_ = false;
        pressController (d);
        selectPanel (d, panelId);
        openLook();
    }
    else if (panelOpen (d))
    {
        if (popup() && hidePending (d))
        {
            stopTimer (d);
            // The style is 1 when the other deck's panel is open too, or for PAD FX and SAMPLER in
            // display mode 1; otherwise it names the deck, 2 for deck 1 and 3 for deck 2. LOOP
            // kept open on deck 2 alone gives 3.
            if (jmvc.DeckBtnPerfAndCtrl != nullptr)
                jmvc.DeckBtnPerfAndCtrl->waveStyleChange (panelOpen (other) ? 1
                                                          : jmvc.DisplayMode_ == 1 && (panelId == 5 || panelId == 6) ? 1
                                                                                                                      : d == 1 ? 2 : 3);
            openLook();
        }
        else
        {
            jmvc.TikoConnect_ = false;
            closePanel (d);
            if (known)
                giveLook (button, false);
            padBtnSelectOn (false, button, panelId);
        }
    }
    else
    {
        jmvc.TikoConnect_ = false;
        pressController (d);
        selectPanel (d, panelId);
        openLook();
    }
}

// Runs when the mode changes. Without popup it at most closes one panel and selects none, so the
// new mode's panel waits for the next press on its button. With popup it makes sure the deck's
// panel is up, selects the new one and starts the timed hide.
void JogFennickcView::perfmHidden (int deckNumber, int panelId)
{
    const int d = deckNumber == 1 ? 1 : 2, other = 3 - d;
    if (! popup())
    {
        if (tikoShown (d))
            pressController (d);
        else if (tikoShown (other))
            pressController (other);
        else if (panelOpen (d))
        {
            jmvc.TikoConnect_ = false;
            closePanel (d);
        }
        return;
    }
    jmvc.isPanelAction = 1;
    // Each change of mode drops the old timer, so the second counts from the latest press.
    stopTimer (d);
    timerOf (d) = ui::Timer::scheduled (1.0, false, [this, d] (ui::Timer& fired) {
        // Only the timer still held for the deck may close the panel; one that was replaced does
        // nothing.
        if (timerOf (d).get() == &fired)
            hiddenPanel (d);
    });
    if (tikoShown (d) || tikoShown (other))
    {
        pressController (tikoShown (d) ? d : other);
        jmvc.TikoConnect_ = false;
        pressController (d);
    }
    else if (panelOpen (d))
    {
        // The panel is already open and stays so; only its contents change below. If either layout
        // has both its edit and slicer buttons hidden for this deck, waveEditViewHidden (false) is
        // called.
        jmvc.TikoConnect_ = false;
        bool editControlsHidden = false;
        for (const ZoomWaveLayoutView* layout : { (ZoomWaveLayoutView*) jmvc.zoomWaves.HorizontalWaveView_.get(),
                                                  (ZoomWaveLayoutView*) jmvc.zoomWaves.VerticalWaveView_.get() })
            if (layout != nullptr)
            {
                const auto i = (size_t) (d - 1);
                const auto* edit = layout->WaveEditBtn_[i].get();
                const auto* slicer = layout->SlicerBtn_[i].get();
                editControlsHidden = editControlsHidden || (edit != nullptr && slicer != nullptr && edit->isHidden() && slicer->isHidden());
            }
        if (editControlsHidden)
            waveEditViewHidden (false);
    }
    else
    {
        if (panelOpen (other))
        {
            auto* otherHeader = jmvc.performanceHeader (other);
            const int shown = otherHeader != nullptr ? otherHeader->SelectPerformance_ : 0;
            // In display mode 1, isPanelAction keeps its 1 if the new panel is 5 or 6, or if the
            // other deck shows something outside 1 to 3; a missing header counts as 0 and so as
            // outside. Otherwise it becomes 3 for deck 1 and 2 for deck 2. Deck 1 going to HOT CUE
            // while deck 2 shows LOOP gives 3; while deck 2 shows SAMPLER it stays 1.
            const bool stays = jmvc.DisplayMode_ == 1 && (panelId == 5 || panelId == 6 || ! (shown >= 1 && shown <= 3));
            if (! stays)
                jmvc.isPanelAction = d == 1 ? 3 : 2;
        }
        jmvc.TikoConnect_ = false;
        pressController (d);
    }
    if (jmvc.DeckBtnPerfAndCtrl != nullptr)
        jmvc.DeckBtnPerfAndCtrl->waveStyleChange (1);
    selectPanel (d, panelId);
}

// The end of the timed hide. TikoConnect_ is off only while the panel closes and is then set back,
// as modeDidPush does after a press.
void JogFennickcView::hiddenPanel (int deckNumber)
{
    const int d = deckNumber == 1 ? 1 : 2;
    stopTimer (d);
    jmvc.TikoConnect_ = false;
    jmvc.isPanelAction = 0;
    closePanel (d);
    jmvc.TikoConnect_ = true;
}

// Entry for panels to report that they were used; it has no effect without the strip or with the
// popup preference off.
void JogFennickcView::panelActed (JogMainViewController& screen, int deckNumber, int panelId)
{
    if (screen.JogFennickcView_ != nullptr && PreferenceManager::sharedManager().inShowKZTpopup())
        screen.JogFennickcView_->performanceHiddenTimerStop (deckNumber, panelId);
}

// Turns a panel on timed display into one that stays, and does nothing when no hide is pending.
void JogFennickcView::performanceHiddenTimerStop (int deckNumber, int panelId)
{
    const int d = deckNumber == 1 ? 1 : 2;
    if (! hidePending (d))
        return;
    // Must run while the timer is still pending: with the panel open, perfmDisp then takes its
    // keep-open path. Were the timer stopped first, the same call would close the panel.
    if (auto* button = panelButton (d, panelId))
        perfmDisp (*button, panelId);
    // Still needed after perfmDisp, which is skipped for a panel without a button and does not
    // stop the timer on its other paths.
    stopTimer (d);
    waveEditViewHidden (true);
}

} // namespace deck
