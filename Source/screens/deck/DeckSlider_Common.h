#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/GestureRecognizer.h"
#include "Source/Platform/UI/Slider.h"

#include <array>
#include <functional>
#include <memory>

namespace deck
{

class JogMainViewController;

// The deck screen's shared slider handler: the two tempo sliders (one per
// deck, tag 1 or 2, -1 at the bottom to +1 at the top), the crossfader's
// two jump zones, and the coloured fills that show a slider's value (kind
// 0 a tempo fill growing up or down from the slider's centre, kind 3 the
// crossfader's fills growing from its left edge).
//
// A tempo slider's touch that ends leaves the value the deck screen's jog
// timer recorded one step before (0 before the timer runs, that is before
// the first track load), in the slider and in the engine.
//
// A jump zone held puts the crossfader at its end (the right zone, tag 1,
// at +1; the left, tag 2, at -1) and locks the crossfader and the other
// zone; its release puts the value back. While an automix plays the zones
// do nothing; a release that follows a press made before the automix
// started unlocks the controls and leaves the value where the automix
// has it.
//
// Threads: the main thread only.
class DeckSlider_Common
{
public:
    explicit DeckSlider_Common (JogMainViewController& screen);

    // A deck's tempo panel (deck index 0 or 1) hands over its slider, the
    // slider's track area and the fill view: the slider's value changes,
    // touch ends and double taps come here, and the fill follows it.
    void setTempoPanel (int deckIndex, std::shared_ptr<ui::Slider> slider, std::shared_ptr<ui::View> track,
                        std::shared_ptr<ui::View> fill);
    // The deck's tempo slider, null until its panel is set.
    ui::Slider* tempoSlider (int deckIndex) const;

    // A tempo slider moved: its value to the engine, to the deck's panel
    // slider and to the fill.
    void sliderTempoOperation (ui::Slider& slider);
    // A touch on a tempo slider ended: the value one history step back.
    void sliderTempoOperationEnd (ui::Slider& slider);
    // A double tap on a tempo slider (tag 1 or 2) resets that deck.
    void gestureDidSliderDoubleTap (ui::GestureRecognizer& recognizer);
    void resetTempoSlider1();
    void resetTempoSlider2();
    void resetTempoSliderAll();

    void cressFaderJumpBtnDown (ui::Button& button);
    void cressFaderJumpBtnUp (ui::Button& button);

    // Repaints a fill: kind 0 deck `deckIndex`'s tempo fill, kind 3 the
    // crossfader's fills (deck index 0 sizes the first fill by the value,
    // any other the second to the full track); other kinds nothing.
    void sliderColorMeter (int kind, int deckIndex, float value);

    // Whether an automix plays (the automix manager answers; none set: no
    // automix).
    std::function<bool()> autoMixPlaying;

    // The crossfader value saved while a jump zone is held.
    float crosseFaderValue = 0.0f;

private:
    struct TempoPanel
    {
        std::shared_ptr<ui::Slider> TempoSlider_;
        std::shared_ptr<ui::View> SliderView_, SliderChangeView_;
    };

    bool automixPlays() const { return autoMixPlaying && autoMixPlaying(); }
    void resetTempoSlider (int deckIndex);
    // The engine's crossfader (not forced: it ignores the value while an
    // automatic crossfade drives it).
    void setEngineCrossFader (float value);

    JogMainViewController& jmvc;
    std::array<TempoPanel, 2> panels;
    // Set by a jump press that took effect, until its release.
    bool jumpHeld = false;
};

} // namespace deck
