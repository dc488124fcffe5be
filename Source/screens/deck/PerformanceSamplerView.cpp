#include "PerformanceSamplerView.h"

#include "JogMainViewController.h"
#include "PerformanceLevelBar.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/screens/shell/Texts.h"
#include "Source/waveform/render/ImageMask.h"

namespace deck
{

namespace
{
djplay::UiSampler* screenSampler (JogMainViewController& screen)
{
    auto* facade = screen.getDJSystemFunction_();
    return facade != nullptr ? facade->getUiManager().getSampler() : nullptr;
}
} // namespace

void PerformanceSamplerView::createView (int deckCode)
{
    Deck_ = deckCode > 1 ? 2 : 1;
    DeckLbl_ = std::make_shared<ui::Label>();
    DeckLbl_->setText (juce::String (Deck_));
    DeckLbl_->setJustification (juce::Justification::centred);
    DeckLbl_->setTextColour (Deck_ == 1 ? shell::Palette::deck1 : shell::Palette::deck2);
    DeckLbl_->userInteractionEnabled = false;
    addSubview (DeckLbl_);

    SamplerVolumeLabel_ = std::make_shared<ui::Label>();
    SamplerVolumeLabel_->setText (shell::Texts::get ("SamplerPnlVolume"));
    SamplerVolumeLabel_->setTextColour (juce::Colour (200, 200, 200));
    SamplerVolumeLabel_->setJustification (juce::Justification::centred);
    SamplerVolumeLabel_->userInteractionEnabled = false;
    addSubview (SamplerVolumeLabel_);
    VolumeView_ = PerformanceLevelBar::makeBase (*this);
    VolumeChangeView_ = PerformanceLevelBar::makeFill (*this);

    // The stored volume reaches the engine too, so the sampler plays at the
    // level the slider shows from the start.
    const float stored = platform::UserDefaults::standard().floatForKey ("DECK_SAMPLERVOLUME");
    volume = PerformanceLevelBar::makeSlider ("SamplerSlider", stored);
    volume->addTarget (ui::Control::valueChanged, [this] (ui::Control& c, ui::Control::Event) { sliderOperation (static_cast<ui::Slider&> (c)); });
    addSubview (volume);
    if (auto* sampler = screenSampler (jmvc))
        sampler->setVolume (samplerLevel (volume->getValue()));
    resizeObject (true);
}

void PerformanceSamplerView::resizeObject (bool styleBase)
{
    if (volume == nullptr)
        return;
    const bool wide = jmvc.DisplayMode_ == 1;
    const ui::Size base { wide ? 482.0 : 240.0, 213.0 };
    const auto rect = [&base] (float x, float y, float w, float h) {
        return shell::SizeCompatibility::RectMake_XY (x, y, w, h, base, true, true);
    };
    const auto font = [] (const char* name, float size) {
        return shell::SizeCompatibility::FontSize (name, size).value_or (juce::Font (size));
    };
    DeckLbl_->setFrame (wide ? rect (0.0f, 15.0f, 37.5f, 22.0f) : rect (1.5f, 2.5f, 46.0f, 46.0f));
    DeckLbl_->setFont (font ("HelveticaNeue-Bold", 17.0f));
    SamplerVolumeLabel_->setFrame (wide ? rect (35.5f, 21.5f, 28.0f, 10.0f) : rect (118.5f, 182.0f, 28.0f, 11.0f));
    SamplerVolumeLabel_->setFont (font ("HelveticaNeue-Medium", 10.0f));
    VolumeView_->setFrame (wide ? rect (48.0f, 57.0f, 3.0f, 136.0f) : rect (18.0f, 186.0f, 93.0f, 3.0f));
    if (wide)
    {
        PerformanceLevelBar::placeTurned (*volume, rect (39.5f, 47.0f, 20.0f, 156.0f));
    }
    else
    {
        volume->setTransform ({});
        volume->setFrame (rect (8.0f, 177.5f, 113.0f, 20.0f));
    }
    const auto& geometry = jmvc.geometry();
    VolumeChangeView_->cornerRadius = wide ? geometry.mainScreenHeight * 2.0 / 375.0 : geometry.mainScreenWidth * 2.0 / 667.0;
    if (styleBase)
        waveform::ImageMask::sliderBaseColor (*VolumeView_, geometry.screenSize.height);
    sliderColorMeter (volume.get(), *VolumeView_, *VolumeChangeView_, (float) volume->getValue());
}

void PerformanceSamplerView::sliderOperation (ui::Slider& slider)
{
    if (auto* sampler = screenSampler (jmvc))
        sampler->setVolume (samplerLevel (slider.getValue()));
    // The deck screen stores the value and sets every volume slider and bar,
    // this one included.
    juce::NamedValueSet info;
    info.set ("value", (float) slider.getValue());
    info.set ("deck", Deck_);
    platform::NotificationCenter::defaultCenter().post ("SamplerVolumeSlider", this, info);
}

void PerformanceSamplerView::sliderColorMeter (ui::Slider*, const ui::View& base, ui::View& fill, float value)
{
    PerformanceLevelBar::sliderColorMeter (base, fill, value, jmvc.DisplayMode_ == 1);
}

} // namespace deck
