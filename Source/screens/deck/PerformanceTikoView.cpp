#include "PerformanceTikoView.h"

#include "DeckPanelControls.h"
#include "JogMainViewController.h"
#include "PerformanceLevelBar.h"
#include "PerformanceSamplerView.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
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

PerformanceTikoView::PerformanceTikoView (JogMainViewController& screen) : jmvc (screen) {}

PerformanceTikoView::~PerformanceTikoView()
{
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

bool& PerformanceTikoView::trimFlag() const
{
    return Deck_ == 1 ? jmvc.TikoMixerTrimOn1_ : jmvc.TikoMixerTrimOn2_;
}

ui::Rect PerformanceTikoView::design (float x, float y, float w, float h) const
{
    const bool entry = jmvc.ConnectDeviceType_ == 3;
    return shell::SizeCompatibility::RectMake_XY (x, y, w, h, { 482.0, entry ? 213.0 : 246.0 }, true, true);
}

void PerformanceTikoView::createView()
{
    clipsToBounds = true;
    Deck_ = tag == 2 ? 2 : 1;
    auto& defaults = platform::UserDefaults::standard();

    BorderView_ = std::make_shared<ui::View>();
    BorderView_->userInteractionEnabled = false;
    addSubview (BorderView_);
    ChangeBtn_ = std::make_shared<ui::Button>();
    ChangeBtn_->identifier = "PadFxChange";
    ChangeBtn_->addTarget (ui::Control::touchDown, [this] (ui::Control&, ui::Control::Event) { btnChangeDownDidPush(); });
    addSubview (ChangeBtn_);
    ChangeArrow_ = std::make_shared<ui::ImageView>();
    ChangeArrow_->image = ui::Image::named ("icon_selectarrow_down10_wh");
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
    VolumeSlider_ = PerformanceLevelBar::makeSlider ("PadFxSamplerVolume", defaults.floatForKey ("DECK_SAMPLERVOLUME"));
    VolumeSlider_->addTarget (ui::Control::valueChanged,
                              [this] (ui::Control& c, ui::Control::Event) { sliderOperation (static_cast<ui::Slider&> (c)); });
    addSubview (VolumeSlider_);

    DeckLbl_ = tikoCaption (*this, juce::String (Deck_));
    DeckLbl_->setTextColour (Deck_ == 1 ? shell::Palette::deck1 : shell::Palette::deck2);

    reSizeView (true);
    platform::NotificationCenter::defaultCenter().addObserver (this, "EqUpdateSlider", nullptr,
                                                               [this] (const platform::Notification& n) { updateSlider (n); });
    trimDisplay();
}

void PerformanceTikoView::reSizeView (bool styled)
{
    if (VolumeSlider_ == nullptr)
        return;
    const bool entry = jmvc.ConnectDeviceType_ == 3;
    const float e = entry ? 33.0f : 0.0f;
    BorderView_->setFrame (getBounds().reduced (3.0));
    updateChFaderTrim();
    ChangeBtn_->setFrame (design (9.0f, 40.5f, 72.0f, 30.0f));
    if (entry)
    {
        ChangeBtn_->setHidden (true);
        trimHidden (false);
        chFaderHidden (true);
    }
    TrimLabel_->setFrame (design (entry ? 31.5f : 27.0f, 50.5f, 28.0f, 10.0f));
    for (auto* label : { TrimLabel_.get(), VolumeLabel1_.get(), VolumeLabel2_.get() })
        label->setFont (tikoCaptionFont());
    TrimSliderView_->setFrame (design (44.0f, 78.0f, 3.0f, 145.0f - e));
    SliderView_->setFrame (design (44.0f, 78.0f, 3.0f, 145.0f - e));
    PerformanceLevelBar::placeTurned (*TrimVolumeSlider_, design (35.5f, 68.0f, 20.0f, 165.0f - e));
    PerformanceLevelBar::placeTurned (*VolumeSlider_, design (35.5f, 68.0f, 20.0f, 165.0f - e));
    DeckLbl_->setFrame (design (0.0f, 0.0f, 39.5f, 51.5f));
    DeckLbl_->setFont (shell::SizeCompatibility::FontSize ("HelveticaNeue-Bold", 17.0f).value_or (juce::Font (17.0f)));
    const double radius = 0.008 * jmvc.geometry().mainScreenHeight;
    TrimSliderChangeView_->cornerRadius = SliderChangeView_->cornerRadius = radius;
    if (styled)
    {
        BorderView_->cornerRadius = 5.0;
        BorderView_->borderWidth = 2.0;
        for (auto* base : { TrimSliderView_.get(), SliderView_.get() })
            waveform::ImageMask::sliderBaseColor (*base, jmvc.geometry().screenSize.height);
    }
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
    ChangeArrow_->setFrame (shell::SizeCompatibility::RectMake_XY (58.0f, 9.5f, 10.0f, 10.0f, { 72.0, 30.0 }, true, true));
}

void PerformanceTikoView::trimDisplay()
{
    trimHidden (false);
    trimFlag() = platform::UserDefaults::standard().boolForKey (trimFunctionKey());
}

void PerformanceTikoView::trimHidden (bool hidden)
{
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
    trimSliderOperation (*TrimVolumeSlider_);
}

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
    if (! ((id == 3 && TrimVolumeSlider_->tag == 1) || (id == 4 && TrimVolumeSlider_->tag == 2)))
        return;
    const auto value = PerformanceLevelBar::reportedValue (notification.userInfo["value"]);
    TrimVolumeSlider_->setValue (value);
    platform::UserDefaults::standard().setFloat (value, trimKey());
    sliderColorMeter (TrimVolumeSlider_.get(), *TrimSliderView_, *TrimSliderChangeView_, value);
}

void PerformanceTikoView::sliderColorMeter (ui::Slider*, const ui::View& base, ui::View& fill, float value)
{
    PerformanceLevelBar::sliderColorMeter (base, fill, value);
}

void PerformanceTikoView::btnEditDownDidPush()
{
    Edit_ = ! Edit_;
}

void PerformanceTikoView::endTouch()
{
    isTouchCancel_ = true;
    isTouch_ = false;
}

} // namespace deck
