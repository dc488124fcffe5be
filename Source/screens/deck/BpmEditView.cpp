/*
 * Builds a deck's BPM edit panel and lays it out for the connected controller. createView makes
 * the buttons with their labels, then runs resizeObject for the frames and fonts, and last
 * setBtnsEnable to lay the disabled overlays. Presses leave the panel: the read-out and the switch
 * go to the screen's DeckBtnVarious, the grid buttons to its DeckBtnBPM. The layout can be run
 * again at a later time, because it works from the controls already made and reads the controller
 * type afresh.
 */
#include "BpmEditView.h"

#include "DeckButton_BPM.h"
#include "DeckButton_Common.h"
#include "DeckButton_Various.h"
#include "DeckPanelControls.h"
#include "JogMainViewController.h"

#include "Source/screens/shell/Palette.h"

namespace deck
{

namespace
{
// Design sizes that the frames in resizeObject are measured against; the compact layout is 33
// points higher, 30 of which go to TAP.
constexpr double kPanelWidth = 103.0, kCompactHeight = 251.0, kStandardHeight = 218.0;
const juce::Colour kPlaySpeedGrey { 200, 200, 200 };

ui::Rect onBpmPanel (double x, double y, double w, double h, ui::Size base)
{
    return DeckPanelControls::onBase (x, y, w, h, base);
}
} // namespace

std::shared_ptr<ui::Button> BpmEditView::createBtn (ui::View& parent, ui::Rect rect, const juce::String& image)
{
    return DeckPanelControls::createBtn (parent, rect, image);
}

// `made` lets the caller supply a button of a subclass, as createView does for TAP; left null, the
// choice of button is up to DeckPanelControls.
std::shared_ptr<ui::Button> BpmEditView::makeButton (int deckNumber, const juce::String& image, const juce::String& identifier,
                                                     std::function<void (ui::Control&)> action, std::shared_ptr<ui::Button> made)
{
    return DeckPanelControls::makeButton (jmvc, *this, deckNumber, image, identifier, DeckPanelControls::Press::square, std::move (action),
                                          std::move (made));
}

std::shared_ptr<ui::Label> BpmEditView::makeLabel (ui::View& parent, const juce::String& text, juce::Colour colour)
{
    return DeckPanelControls::makeLabel (parent, text, colour);
}

// The time is stored before the base class handles the touch, so it is already there for any
// action the touch sends. Each new touch overwrites a time that nobody took.
bool BpmEditView::TapButton::beginTracking (const ui::Touch& touch)
{
    touchDownTime = touch.timestamp;
    return ui::Button::beginTracking (touch);
}

void BpmEditView::createView (int n)
{
    // Handlers are named by member pointers, one for the screen's handler object and one for its
    // method, so the panel holds no handler itself.
    const auto various = [this] (void (DeckButton_Various::*method) (const ui::View&)) {
        return DeckPanelControls::sharedAction (jmvc, &JogMainViewController::DeckBtnVarious, method);
    };
    TempoDisplayBtn_ = makeButton (n, "btn_general_2slc", "TempoBpm", various (&DeckButton_Various::btnTempoBpmDisplayDidPush));
    TempoDisplayBtn_->cornerRadius = 3.0;
    BpmLabel_ = makeLabel (*TempoDisplayBtn_, {}, shell::Palette::white);
    PlaySpeedLabel_ = makeLabel (*TempoDisplayBtn_, {}, kPlaySpeedGrey);

    BpmDisplayBtn_ = makeButton (n, "btn_general_1nrm", "TempoBpmEdit", various (&DeckButton_Various::btnBpmDisplayDidPush));
    BpmDisplayBtn_->cornerRadius = 3.0;
    BpmDisplayBtnLbl_ = makeLabel (*BpmDisplayBtn_, "TEMPO\nSLIDER", shell::Palette::white);
    BpmDisplayBtnLbl_->setNumberOfLines (2);

    // The grid actions belong to the deck screen's BPM handler.
    const auto bpm = [this] (void (DeckButton_BPM::*method) (const ui::View&)) {
        return DeckPanelControls::sharedAction (jmvc, &JogMainViewController::DeckBtnBPM, method);
    };
    Double_ = makeButton (n, "btn_general_1nrm", "BpmDouble", bpm (&DeckButton_BPM::btnBeatDoubleDidPush));
    DoubleLbl_ = makeLabel (*Double_, "X2", shell::Palette::white);
    Halve_ = makeButton (n, "btn_general_1nrm", "BpmHalf", bpm (&DeckButton_BPM::btnBeatHalveDidPush));
    HalveLbl_ = makeLabel (*Halve_, "/2", shell::Palette::white);
    // DeckButton_BPM looks for this subclass by a dynamic cast to get the touch's own time; with a
    // plain button it would fall back to reading the clock when the action runs.
    Tap_ = makeButton (n, "btn_general_1nrm", "Tap", bpm (&DeckButton_BPM::btnBeatTapDidPush), std::make_shared<TapButton>());
    TapLbl_ = makeLabel (*Tap_, "TAP", shell::Palette::white);
    Reset_ = makeButton (n, "btn_general_1nrm", "BpmReset", bpm (&DeckButton_BPM::btnBeatResetDidPush));
    ResetLbl_ = makeLabel (*Reset_, "BPM RESET", shell::Palette::white);

    // Frames come before the overlays, so that setBtnsEnable covers buttons that already have
    // their size.
    resizeObject (n);
    setBtnsEnable (false);
}

void BpmEditView::resizeObject (int n)
{
    // The read-out is the first control createView makes, so null means nothing is built yet and
    // there is nothing to lay out.
    if (TempoDisplayBtn_ == nullptr)
        return;
    const bool compact = jmvc.ConnectDeviceType_ == 1 || jmvc.ConnectDeviceType_ == 2;
    const ui::Size panel { kPanelWidth, compact ? kCompactHeight : kStandardHeight };
    const bool first = n == 1;

    // The read-out and the switch swap places between the decks: x is 10 or 53, and 53 + 40 leaves
    // the same 10-point margin on the 103-point base.
    TempoDisplayBtn_->setFrame (onBpmPanel (first ? 10 : 53, 10, 40, 32, panel));
    // A label lies inside its button, so its numbers are measured against the button's own 40 by
    // 32 base and not against the panel.
    BpmLabel_->setFrame (onBpmPanel (0, 4, 40, 14, { 40, 32 }));
    PlaySpeedLabel_->setFrame (onBpmPanel (0, 18, 40, 10, { 40, 32 }));
    PlaySpeedLabel_->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 10.0f));

    BpmDisplayBtn_->setFrame (onBpmPanel (first ? 53 : 10, 10, 40, 32, panel));
    BpmDisplayBtnLbl_->setFrame (onBpmPanel (0, 0, 40, 32, { 40, 32 }));
    BpmDisplayBtnLbl_->setFont (DeckPanelControls::font ("HelveticaNeue-Bold", 9.0f));

    Halve_->setFrame (onBpmPanel (14, 55, 32, 32, panel));
    HalveLbl_->setFrame (onBpmPanel (0, 0, 32, 32, { 32, 32 }));
    HalveLbl_->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 12.0f));
    Double_->setFrame (onBpmPanel (57, 55, 32, 32, panel));
    DoubleLbl_->setFrame (onBpmPanel (0, 0, 32, 32, { 32, 32 }));
    DoubleLbl_->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 12.0f));

    // TAP alone changes size between the layouts; a disabled overlay on it
    // keeps covering it.
    const double tapHeight = compact ? 100.0 : 70.0;
    // On the compact base TAP runs from 96.5 to 196.5, on the standard one from 95 to 165; BPM
    // RESET below starts at 206 or 173, so a change of height here must move that row too.
    Tap_->setFrame (onBpmPanel (14, compact ? 96.5 : 95.0, 75, tapHeight, panel));
    TapLbl_->setFrame (onBpmPanel (0, 0, 75, tapHeight, { 75, tapHeight }));
    TapLbl_->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 16.0f));
    // The overlay takes TAP's bounds, so this must follow TAP's new frame. When TAP has no
    // disabled overlay there is nothing to resize.
    if (auto* overlay = DeckButton_Common::overlayOf (*Tap_, DeckButton_Common::kDisabledTag))
        overlay->setFrame (Tap_->getBounds());

    // Both layouts leave 13 points under this button: 206 + 32 of 251, and 173 + 32 of 218.
    Reset_->setFrame (onBpmPanel (14, compact ? 206 : 173, 75, 32, panel));
    ResetLbl_->setFrame (onBpmPanel (0, 0, 75, 32, { 75, 32 }));
    ResetLbl_->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 10.0f));
}

void BpmEditView::setBtnsEnable (bool enable)
{
    // Double_ stands for all four grid buttons, since createView makes them together. Without
    // DeckBtnCommon the call changes nothing, so that object has to exist before createView for
    // the buttons to start out disabled.
    auto& common = jmvc.DeckBtnCommon;
    if (common == nullptr || Double_ == nullptr)
        return;
    if (enable)
    {
        common->btnEnable (*Halve_);
        common->btnEnable (*Double_);
        return;
    }
    for (auto* button : { Halve_.get(), Double_.get(), Tap_.get(), Reset_.get() })
        common->btnDisable (*button);
}

} // namespace deck
