#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <functional>
#include <memory>
#include <vector>

namespace deck
{

class JogMainViewController;

// A deck's loop panel among its performance panels, in one of two modes:
// auto, eight pads that start a beat loop of their label's length (1/16 to
// 8 beats by default, from the deck screen's loop-pad dictionary); manual,
// LOOP IN, LOOP OUT, RELOOP/EXIT, halve (1/2) and double (X2). A CLOSE
// button, the deck number and (only while the entry controller is
// connected) a switch between the modes. The pads reach the deck through
// the engine facade (auto) or as commands posted to the deck's UI player
// (manual); the screen's confirm tick colours them from the deck's loop
// state. A pad whose label names no loop length shows disabled.
//
// Laid out on 482 × 108 in the horizontal-waveform layout, 240 × 213
// otherwise.
//
// Threads: the main thread only.
class PerformanceLoopView : public ui::View
{
public:
    explicit PerformanceLoopView (JogMainViewController& screen) : jmvc (screen) {}

    // Header index: below 2 deck 1, else deck 2.
    void createView (int index);
    void resizeObject (bool);
    // true: the auto pads show; false: the manual pads.
    void loopModeChange (bool autoMode);
    // Stores a pad's loop length (from its label) in the deck's UI player;
    // a label that names no length disables the pad. Deck index 0 or 1.
    void autoLoopBeatSetting (const juce::String& label, int deckIndex, int pad);
    // Touch down on an auto pad, on the manual pads, on the mode switch.
    void btnLoopAutoDidPush (ui::View& pad);
    void btnLoopInDidPush (ui::View*);
    void btnLoopOutDidPush (ui::View*);
    void btnLoopReLoopExitDidPush (ui::View*);
    void btnLoopHalfDidPush (ui::View*);
    void btnLoopDoubleDidPush (ui::View*);
    void btnLoopModeChangeDidPush (ui::View& modeSwitch);
    // The confirm tick (deck index 0 or 1; negative: not looping).
    void confirmView (int deckIndex);
    void loopBtnState (bool looping, bool lengthKnown, int deckIndex, const juce::String& loopBeat);
    // The halve and double pads enabled or dimmed.
    void halveBtnEnabel (bool enabled);
    void doubleBtnEnabel (bool enabled);

    int Deck_ = 1;
    std::vector<std::shared_ptr<ui::Button>> AutoLoopBtns_, ManualLoopBtns_;
    std::vector<std::shared_ptr<ui::Label>> AutoLoopLabels_, ManualLoopLabels_;
    std::shared_ptr<ui::Button> LoopCloseBtn_, LoopModeChangeBtn_;
    std::shared_ptr<ui::Label> LoopCloseLabel_, LoopModeChangeLabel_, DeckLbl_;
    std::shared_ptr<ui::ImageView> LoopCloseView_;

    // The length a label names ("1/16", "2", ...): numerator, denominator;
    // {0, 0} when it names none of the eleven lengths.
    static std::pair<int, int> labelLength (const juce::String& label);

    // The open tutorial's step number (its progressDetailNum; 0 when it
    // has none), which picks pad 3's notification. The tutorial, which
    // this screen cannot include, sets it; unset, pad 3 posts the step-less
    // name.
    static inline std::function<int (JogMainViewController&)> tutorialStep;

    juce::String typeName() const override { return "PerformanceLoopView"; }

private:
    void postCommand (int code);
    void padEnabled (ui::Button& pad, bool enabled);

    JogMainViewController& jmvc;
};

} // namespace deck
