#pragma once

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/Slider.h"

#include <array>
#include <memory>

namespace djplay
{
class DJSystemFunction;
}

namespace deck
{

class JogMainViewController;

// A deck's mixer panel among its performance panels: five upright sliders
// from -1 to +1, each with a level bar beside it (channel fader, isolator
// low, mid and high, trim), with the deck number above. A slider moved by
// the user commands the engine's mixer through the engine facade at once;
// the trim is also stored ("DECK1_TRIMKNOB" / "DECK2_TRIMKNOB") and posted
// as "TrimVolumeSlider", whose observer (the deck screen) redraws its bar and
// mirrors it into the deck's compact-controller panel. Controls moved
// elsewhere come back as "EqUpdateSlider" ("sliderID" 3..12, odd deck 1,
// even deck 2; "value").
//
// The deck code given to createView is 0 or 1 for deck 1, 2 or 3 for deck
// 2; every slider carries it as its tag. A report's value outside -1..+1 is
// taken as the nearest end. The CLOSE button (tag: the deck) closes the
// deck's performance panel area. Laid out on a 482 × 213 base in the
// horizontal-waveform layout, 240 × 213 otherwise.
//
// Threads: the main thread only.
class PerformanceEQView : public ui::View
{
public:
    explicit PerformanceEQView (JogMainViewController& screen);
    ~PerformanceEQView() override;

    // Builds the controls, restores the deck's stored trim (sent to the
    // engine at once; the fader and bands are not sent) and lays them out.
    void createView (int deckCode);
    // Lays the panel out for the display mode; true also styles the bars'
    // bases. Every bar is redrawn from its slider.
    void resizeObject (bool styleBases);
    // A level bar's fill for a value (the slider is not used).
    void sliderColorMeter (ui::Slider* slider, const ui::View& base, ui::View& fill, float value);

    // The sliders' value-changed actions.
    void sliderTrimKnobOperation (ui::Slider& slider);
    void sliderChFaderOperation (ui::Slider& slider);
    void sliderIsolatorLowOperation (ui::Slider& slider);
    void sliderIsolatorMidOperation (ui::Slider& slider);
    void sliderIsolatorHighOperation (ui::Slider& slider);
    // "EqUpdateSlider": the deck's own ids move its slider and bar (the trim
    // is stored too); nothing is sent and nothing posted.
    void updateSlider (const platform::Notification& notification);
    // Opens both decks' channel faders (this panel's slider shows it).
    void setChFader_MAX();
    // The three bands of the panel's deck to 0, on screen and in the engine.
    void resetEQParameter();
    // The bands of both decks to 0; Deck_ is kept.
    void resetEQParameterAll();

    int Deck_ = 1;
    std::shared_ptr<ui::Label> DeckLbl_;
    std::shared_ptr<ui::Slider> TrimKnobSlider_, ChFader_, IsolatorLow_, IsolatorMid_, IsolatorHigh_;
    std::shared_ptr<ui::ImageView> TrimKnobView_, TrimKnobChangeView_;
    std::shared_ptr<ui::Button> MixerCloseBtn_;
    std::shared_ptr<ui::Label> MixerCloseLabel_;
    std::shared_ptr<ui::ImageView> MixerCloseView_;

    juce::String typeName() const override { return "PerformanceEQView"; }

private:
    // A column: its slider, bar base and fill, caption and (isolators)
    // centre line. Columns in order: fader, low, mid, high, trim.
    struct Column
    {
        std::shared_ptr<ui::Slider> slider;
        std::shared_ptr<ui::ImageView> base, fill;
        std::shared_ptr<ui::Label> label;
        std::shared_ptr<ui::View> centreLine;
    };
    enum ColumnIndex { fader, low, mid, high, trim };
    void buildColumn (ColumnIndex index, const juce::String& caption, const juce::String& identifier, double value,
                      bool doubleTap, void (PerformanceEQView::*action) (ui::Slider&));
    void redraw (const Column& column);
    // A fader or band moved: sent to the engine, its bar redrawn.
    void sliderMoved (ui::Slider& slider, ColumnIndex index, void (djplay::DJSystemFunction::*send) (int, float));
    int deckIndex (const ui::Slider& slider) const { return slider.tag == 0 || slider.tag == 1 ? 0 : 1; }

    JogMainViewController& jmvc;
    int deckCode_ = 0;
    std::array<Column, 5> columns;
};

} // namespace deck
