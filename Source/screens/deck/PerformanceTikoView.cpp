/*
 * Runs one deck's compact performance panel: an upright bar that serves as trim or sampler volume,
 * beside an XY pad that plays a beat effect and a colour effect. createView builds the views once,
 * then lays them out through reSizeView, which can be called again whenever the size or the
 * controller changes. Slider moves go out to the engine or sampler and are posted as
 * notifications, while engine trim reports and effect choices come in as notifications. Pad
 * touches run from touchesBegan through touchesMoved to touchesEnded or touchesCancelled, steered
 * by isTouch_, isTouchCancel_ and Hold_. The choice between trim and volume lives in the deck
 * screen, not in this view.
 */
#include "PerformanceTikoView.h"

#include "DeckPanelControls.h"
#include "JogMainViewController.h"
#include "PerformanceLevelBar.h"
#include "PerformancePlateView.h"
#include "PerformanceSamplerView.h"
#include "PerformanceFxXyView.h"
#include "PerformancePopupFxXyTableViewController.h"
#include "DeckButton_Common.h"
#include "XyPadDrawing.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_ColorFxComp.h"
#include "Source/DJSystemFunction/UI/djplay_MultiBFxComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/GestureRecognizer.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/screens/shell/Texts.h"
#include "Source/waveform/render/ImageMask.h"

namespace deck
{

namespace
{
// Serves the captions and also the two effect titles, which return to it when edit mode ends.
const juce::Colour kTikoCaptionGrey { 200, 200, 200 };

std::shared_ptr<ui::Label> tikoCaption (ui::View& parent, const juce::String& text)
{
    return DeckPanelControls::makeLabel (parent, text, kTikoCaptionGrey);
}

juce::Font tikoCaptionFont()
{
    return DeckPanelControls::font ("HelveticaNeue-Medium", 10.0f);
}
} // namespace

PerformanceTikoView::PerformanceTikoView (JogMainViewController& screen) : XyPadPanel (screen) {}

PerformanceTikoView::~PerformanceTikoView()
{
    // The observers added in createView capture this, so a notification posted after destruction
    // would call into a dead view if they stayed registered.
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

// Returns a reference into the deck screen, so assigning to the result changes state held outside
// this panel, even from a const method. A Deck_ other than 1 counts as deck 2.
bool& PerformanceTikoView::trimFlag() const
{
    return Deck_ == 1 ? jmvc.TikoMixerTrimOn1_ : jmvc.TikoMixerTrimOn2_;
}

ui::Rect PerformanceTikoView::design (float x, float y, float w, float h) const
{
    // The base height must match the 33 that callers take off their heights. The bar ends at 78 +
    // 145 = 223 of 246, or at 78 + 112 = 190 of 213, which leaves 23 below it either way.
    const bool entry = jmvc.ConnectDeviceType_ == 3;
    return shell::SizeCompatibility::RectMake_XY (x, y, w, h, { 482.0, entry ? 213.0 : 246.0 }, true, true);
}

void PerformanceTikoView::createView()
{
    clipsToBounds = true;
    // Read once, and a tag other than 2 means deck 1. The store keys, the deck colour and the name
    // of an observed notification all derive from Deck_, so changing the tag later does not move
    // the panel to the other deck.
    Deck_ = tag == 2 ? 2 : 1;
    auto& defaults = platform::UserDefaults::standard();

    BackGroundView_ = std::make_shared<PerformancePlateView>();
    BackGroundView_->image = ui::Image::named ("img_base_pfm.png");
    BackGroundView_->clipsToBounds = true;
    addSubview (BackGroundView_);
    BorderView_ = std::make_shared<ui::View>();
    BorderView_->userInteractionEnabled = false;
    BackGroundView_->addSubview (BorderView_);
    ChangeBtn_ = std::make_shared<ui::Button>();
    ChangeBtn_->identifier = "PadFxChange";
    ChangeBtn_->addTarget (ui::Control::touchDown, [this] (ui::Control&, ui::Control::Event) { btnChangeDownDidPush(); });
    addSubview (ChangeBtn_);
    ChangeArrow_ = std::make_shared<ui::ImageView>();
    ChangeArrow_->image = ui::Image::named ("icon_selectarrow_down10_wh");
    // The arrow lies on the button, so it must let touches through to it. As a subview it is also
    // hidden together with the button.
    ChangeArrow_->userInteractionEnabled = false;
    ChangeBtn_->addSubview (ChangeArrow_);

    TrimLabel_ = tikoCaption (*this, shell::Texts::get ("EQPnlTrim"));
    TrimLabel_->setHidden (true);
    VolumeLabel1_ = tikoCaption (*this, "SAMPLER");
    VolumeLabel2_ = tikoCaption (*this, "VOL.");
    VolumeLabel2_->setFont (juce::Font ("HelveticaNeue-Medium", 10.0f, juce::Font::plain));

    TrimSliderView_ = PerformanceLevelBar::makeBase (*this);
    TrimSliderChangeView_ = PerformanceLevelBar::makeFill (*this);
    TrimSliderView_->setHidden (true);
    TrimSliderChangeView_->setHidden (true);
    TrimVolumeSlider_ = PerformanceLevelBar::makeSlider ("PadFxTrimSlider", defaults.floatForKey (trimKey()));
    // The slider carries the deck number itself: trimSliderOperation picks the engine channel from
    // this tag, and updateSlider uses it to recognise its own deck's reports.
    TrimVolumeSlider_->tag = Deck_;
    TrimVolumeSlider_->setHidden (true);
    TrimVolumeSlider_->addTarget (ui::Control::valueChanged,
                                  [this] (ui::Control& c, ui::Control::Event) { trimSliderOperation (static_cast<ui::Slider&> (c)); });
    auto doubleTap = std::make_shared<ui::TapGestureRecognizer> ([this] (ui::GestureRecognizer&) { gestureDidTrimSliderDoubleTap(); });
    doubleTap->numberOfTapsRequired = 2;
    TrimVolumeSlider_->addGestureRecognizer (doubleTap);
    addSubview (TrimVolumeSlider_);

    SliderView_ = PerformanceLevelBar::makeBase (*this);
    SliderChangeView_ = PerformanceLevelBar::makeFill (*this);
    // This key has no deck number, unlike the trim keys, so the panels of both decks start from
    // the same sampler volume.
    VolumeSlider_ = PerformanceLevelBar::makeSlider ("PadFxSamplerVolume", defaults.floatForKey ("DECK_SAMPLERVOLUME"));
    VolumeSlider_->addTarget (ui::Control::valueChanged,
                              [this] (ui::Control& c, ui::Control::Event) { sliderOperation (static_cast<ui::Slider&> (c)); });
    addSubview (VolumeSlider_);

    // Must come before reSizeView, which lays out the pad's views through layoutPad without
    // checking that they exist.
    createPad();
    DeckLbl_ = tikoCaption (*this, juce::String (Deck_));
    DeckLbl_->setTextColour (Deck_ == 1 ? shell::Palette::deck1 : shell::Palette::deck2);

    Edit_ = false;
    isTouch_ = false;
    reSizeView (true);
    // Observers are added once all views exist, because their handlers use the views unchecked.
    // This name includes the deck number, so a choice reaches one deck, whereas "EqUpdateSlider"
    // is shared and updateSlider filters it by id.
    platform::NotificationCenter::defaultCenter().addObserver (this, "updatePerformanceXyFilter" + juce::String (Deck_), nullptr,
                                                               [this] (const platform::Notification& n) { updatePerformanceXyFilter (n); });
    platform::NotificationCenter::defaultCenter().addObserver (this, "EqUpdateSlider", nullptr,
                                                               [this] (const platform::Notification& n) { updateSlider (n); });
    trimDisplay();
}

void PerformanceTikoView::reSizeView (bool styled)
{
    // A layout request before createView is ignored, since there are no views to place yet.
    if (VolumeSlider_ == nullptr)
        return;
    const bool entry = jmvc.ConnectDeviceType_ == 3;
    const float e = entry ? 33.0f : 0.0f;
    BackGroundView_->setFrame (getBounds());
    BorderView_->setFrame (BackGroundView_->getBounds().reduced (3.0));
    updateChFaderTrim();
    ChangeBtn_->setFrame (design (9.0f, 40.5f, 72.0f, 30.0f));
    // Has to follow updateChFaderTrim, which shows the change button and applies the trim flag.
    // Only the visibility is overridden here and the flag keeps its value, so the user's choice
    // returns when another controller is connected.
    if (entry)
    {
        ChangeBtn_->setHidden (true);
        trimHidden (false);
        chFaderHidden (true);
    }
    // With the entry controller the caption is centred on the bar, at 31.5 + 14 = 45.5. Otherwise
    // its centre is 41, like the volume captions, which leaves room on the right for the arrow.
    TrimLabel_->setFrame (design (entry ? 31.5f : 27.0f, 50.5f, 28.0f, 10.0f));
    for (auto* label : { TrimLabel_.get(), VolumeLabel1_.get(), VolumeLabel2_.get() })
        label->setFont (tikoCaptionFont());
    // Trim and volume bars share one place because their groups take turns. The touch sliders are
    // wider and 10 longer at each end but have the same centre: 35.5 + 10 = 45.5 and 44 + 1.5 =
    // 45.5 across, 68 + 82.5 = 150.5 and 78 + 72.5 = 150.5 down.
    TrimSliderView_->setFrame (design (44.0f, 78.0f, 3.0f, 145.0f - e));
    SliderView_->setFrame (design (44.0f, 78.0f, 3.0f, 145.0f - e));
    PerformanceLevelBar::placeTurned (*TrimVolumeSlider_, design (35.5f, 68.0f, 20.0f, 165.0f - e));
    PerformanceLevelBar::placeTurned (*VolumeSlider_, design (35.5f, 68.0f, 20.0f, 165.0f - e));
    DeckLbl_->setFrame (design (0.0f, 0.0f, 39.5f, 51.5f));
    DeckLbl_->setFont (shell::SizeCompatibility::FontSize ("HelveticaNeue-Bold", 17.0f).value_or (juce::Font (17.0f)));
    const double radius = 0.008 * jmvc.geometry().mainScreenHeight;
    TrimSliderChangeView_->cornerRadius = SliderChangeView_->cornerRadius = radius;
    layoutPad (e);
    if (styled)
    {
        BorderView_->cornerRadius = 5.0;
        BorderView_->borderWidth = 2.0;
        for (auto* base : { TrimSliderView_.get(), SliderView_.get() })
            waveform::ImageMask::sliderBaseColor (*base, jmvc.geometry().screenSize.height);
        EditView_->image = ui::Image::named ("btn_general_pfm_1nrm");
        HoldView_->image = ui::Image::named ("btn_general_pfm_1nrm");
    }
    // These numbers repeat haloAlpha() and the two smallest entries of haloSizes(), so they need
    // to change together. The call follows layoutPad, which gives PadView_ its new size.
    restorePad (0.2f, { 72.0, 48.0 });
    // The fills get no frame above, so they are redrawn from the bases' new frames and the current
    // values. This must stay after the bases are placed.
    sliderColorMeter (VolumeSlider_.get(), *SliderView_, *SliderChangeView_, (float) VolumeSlider_->getValue());
    sliderColorMeter (TrimVolumeSlider_.get(), *TrimSliderView_, *TrimSliderChangeView_, (float) TrimVolumeSlider_->getValue());
}

void PerformanceTikoView::updateChFaderTrim()
{
    ChangeBtn_->setHidden (false);
    VolumeLabel1_->setFrame (shell::SizeCompatibility::RectMake (14.5, 45.5, 53.0, 10.0));
    VolumeLabel2_->setFrame (shell::SizeCompatibility::RectMake (14.5, 55.5, 53.0, 10.0));
    const bool trim = trimFlag();
    trimHidden (! trim);
    chFaderHidden (trim);
    // The base is 72 × 30, the change button's own design size, because the arrow is placed in the
    // button's coordinates and not in the panel's.
    ChangeArrow_->setFrame (shell::SizeCompatibility::RectMake_XY (58.0f, 9.5f, 10.0f, 10.0f, { 72.0, 30.0 }, true, true));
}

void PerformanceTikoView::trimDisplay()
{
    trimHidden (false);
    // Stored YES or NO; none is NO, and a value of any other kind (a
    // damaged store) means the trim.
    const auto stored = platform::UserDefaults::standard().objectForKey (trimFunctionKey());
    trimFlag() = stored.isBool() ? (bool) stored : ! stored.isVoid();
}

void PerformanceTikoView::trimHidden (bool hidden)
{
    // The casts give the list a single element type. Labels, image views and sliders have
    // different pointer types, from which the loop could not deduce one.
    for (auto* view : { (ui::View*) TrimLabel_.get(), (ui::View*) TrimSliderView_.get(), (ui::View*) TrimSliderChangeView_.get(),
                        (ui::View*) TrimVolumeSlider_.get() })
        view->setHidden (hidden);
}

void PerformanceTikoView::chFaderHidden (bool hidden)
{
    for (auto* view : { (ui::View*) VolumeLabel1_.get(), (ui::View*) VolumeLabel2_.get(), (ui::View*) SliderView_.get(),
                        (ui::View*) SliderChangeView_.get(), (ui::View*) VolumeSlider_.get() })
        view->setHidden (hidden);
}

void PerformanceTikoView::btnChangeDownDidPush()
{
    // The volume captions hidden: the trim shows, and the volume takes its
    // place.
    const bool toTrim = ! VolumeLabel1_->isHidden();
    trimHidden (! toTrim);
    chFaderHidden (toTrim);
    trimFlag() = toTrim;
    platform::UserDefaults::standard().setBool (toTrim, trimFunctionKey());
    ChangeArrow_->setFrame (shell::SizeCompatibility::RectMake_XY (58.0f, 9.5f, 10.0f, 10.0f, { 72.0, 30.0 }, true, true));
}

// Without an engine facade only the engine call is skipped: the value is still stored and posted.
// The store key follows the slider's tag and the posted deck follows Deck_, which agree because
// createView sets one from the other.
void PerformanceTikoView::trimSliderOperation (ui::Slider& slider)
{
    const int index = slider.tag == 1 ? 0 : 1;
    const auto value = (float) slider.getValue();
    if (auto* facade = jmvc.getDJSystemFunction_())
        facade->setTrim (index, value);
    platform::UserDefaults::standard().setFloat (value, index == 0 ? "DECK1_TRIMKNOB" : "DECK2_TRIMKNOB");
    juce::NamedValueSet info;
    info.set ("value", value);
    info.set ("deck", Deck_);
    platform::NotificationCenter::defaultCenter().post ("TrimVolumeSlider", this, info);
}

void PerformanceTikoView::gestureDidTrimSliderDoubleTap()
{
    TrimVolumeSlider_->setValue (0.0);
    // Called directly so that the reset to 0 takes the same route as a drag, to the engine, the
    // store and the observers.
    trimSliderOperation (*TrimVolumeSlider_);
}

// The sampler is set without a deck index, so either deck's panel moves the same volume; the deck
// is only named in the notification. By the (value + 1) / 2 mapping, a slider at 0 gives a level
// of 0.5.
void PerformanceTikoView::sliderOperation (ui::Slider& slider)
{
    if (auto* facade = jmvc.getDJSystemFunction_())
        if (auto* sampler = facade->getUiManager().getSampler())
            sampler->setVolume (PerformanceSamplerView::samplerLevel (slider.getValue()));
    juce::NamedValueSet info;
    info.set ("value", (float) slider.getValue());
    info.set ("deck", Deck_);
    platform::NotificationCenter::defaultCenter().post ("SamplerVolumeSlider", this, info);
}

void PerformanceTikoView::updateSlider (const platform::Notification& notification)
{
    const int id = (int) notification.userInfo["sliderID"];
    // Id 3 is accepted only by deck 1's slider and id 4 only by deck 2's. A report without an id
    // reads as 0 and is dropped.
    if (! ((id == 3 && TrimVolumeSlider_->tag == 1) || (id == 4 && TrimVolumeSlider_->tag == 2)))
        return;
    const auto value = PerformanceLevelBar::reportedValue (notification.userInfo["value"]);
    // The report is shown and stored but not sent on through trimSliderOperation, which would hand
    // the engine its own value back and post it again.
    TrimVolumeSlider_->setValue (value);
    platform::UserDefaults::standard().setFloat (value, trimKey());
    sliderColorMeter (TrimVolumeSlider_.get(), *TrimSliderView_, *TrimSliderChangeView_, value);
}

void PerformanceTikoView::sliderColorMeter (ui::Slider*, const ui::View& base, ui::View& fill, float value)
{
    PerformanceLevelBar::sliderColorMeter (base, fill, value);
}


//==============================================================================
// The XY pad.

namespace
{
const juce::Colour kPadGrey (112, 112, 112), kPadLit (103, 92, 255);
constexpr int kBeats = XyPadPanel::kBeatEffects, kColours = XyPadPanel::kColourEffects;

} // namespace

void PerformanceTikoView::createPad()
{
    using Controls = DeckPanelControls;
    // Pictures made here ignore touches, so a finger on an axis line still counts as a touch on
    // the pad, and one on an arrow reaches its button.
    const auto image = [] (ui::View& parent, const char* name) {
        auto view = std::make_shared<ui::ImageView>();
        view->image = ui::Image::named (name);
        view->userInteractionEnabled = false;
        parent.addSubview (view);
        return view;
    };
    // The positions and titles must be ready before the title labels below, which index the title
    // arrays with SelectFx_ and SelectCfx_ unchecked.
    SelectFx_ = storedPosition (beatStoreKey (Deck_), kBeats);
    SelectCfx_ = storedPosition (colourStoreKey (Deck_), kColours);
    loadTitles();

    PadBackView_ = std::make_shared<ui::ImageView>();
    PadBackView_->setBackgroundColour (juce::Colour (4, 3, 23));
    PadBackView_->borderWidth = 1.0;
    PadBackView_->borderColour = juce::Colour (93, 93, 130);
    PadBackView_->cornerRadius = 3.0;
    // Cuts off what is drawn past the pad's edge, such as the outer part of a 120 point halo
    // around a finger near the border.
    PadBackView_->clipsToBounds = true;
    addSubview (PadBackView_);
    // YLine_ is the horizontal axis and XLine_ the vertical one, as their frames in layoutPad
    // show.
    YLine_ = image (*PadBackView_, "img_comboarrow_h.png");
    XLine_ = image (*PadBackView_, "img_comboarrow_v.png");
    PadView_ = std::make_shared<ui::ImageView>();
    // Must stay off: touchesBegan and touchesMoved accept only touches whose view is PadBackView_,
    // and this view covers it completely.
    PadView_->userInteractionEnabled = false;
    PadView_->identifier = "ComboFx";
    PadBackView_->addSubview (PadView_);

    EditView_ = image (*this, "btn_general_pfm_1nrm");
    EditBtn_ = Controls::makeButton (jmvc, *this, DeckButton_Common::kInsetRightTag, {}, "ComboFxEdit", Controls::Press::square,
                                     [this] (ui::Control&) { btnEditDownDidPush(); });
    EditLabel_ = Controls::makeLabel (*EditBtn_, platform::LocalizedString::get ("PadFXPnlEdit"), kPadGrey);

    FxBtn_ = Controls::makeButton (jmvc, *this, 0, {}, {}, Controls::Press::square, [this] (ui::Control&) { btnFxPullDownDidPush(); });
    // Transparent until edit mode. The title is added to the panel and not to this button, so it
    // stays readable while the button and its arrow are invisible.
    FxBtn_->setAlpha (0.0);
    FxChangeArrow_ = image (*FxBtn_, "icon_selectarrow_down12_bk");
    FxTitle_ = tikoCaption (*this, {});
    FxTitle_->setText (FxTitleArray_[SelectFx_]);

    CfxBtn_ = Controls::makeButton (jmvc, *this, 0, {}, {}, Controls::Press::square, [this] (ui::Control&) { btnCfxPullDownDidPush(); });
    CfxBtn_->setBackgroundColour (juce::Colour (0, 112, 255));
    CfxBtn_->setAlpha (0.0);
    CfxChangeArrow_ = image (*CfxBtn_, "icon_selectarrow_down12_bk");
    CfxTitle_ = tikoCaption (*this, {});
    CfxTitle_->setText (CfxTitleArray_[SelectCfx_]);

    HoldView_ = image (*this, "btn_general_pfm_1nrm");
    HoldBtn_ = Controls::makeButton (jmvc, *this, DeckButton_Common::kInsetLeftTag, {}, "ComboFxHold", Controls::Press::square,
                                     [this] (ui::Control&) { btnHoldDidPush(); });
    HoldLabel_ = Controls::makeLabel (*HoldBtn_, platform::LocalizedString::get ("ComboFXPnlHold"), kPadGrey);
}

// e is the height the entry controller's layout loses, 33 or 0, and must agree with the base that
// design() picks.
void PerformanceTikoView::layoutPad (float e)
{
    PadBackView_->setFrame (design (87.5f, 9.0f, 385.0f, 227.0f - e));
    PadView_->setFrame (PadBackView_->getBounds());
    // The axes: 9 points thick, centred on their mapped bands.
    const auto v = design (188.0f, 17.5f, 9.0f, 204.0f - e);
    XLine_->setFrame ({ v.getCentreX() - 4.5, v.getY(), 9.0, v.getHeight() });
    // Half of e keeps the axis in the middle of the pad: its centre is 114 of 227 normally, and 93
    // + 4.5 = 97.5 of 194 with the entry controller.
    const auto h = design (17.0f, 109.5f - e / 2.0f, 362.0f, 9.0f);
    YLine_->setFrame ({ h.getX(), h.getCentreY() - 4.5, h.getWidth(), 9.0 });
    // Children of a button are scaled against that button's design size. The hold label at (4,
    // 4.5) in a button at (87.5, 9) thus lands on (91.5, 13.5), exactly over HoldView_.
    const auto inButton = [] (float x, float y, float w, float h2, ui::Size base) {
        return shell::SizeCompatibility::RectMake_XY (x, y, w, h2, base, true, true);
    };
    HoldBtn_->setFrame (design (87.5f, 9.0f, 42.0f, 36.5f));
    HoldView_->setFrame (design (91.5f, 13.5f, 38.0f, 32.0f));
    HoldLabel_->setFrame (inButton (4.0f, 4.5f, 38.0f, 32.0f, { 42.0, 36.5 }));
    EditBtn_->setFrame (design (430.5f, 9.0f, 42.0f, 36.5f));
    EditView_->setFrame (design (430.5f, 13.5f, 38.0f, 32.0f));
    EditLabel_->setFrame (inButton (0.0f, 4.5f, 38.0f, 32.0f, { 42.0, 36.5 }));
    FxBtn_->setFrame (design (91.5f, 47.5f, 38.0f, 185.0f - e));
    FxBtn_->cornerRadius = 5.0;
    FxChangeArrow_->setFrame (inButton (13.0f, 166.0f - e, 12.0f, 12.0f, { 38.0, 185.0 - e }));
    CfxBtn_->setFrame (design (131.5f, 13.5f, 297.0f, 32.0f));
    CfxBtn_->cornerRadius = 5.0;
    CfxChangeArrow_->setFrame (inButton (277.0f, 10.0f, 12.0f, 12.0f, { 297.0, 32.0 }));
    // The beat title turned to read upwards: it runs along its frame's height.
    FxTitle_->setTransform ({});
    // In edit mode the title sits within the effect button; otherwise it moves out towards the
    // pad's left edge.
    const auto f = Edit_ ? design (91.5f, 65.0f, 38.0f, 150.0f - e) : design (78.5f, 45.5f, 38.0f, 155.0f - e);
    // Width and height are swapped around the same centre, so the quarter turn brings them back: a
    // 38 × 155 area is set as 155 × 38 and fills 38 × 155 once turned. The transform is cleared
    // beforehand so that a repeated layout starts from an unturned frame.
    FxTitle_->setFrame (f.withSizeKeepingCentre (f.getHeight(), f.getWidth()));
    FxTitle_->setTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi));
    CfxTitle_->setFrame (Edit_ ? design (150.5f, 13.5f, 259.0f, 32.0f) : design (150.5f, 5.0f, 259.0f, 32.0f));
    for (auto* label : { HoldLabel_.get(), EditLabel_.get() })
        label->setFont (tikoCaptionFont());
    for (auto* label : { FxTitle_.get(), CfxTitle_.get() })
        label->setFont (DeckPanelControls::font ("HelveticaNeue-Medium", 12.0f));
}

void PerformanceTikoView::touchesBegan (const ui::TouchSet& touches)
{
    if (touches.empty() || touches.front()->view != PadBackView_.get())
        return;
    isTouchCancel_ = false;
    isTouch_ = true;
    // A new touch may arrive while the last one is still fading or a held dot is showing, so the
    // animation, the old marks and the alpha are all reset before drawing.
    PadView_->removeAllAnimations();
    // Iterates over a copy of the list, since removing a view changes the pad's own list.
    for (auto views = PadView_->subviews(); auto& view : views)
        view->removeFromSuperview();
    PadView_->setAlpha (1.0);
    setXyParameter (touches.front()->locationIn (PadView_.get()));
    // The flag lets one touch send the current titles and is then cleared, so further touches send
    // nothing until it is set again elsewhere.
    if (auto& count = Deck_ == 1 ? jmvc.isGaComboFxSend1_ : jmvc.isGaComboFxSend2_; count)
    {
        gaSend (FxTitle_->getText(), CfxTitle_->getText());
        count = false;
    }
}

void PerformanceTikoView::touchesMoved (const ui::TouchSet& touches)
{
    if (! touches.empty() && touches.front()->view == PadBackView_.get() && ! isTouchCancel_)
    {
        isTouch_ = true;
        setXyParameter (touches.front()->locationIn (PadView_.get()));
        fxxyPoint();
    }
    // After endTouch the finger may still be down. Its moves no longer change the effects and end
    // up here until a new touchesBegan clears the flag.
    if (isTouchCancel_)
        touchesCancelled (touches);
}

void PerformanceTikoView::touchesEnded (const ui::TouchSet&)
{
    // With hold on, the XY values and the trail are left as they are and the effects are not
    // released. With hold off, isTouch_ makes the release happen once per touch, so a second end
    // or a stray one does nothing.
    if (Hold_)
        XyPadDrawing::releaseHeld (*PadView_, trail(), false);
    else if (isTouch_)
    {
        xValue() = 0.0f;
        yValue() = 0.0f;
        releaseEffects();
        XyPadDrawing::fadePadOut (PadView_);
        trail().clear();
    }
    isTouch_ = false;
}

void PerformanceTikoView::touchesCancelled (const ui::TouchSet& touches)
{
    // A cancel with hold on differs from a lift only in the last argument to releaseHeld. With
    // hold off, both share the release in touchesEnded.
    if (Hold_)
    {
        XyPadDrawing::releaseHeld (*PadView_, trail(), true);
        isTouch_ = false;
        return;
    }
    touchesEnded (touches);
}

void PerformanceTikoView::endTouch()
{
    // Set first so that later moves of the same finger are refused. The empty touch set is fine
    // because touchesEnded does not read its argument.
    isTouchCancel_ = true;
    touchesEnded ({});
}

void PerformanceTikoView::btnEditDownDidPush()
{
    const bool entering = ! Edit_;
    for (auto* title : { FxTitle_.get(), CfxTitle_.get() })
        title->setTextColour (entering ? juce::Colours::black : kTikoCaptionGrey);
    FxBtn_->setAlpha (entering ? 1.0 : 0.0);
    CfxBtn_->setAlpha (entering ? 1.0 : 0.0);
    EditView_->image = ui::Image::named (entering ? "btn_general_pfm_2slc" : "btn_general_pfm_1nrm");
    EditLabel_->setText (platform::LocalizedString::get (entering ? "LoopPnlExit" : "PadFXPnlEdit"));
    EditLabel_->setTextColour (entering ? kPadLit : kPadGrey);
    // Must be set before layoutPad, which reads it to place both titles in or out of their
    // buttons.
    Edit_ = entering;
    layoutPad (jmvc.ConnectDeviceType_ == 3 ? 33.0f : 0.0f);
}

void PerformanceTikoView::updatePerformanceXyFilter (const platform::Notification& notification)
{
    // Any title other than "FX" is taken as a colour choice.
    const bool beat = notification.userInfo["title"].toString() == "FX";
    const int select = (int) notification.userInfo["select"];
    // A row outside the list names no effect.
    if (select < 0 || select >= (beat ? kBeats : kColours))
        return;
    auto* facade = jmvc.getDJSystemFunction_();
    // Without an engine the choice is still shown, remembered and stored; only the effect call is
    // skipped.
    auto* effecter = facade != nullptr ? facade->getUiManager().getEffecter() : nullptr;
    if (beat)
    {
        SelectFx_ = select;
        FxTitle_->setText (FxTitleArray_[select]);
        fxBtnColor (select);
        // Runs before the component is switched, so the outgoing effect is still the selected one
        // there while the hold is dropped. The colour branch keeps the same order.
        holdRelease();
        if (auto* component = effecter != nullptr ? effecter->getBeatComp (Deck_ - 1) : nullptr)
            component->selectFxUnit (0, beatId (select));
        beatPosition() = select;
        platform::UserDefaults::standard().setInteger (select, beatStoreKey (Deck_));
        // Only a colour choice goes on to post "updateCfxBtn".
        return;
    }
    SelectCfx_ = select;
    CfxTitle_->setText (CfxTitleArray_[select]);
    cfxBtnColor (select);
    holdRelease();
    if (auto* component = effecter != nullptr ? effecter->getColourComp (Deck_ - 1) : nullptr)
        component->selectColorFx (colourId (select));
    colourPosition() = select;
    platform::UserDefaults::standard().setInteger (select, colourStoreKey (Deck_));
    juce::NamedValueSet info;
    info.set ("title", select);
    info.set ("deck", Deck_);
    platform::NotificationCenter::defaultCenter().post ("updateCfxBtn", this, info);
}

} // namespace deck
