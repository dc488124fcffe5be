/*
 * Keeps the engine, the on-screen sliders and their coloured fills in step when a tempo slider or
 * a crossfader jump zone is touched. setTempoPanel() wires a deck's slider to the tempo handlers,
 * which find the deck from the slider's tag and pass the value to the engine, to the panel's
 * slider and, through sliderColorMeter(), to the fill. The jump handlers work as a pair: the press
 * saves the crossfader's value and sets jumpHeld, and the release relies on both.
 */
#include "DeckSlider_Common.h"

#include "JogMainViewController.h"
#include "layouts/JogcView.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_CrossFaderComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiMixer.h"

namespace deck
{

namespace
{
constexpr double kEmptyFill = 0.1; // a fill of no size is drawn this wide (points)
constexpr unsigned kTempoTouchEnds = ui::Control::touchUpInside | ui::Control::touchUpOutside | ui::Control::touchCancel;
} // namespace

DeckSlider_Common::DeckSlider_Common (JogMainViewController& screen) : jmvc (screen) {}

void DeckSlider_Common::setTempoPanel (int deckIndex, std::shared_ptr<ui::Slider> slider, std::shared_ptr<ui::View> track,
                                       std::shared_ptr<ui::View> fill)
{
    if (deckIndex != 0 && deckIndex != 1)
        return;
    auto& panel = panels[(size_t) deckIndex];
    // Stored before the null test, so a null slider still replaces the deck's earlier panel, and
    // tempoSlider() then gives null for it.
    panel = { std::move (slider), std::move (track), std::move (fill) };
    if (panel.TempoSlider_ == nullptr)
        return;
    // The handlers turn this tag back into the deck index (tag - 1), and the double tap picks its
    // deck by it, so it must not change later. They also capture `this`, which must outlive the
    // slider's callbacks.
    panel.TempoSlider_->tag = deckIndex + 1;
    panel.TempoSlider_->addTarget (ui::Control::valueChanged, [this] (ui::Control& c, ui::Control::Event) {
        sliderTempoOperation (static_cast<ui::Slider&> (c));
    });
    panel.TempoSlider_->addTarget (kTempoTouchEnds, [this] (ui::Control& c, ui::Control::Event) {
        sliderTempoOperationEnd (static_cast<ui::Slider&> (c));
    });
    auto doubleTap = std::make_shared<ui::TapGestureRecognizer> ([this] (ui::GestureRecognizer& r) { gestureDidSliderDoubleTap (r); });
    doubleTap->numberOfTapsRequired = 2;
    panel.TempoSlider_->addGestureRecognizer (doubleTap);
}

ui::Slider* DeckSlider_Common::tempoSlider (int deckIndex) const
{
    return deckIndex == 0 || deckIndex == 1 ? panels[(size_t) deckIndex].TempoSlider_.get() : nullptr;
}

//==============================================================================
// Tempo sliders.

void DeckSlider_Common::sliderTempoOperation (ui::Slider& slider)
{
    const int deckIndex = slider.tag - 1;
    const auto value = (float) slider.getValue();
    if (auto* facade = jmvc.getDJSystemFunction_())
        facade->setTempoSlider (deckIndex, value);
    // The slider that moved need not be the panel's own; when it is another one, the panel's
    // slider is made to show the same value.
    if (auto* mirror = tempoSlider (deckIndex == 0 ? 0 : 1); mirror != nullptr && mirror != &slider)
        mirror->setValue (value);
    sliderColorMeter (0, deckIndex, value);
}

void DeckSlider_Common::sliderTempoOperationEnd (ui::Slider& slider)
{
    const bool first = slider.tag == 1;
    // The value at the lift gives way to the recorded one: released at 0.30 with 0.28 recorded,
    // the slider ends at 0.28. It is then read back, so the engine and the fill get what the
    // slider really holds.
    slider.setValue (first ? jmvc.SliderValue12_ : jmvc.SliderValue22_);
    const auto value = (float) slider.getValue();
    if (auto* mirror = tempoSlider (first ? 0 : 1); mirror != nullptr && mirror != &slider)
        mirror->setValue (value);
    if (auto* facade = jmvc.getDJSystemFunction_())
        facade->setTempoSlider (slider.tag - 1, value);
    sliderColorMeter (0, slider.tag - 1, value);
}

void DeckSlider_Common::gestureDidSliderDoubleTap (ui::GestureRecognizer& recognizer)
{
    const int tag = recognizer.view() != nullptr ? recognizer.view()->tag : 0;
    if (tag == 1)
        resetTempoSlider1();
    else if (tag == 2)
        resetTempoSlider2();
}

// The recorded value is cleared along with the slider because sliderTempoOperationEnd() restores
// it: a touch that ends after the reset would otherwise bring the old tempo back. Without a slider
// only the engine is reset, and no fill is drawn.
void DeckSlider_Common::resetTempoSlider (int deckIndex)
{
    (deckIndex == 0 ? jmvc.SliderValue12_ : jmvc.SliderValue22_) = 0.0f;
    if (auto* slider = tempoSlider (deckIndex))
    {
        slider->setValue (0.0);
        sliderTempoOperation (*slider);
    }
    else if (auto* facade = jmvc.getDJSystemFunction_())
        facade->setTempoSlider (deckIndex, 0.0f);
}

void DeckSlider_Common::resetTempoSlider1() { resetTempoSlider (0); }
void DeckSlider_Common::resetTempoSlider2() { resetTempoSlider (1); }

void DeckSlider_Common::resetTempoSliderAll()
{
    resetTempoSlider1();
    resetTempoSlider2();
}

//==============================================================================
// Crossfader jump zones.

void DeckSlider_Common::setEngineCrossFader (float value)
{
    if (auto* facade = jmvc.getDJSystemFunction_())
        if (auto* mixer = facade->getUiManager().getMixer(); mixer != nullptr && mixer->getCrossFader() != nullptr)
            mixer->getCrossFader()->setValue (value, false);
}

void DeckSlider_Common::cressFaderJumpBtnDown (ui::Button& button)
{
    auto* panel = jmvc.centrePanel();
    if (automixPlays() || panel == nullptr || panel->CrossFader_ == nullptr)
        return;
    auto& fader = *panel->CrossFader_;
    const bool toRight = button.tag == 1;
    (toRight ? panel->crossFaderJumpBtn1_ : panel->crossFaderJumpBtn2_)->userInteractionEnabled = false;
    fader.userInteractionEnabled = false;
    panel->bringSubviewToFront (&fader);
    // Must be saved before the fader moves, as the release has no other source for it. From 0.25,
    // a press on the right zone sends the engine and the fader to 1.0, and the release returns
    // both to 0.25.
    crosseFaderValue = (float) fader.getValue();
    const float end = toRight ? 1.0f : -1.0f;
    setEngineCrossFader (end);
    fader.setValue (end);
    sliderColorMeter (3, 0, end);
    jumpHeld = true;
}

void DeckSlider_Common::cressFaderJumpBtnUp (ui::Button& button)
{
    auto* panel = jmvc.centrePanel();
    // Only the release of a press that moved the crossfader acts: a press
    // during an automix left nothing to put back.
    if (! jumpHeld || panel == nullptr || panel->CrossFader_ == nullptr)
        return;
    jumpHeld = false;
    auto& fader = *panel->CrossFader_;
    // The value goes back outside an automix only: an automix that started
    // while the zone was held moves the crossfader itself.
    if (! automixPlays())
    {
        setEngineCrossFader (crosseFaderValue);
        fader.setValue (crosseFaderValue);
        sliderColorMeter (3, 0, crosseFaderValue);
    }
    // The controls the press locked take touches again in any case.
    fader.userInteractionEnabled = true;
    (button.tag == 1 ? panel->crossFaderJumpBtn1_ : panel->crossFaderJumpBtn2_)->userInteractionEnabled = true;
}

//==============================================================================
// Fills.

void DeckSlider_Common::sliderColorMeter (int kind, int deckIndex, float value)
{
    if (kind == 3)
    {
        auto* panel = jmvc.centrePanel();
        if (panel == nullptr || panel->CrossFaderView_ == nullptr)
            return;
        const auto track = panel->CrossFaderView_->getFrame();
        const auto widthOrEmpty = [] (double w) { return w == 0.0 ? kEmptyFill : w; };
        if (deckIndex == 0)
        {
            // Maps -1 to +1 onto the track's full width: on a 300-point track, 0 gives 150 points,
            // 0.5 gives 225, and -1 gives 0, which is drawn as 0.1.
            const double w = track.getWidth() / 2.0 * (1.0 + (double) value);
            panel->CrossFaderChangeView1_->setFrame (track.withWidth (widthOrEmpty (w)));
            panel->CrossFaderChangeView2_->setBackgroundColour (panel->CrossFaderColor1_);
        }
        else
        {
            panel->CrossFaderChangeView2_->setFrame (track.withWidth (widthOrEmpty (track.getWidth())));
            panel->CrossFaderChangeView1_->setBackgroundColour (panel->CrossFaderColor2_);
        }
        return;
    }
    if (kind != 0)
        return;
    const auto& panel = panels[deckIndex == 0 ? 0 : 1];
    if (panel.SliderView_ == nullptr || panel.SliderChangeView_ == nullptr)
        return;
    const auto area = panel.SliderView_->getFrame();
    // Signed length of the fill from the track's centre, with y growing downwards. For a track at
    // y 10 that is 200 high, the centre is 110: 0.5 gives 50, drawn from 60 to 110, and -0.25
    // gives -25, drawn from 110 to 135. The sign is dropped for the lower fill so that its height
    // stays positive.
    const double half = (double) value * area.getHeight() / 2.0;
    const double centre = area.getY() + area.getHeight() / 2.0;
    if (half > 0.0)
        panel.SliderChangeView_->setFrame ({ area.getX(), centre - half, area.getWidth(), half });
    else if (half < 0.0)
        panel.SliderChangeView_->setFrame ({ area.getX(), centre, area.getWidth(), -half });
    else
        panel.SliderChangeView_->setFrame ({ area.getX(), centre, area.getWidth(), kEmptyFill });
}

} // namespace deck
