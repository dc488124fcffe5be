#pragma once

#include <cstdint>
#include <memory>

namespace deck
{

class JogMainViewController;

// Switches the deck area between the jog layout (0), the horizontal
// waveforms (1) and the vertical waveforms (2). A switch to another layout
// slides the incoming view in over ModeChangeAnimationTime_ seconds (0 for
// the first switch, which restores the stored layout; 0.25 s after it) and
// the outgoing one out, closes the performance panels and the target's
// wave-edit panel, marks the mode on the header and its pull-down and sizes
// both decks' zoomed waveforms for the layout. Every switch, also to the
// layout already shown, cancels scratching, re-evaluates the jog layout's
// zoom waveforms and stores the mode under STANDALONE_DISPLAY_MODE (and
// FENNICK_DISPLAY_MODE while the entry controller is connected).
//
// The three layout views are siblings of the width of the deck screen's
// view; the one shown sits at the left safe-area inset, the others are
// parked one width to the left or right and hidden once a slide ends.
//
// Threads: the main thread only (the slide runs on the screens' clock).
class DeckButton_DisplayMode
{
public:
    static constexpr double kSlideSeconds = 0.25;

    explicit DeckButton_DisplayMode (JogMainViewController& screen) : jmvc (screen) {}

    void btnJogDidPush() { switchTo (0); }
    void btnHorizontalWaveDidPush() { switchTo (1); }
    void btnVerticalWaveDidPush() { switchTo (2); }
    void switchTo (int mode);
    // Ends the slicer's background play and the scratching of both decks.
    void scrachCancel();

    double ModeChangeAnimationTime_ = 0.0;

private:
    void slide (int from, int to);
    void finishSlide (std::uint64_t generation);

    JogMainViewController& jmvc;
    // Counts the slides: a slide's completion acts only while no later
    // slide has started.
    std::uint64_t slideGeneration = 0;
    // Held by this object alone: a slide's completion that comes after it
    // (the views ending their animations as they go) finds it expired.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

} // namespace deck
