/*
 * Builds and lays out a deck's tempo panel: the tempo display, BPM edit and range buttons, the
 * tempo slider with its marks, master tempo and the two pitch-bend buttons. The presses are routed
 * to handler objects owned by the deck screen, and the slider is registered with the screen's
 * shared slider code, so little logic lives here. createView() runs first and ends with
 * resizeObject(), which can then be called again when the layout changes. Deck numbers are 1-based
 * here, but players and slider panels are addressed from 0.
 */
#include "TempoEditView.h"

#include "DeckButton_Common.h"
#include "DeckButton_PitchBend.h"
#include "DeckButton_Various.h"
#include "DeckPanelControls.h"
#include "JogMainViewController.h"
#include "PerformanceLevelBar.h"

#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/screens/shell/Palette.h"
#include "Source/waveform/render/ImageMask.h"

namespace deck
{

namespace
{
constexpr double kTempoPanelWidth = 103.0, kTempoCompactHeight = 251.0, kTempoStandardHeight = 218.0;
const juce::Colour kTempoSpeedGrey { 200, 200, 200 };
const juce::Colour kTempoRangeColour { 255, 66, 110 };
// The common message that sets a deck's tempo range (kind, code), and the
// range every deck starts at (± per cent).
constexpr int kTempoCommandKind = 3, kTempoRangeCode = 15, kStartRange = 10;

// Passes on a design rectangle together with the base size it is drawn on: the whole panel for
// direct children, the parent's own design size for views inside a button.
ui::Rect onTempoPanel (double x, double y, double w, double h, ui::Size base)
{
    return DeckPanelControls::onBase (x, y, w, h, base);
}
} // namespace

std::shared_ptr<ui::Button> TempoEditView::createBtn (ui::View& parent, ui::Rect rect, const juce::String& image)
{
    return DeckPanelControls::createBtn (parent, rect, image);
}

// `highlight` chooses between the square pressed look and none; the pitch-bend buttons pass false
// because their separate icons carry the picture.
std::shared_ptr<ui::Button> TempoEditView::makeButton (int deckNumber, const juce::String& image, const juce::String& identifier,
                                                       std::function<void (ui::Control&)> action, bool highlight)
{
    using Press = DeckPanelControls::Press;
    return DeckPanelControls::makeButton (jmvc, *this, deckNumber, image, identifier, highlight ? Press::square : Press::none, std::move (action));
}

std::shared_ptr<ui::Label> TempoEditView::makeLabel (ui::View& parent, const juce::String& text, juce::Colour colour)
{
    return DeckPanelControls::makeLabel (parent, text, colour);
}

std::shared_ptr<ui::ImageView> TempoEditView::makeMark (const juce::String& image)
{
    auto mark = std::make_shared<ui::ImageView>();
    mark->image = ui::Image::named (image);
    mark->userInteractionEnabled = false;
    addSubview (mark);
    return mark;
}

void TempoEditView::createView (int n)
{
    // Turns a DeckButton_Various method into a button action. It names the screen's member by
    // pointer-to-member rather than passing the handler object itself.
    const auto various = [this] (void (DeckButton_Various::*method) (const ui::View&)) {
        return DeckPanelControls::sharedAction (jmvc, &JogMainViewController::DeckBtnVarious, method);
    };
    TempoDisplayBtn_ = makeButton (n, "btn_general_2slc", "TempoBpm", various (&DeckButton_Various::btnTempoBpmDisplayDidPush));
    TempoDisplayBtn_->cornerRadius = 3.0;
    BpmLabel_ = makeLabel (*TempoDisplayBtn_, {}, shell::Palette::white);
    PlaySpeedLabel_ = makeLabel (*TempoDisplayBtn_, {}, kTempoSpeedGrey);

    BpmDisplayBtn_ = makeButton (n, "btn_general_1nrm", "TempoBpmEdit", various (&DeckButton_Various::btnBpmDisplayDidPush));
    BpmDisplayBtn_->cornerRadius = 3.0;
    BpmDisplayBtn_->setBackgroundColour (shell::Palette::grey112.withAlpha (0.5f));
    BpmDisplayBtnLbl_ = makeLabel (*BpmDisplayBtn_, "BPM\nEDIT", shell::Palette::white);
    BpmDisplayBtnLbl_->setNumberOfLines (2);

    TempoRangeBtn_ = makeButton (n, "btn_general_1nrm", "TempoRange", various (&DeckButton_Various::btnTempoRangeDidPush));
    TempoRangeLabel_ = makeLabel (*TempoRangeBtn_, platform::LocalizedString::get ("BasicTempo10"), kTempoRangeColour);
    TempoRangeLabel_->setFont (juce::Font (10.0f));
    // Sends the starting range to the player so that it agrees with the label's "BasicTempo10"
    // text. Without a player for this deck the message is skipped.
    if (auto* player = jmvc.player (n - 1))
        player->post (kTempoCommandKind, kTempoRangeCode, 1, kStartRange);

    // The track and the coloured part go in before the slider, so the slider lies on top; neither
    // of them takes touches.
    SliderView_ = std::make_shared<ui::ImageView>();
    SliderView_->userInteractionEnabled = false;
    addSubview (SliderView_);
    SliderChangeView_ = std::make_shared<ui::ImageView>();
    SliderChangeView_->userInteractionEnabled = false;
    SliderChangeView_->setBackgroundColour (shell::Palette::accent);
    addSubview (SliderChangeView_);
    TempoSlider_ = PerformanceLevelBar::makeSlider ("TempoSlider", 0.0);
    TempoSlider_->tag = n;
    addSubview (TempoSlider_);
    // Has to come before the resizeObject() call at the end, which already asks DeckSliderCommon
    // to colour this deck's meter.
    jmvc.DeckSliderCommon.setTempoPanel (n - 1, TempoSlider_, SliderView_, SliderChangeView_);
    SliderBaseView_ = makeMark ("icon_tempo_center.png");
    SliderMinusView_ = makeMark ("icon_tempo_minus.png");
    SliderPlusView_ = makeMark ("icon_tempo_plus.png");

    MTBtn_ = makeButton (n, "btn_general_1nrm", "MasterTempo", various (&DeckButton_Various::btnMasterTempoDidPush));
    MTBtnView_ = std::make_shared<ui::ImageView>();
    MTBtnView_->image = ui::Image::named ("icon_mastertempo_1nrm");
    MTBtnView_->userInteractionEnabled = false;
    MTBtn_->addSubview (MTBtnView_);
    // A stored "on" state shows the selected icon and then runs the ordinary press handler once,
    // so start-up takes the same path as a user's press. Any deck number but 1 reads deck 2's key.
    if (platform::UserDefaults::standard().boolForKey (n == 1 ? "DECK1_MASETR_TEMPO" : "DECK2_MASETR_TEMPO"))
    {
        MTBtnView_->image = ui::Image::named ("icon_mastertempo_2slc");
        if (jmvc.DeckBtnVarious != nullptr)
            jmvc.DeckBtnVarious->btnMasterTempoDidPush (*MTBtn_);
    }

    const auto bend = [this] (void (DeckButton_PitchBend::*method) (ui::View&)) {
        return DeckPanelControls::sharedAction (jmvc, &JogMainViewController::DeckBtnPitchBend, method);
    };
    // Both bend buttons are built alike; `plus` picks the members, the handlers and the picture.
    for (const bool plus : { true, false })
    {
        auto& button = plus ? PitchBendPlus_ : PitchBendMinus_;
        button = makeButton (n, {}, plus ? "BendPlus" : "BendMinus",
                             bend (plus ? &DeckButton_PitchBend::btnPitchBendPlusDidPush : &DeckButton_PitchBend::btnPitchBendMinusDidPush),
                             false);
        // The bend starts on the press and must end however the touch ends. Listening for the
        // release outside and for the cancel as well keeps it from staying on when the finger
        // slides off.
        button->addTarget (ui::Control::touchUpInside | ui::Control::touchUpOutside | ui::Control::touchCancel,
                           [release = bend (plus ? &DeckButton_PitchBend::btnPitchBendPlusDidUp
                                                 : &DeckButton_PitchBend::btnPitchBendMinusDidUp)] (ui::Control& b, ui::Control::Event) {
                               release (b);
                           });
        auto& icon = plus ? PitchBendPlusImgView_ : PitchBendMinusImgView_;
        icon = std::make_shared<ui::ImageView>();
        icon->image = ui::Image::named (plus ? "btn_tempo_plus_1nrm" : "btn_tempo_minus_1nrm");
        icon->userInteractionEnabled = false;
        button->addSubview (icon);
    }
    // Runs last because the layout uses every view created above.
    resizeObject (n);
}

void TempoEditView::resizeObject (int n)
{
    // TempoDisplayBtn_ is the first view createView() makes, so null means that there is nothing
    // to lay out yet.
    if (TempoDisplayBtn_ == nullptr)
        return;
    // Despite the name, the compact layout has the taller base, 251 against 218, and a longer
    // slider.
    const bool compact = jmvc.ConnectDeviceType_ == 1 || jmvc.ConnectDeviceType_ == 2;
    const ui::Size panel { kTempoPanelWidth, compact ? kTempoCompactHeight : kTempoStandardHeight };
    const bool first = n == 1;
    // Deck 2 mirrors deck 1 left to right.
    const auto mirrored = [first] (double x1, double x2) { return first ? x1 : x2; };

    // A mirrored x is the panel width minus deck 1's x minus the view's width: 103 - 10 - 40 = 53
    // here, and 103 - 57 - 32 = 14 for the range button. Change both numbers together.
    TempoDisplayBtn_->setFrame (onTempoPanel (mirrored (10, 53), 10, 40, 32, panel));
    BpmLabel_->setFrame (onTempoPanel (0, 4, 40, 14, { 40, 32 }));
    PlaySpeedLabel_->setFrame (onTempoPanel (0, 18, 40, 10, { 40, 32 }));
    PlaySpeedLabel_->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 10.0f));
    BpmDisplayBtn_->setFrame (onTempoPanel (mirrored (53, 10), 10, 40, 32, panel));
    BpmDisplayBtnLbl_->setFrame (onTempoPanel (0, 0, 40, 32, { 40, 32 }));
    BpmDisplayBtnLbl_->setFont (DeckPanelControls::font ("HelveticaNeue-Bold", 11.0f));
    TempoRangeBtn_->setFrame (onTempoPanel (mirrored (57, 14), 55, 32, 32, panel));
    TempoRangeLabel_->setFrame (onTempoPanel (0, 0, 32, 32, { 32, 32 }));

    SliderView_->setFrame (onTempoPanel (mirrored (35, 66), 65, 2, compact ? 158 : 99, panel));
    // The slider's frame reaches 10 units past the track at each end: 55 to 174 around a track
    // from 65 to 164, or 55 to 233 around 65 to 223 when compact.
    PerformanceLevelBar::placeTurned (*TempoSlider_, onTempoPanel (mirrored (26, 57), 55, 20, compact ? 178 : 119, panel));
    SliderMinusView_->setFrame (onTempoPanel (mirrored (15, 80), 62, 8, 8, panel));
    // The centre mark lies midway between the minus and plus marks: (62 + 161) / 2 = 111.5, or (62
    // + 218) / 2 = 140 when compact. Moving either end mark means moving this one too.
    SliderBaseView_->setFrame (onTempoPanel (mirrored (15, 80), compact ? 140 : 111.5, 8, 8, panel));
    SliderPlusView_->setFrame (onTempoPanel (mirrored (15, 80), compact ? 218 : 161, 8, 8, panel));
    MTBtn_->setFrame (onTempoPanel (mirrored (57, 14), compact ? 201 : 144, 32, 32, panel));
    MTBtnView_->setFrame (onTempoPanel (0, 0, 32, 32, { 32, 32 }));
    // The bend pair is not mirrored: plus stays on the right for both decks, with 14.5 units free
    // at either side of the 103-unit panel.
    PitchBendPlus_->setFrame (onTempoPanel (57.5, 183, 31, 31, panel));
    PitchBendMinus_->setFrame (onTempoPanel (14.5, 183, 31, 31, panel));
    // The 100-unit picture is centred on the 31-unit button, (31 - 100) / 2 = -34.5, and so
    // extends well beyond it.
    for (auto* icon : { PitchBendPlusImgView_.get(), PitchBendMinusImgView_.get() })
        icon->setFrame (onTempoPanel (-34.5, -34.5, 100, 100, { 31, 31 }));

    // The colouring follows the frames, since it works on the track and slider as just placed.
    waveform::ImageMask::sliderBaseColor (*SliderView_, jmvc.geometry().screenSize.height);
    jmvc.DeckSliderCommon.sliderColorMeter (0, n == 1 ? 0 : 1, (float) TempoSlider_->getValue());
    // The compact layout has no room for the bend buttons: their row from 183 to 214 would run
    // into the master tempo button, which starts at 201 there. Otherwise they follow the slider's
    // visibility, so call this again after hiding or showing it.
    for (auto* button : { PitchBendPlus_.get(), PitchBendMinus_.get() })
        button->setHidden (compact || TempoSlider_->isHidden());
}

} // namespace deck
