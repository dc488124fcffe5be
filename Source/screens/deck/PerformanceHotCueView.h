#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <array>
#include <memory>

namespace djplay
{
class UiPlayer;
}

namespace deck
{

class JogMainViewController;

// A deck's hot-cue panel among its performance panels: eight pads A to H in
// two rows of four, a DELETE button that switches delete mode, a CLOSE
// button and the deck number. A pad shows its hot cue's state (grey empty,
// the letter's colour a hot cue, orange with a loop mark a hot loop) from
// the deck screen's pad states or from each engine report forwarded by the
// header. Pressing a pad hands it to the deck's UI player (which sets the
// cue when the slot is empty and plays it otherwise), releasing it lets it
// go; in delete mode a press deletes the pad's cue instead. Nothing reaches
// the engine for a deck without a UI player or a loaded track.
//
// Laid out on 482 × 108 in the horizontal-waveform layout, 240 × 213
// otherwise.
//
// Threads: the main thread only.
class PerformanceHotCueView : public ui::View
{
public:
    explicit PerformanceHotCueView (JogMainViewController& screen) : jmvc (screen) {}

    // Header index: below 2 deck 1, else deck 2.
    void createView (int index);
    // Lays the panel out for the display mode; true also resets the DELETE
    // button's look (not delete mode itself).
    void resizeObject (bool resetDeleteLook);
    // Every pad from the deck screen's pad states.
    void updateHotCue();
    // One pad (0..7) from an engine report: a start of 0 or more with an end
    // of 0 a hot cue, both above 0 a hot loop, else empty.
    void confirmHotCue (int hotCue, int inTime, int outTime);
    // Touch down on a pad, touch up (inside, outside) or cancel.
    void btnHotCueDidPush (ui::View* pad);
    void btnHotCueDidUp (ui::View* pad);
    // Toggles delete mode (the sender is not used).
    void btnHotCueDeleteDidPush (ui::View* sender);

    bool HotCueDelete_ = false;
    std::shared_ptr<ui::Label> DeckLbl_;
    int Deck_ = 1;

    static constexpr int kPads = 8;
    std::array<std::shared_ptr<ui::Button>, kPads> HotCueBtn_;
    std::array<std::shared_ptr<ui::Label>, kPads> HotCueLabel_;
    std::array<std::shared_ptr<ui::ImageView>, kPads> HotCueDelView_, HotCueLoopView_;
    std::shared_ptr<ui::Button> HotCueDeleteBtn_, HotCueCloseBtn_;
    std::shared_ptr<ui::ImageView> HotCueDeleteBackView_, HotCueCloseView_;
    std::shared_ptr<ui::Label> HotCueDeleteLabel_, HotCueCloseLabel_;

    // A pad's look for a state (0 empty, 1 hot cue, 2 hot loop; any other
    // value empty).
    void showPadState (int pad, int state);
    static juce::Colour padColour (int pad);

    juce::String typeName() const override { return "PerformanceHotCueView"; }

private:
    // The deck's UI player when it has a loaded track, else null.
    djplay::UiPlayer* loadedPlayer() const;

    JogMainViewController& jmvc;
};

} // namespace deck
