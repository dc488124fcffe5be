#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/Slider.h"

#include <memory>

namespace deck
{

class JogMainViewController;

// A deck's tempo panel, the side panel shown in turn with the BPM edit
// panel: the tempo read-out (BPM over play speed; a touch closes the side
// panel), the switch to the BPM edit panel, the tempo-range button, the
// vertical tempo fader (-1 at the bottom to +1 at the top) with its track,
// fill and marks, the master-tempo button and, in the standard layout, the
// pitch-bend buttons. It starts its deck at the ±10 % range and restores the
// stored master tempo; every action goes to the deck screen's shared button
// and slider objects. Laid out on a 103-point-wide base, 251 points high
// while a compact-family controller is connected (longer fader, no bend
// buttons) and 218 otherwise; deck 2's panel mirrors deck 1's except the
// bend buttons. Every control carries the deck number as its tag.
//
// Threads: the main thread only.
class TempoEditView : public ui::ImageView
{
public:
    explicit TempoEditView (JogMainViewController& screen) : jmvc (screen) {}

    void createView (int deckNumber);
    void resizeObject (int deckNumber);
    std::shared_ptr<ui::Button> createBtn (ui::View& parent, ui::Rect rect, const juce::String& image);

    std::shared_ptr<ui::Button> TempoDisplayBtn_, BpmDisplayBtn_, TempoRangeBtn_, MTBtn_, PitchBendPlus_, PitchBendMinus_;
    std::shared_ptr<ui::Label> BpmLabel_, PlaySpeedLabel_, BpmDisplayBtnLbl_, TempoRangeLabel_;
    std::shared_ptr<ui::Slider> TempoSlider_;
    std::shared_ptr<ui::ImageView> SliderView_, SliderChangeView_, SliderBaseView_, SliderMinusView_, SliderPlusView_;
    std::shared_ptr<ui::ImageView> MTBtnView_, PitchBendPlusImgView_, PitchBendMinusImgView_;

    juce::String typeName() const override { return "TempoEditView"; }

private:
    std::shared_ptr<ui::Button> makeButton (int deckNumber, const juce::String& image, const juce::String& identifier,
                                            std::function<void (ui::Control&)> action, bool highlight = true);
    std::shared_ptr<ui::Label> makeLabel (ui::View& parent, const juce::String& text, juce::Colour colour);
    std::shared_ptr<ui::ImageView> makeMark (const juce::String& image);

    JogMainViewController& jmvc;
};

} // namespace deck
