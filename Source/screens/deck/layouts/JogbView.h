#pragma once

#include "Source/Platform/UI/GestureRecognizer.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <array>
#include <functional>
#include <memory>

namespace deck
{

class JogMainViewController;

// The two jog wheels of the jog layout. Per deck a platter (colour and
// monochrome cover art, inner ring, outer ring, position marker, the rings
// tinted in the deck's colour) under a clear touch surface with a pan
// gesture, and the deck's count-down label; between the wheels the
// performance panel's hint arrows. Laid out on a 667 × 218 design base, or
// 667 × 251 with a compact-family controller (device type 1 or 2).
//
// A finger circling a wheel becomes the deck's jog-touch events: 343 with
// the speed in thousandths of a platter at 33 turns a minute for each move
// (clockwise positive), 343 with 0 once the finger has been still for
// 0.1 s, and 342 at the lift. The touch-down (341) is the deck screen's.
// Speeds come from the touches' own times on the screens' clock, so a
// busy window keeps a drag's speed.
//
// The deck screen turns the rings with the play position, pulses them on
// beats and recolours them; the load animation fills the cover art.
//
// Threads: the main thread only.
class JogbView : public ui::ImageView
{
public:
    // The jog geometry's fixed pivot in a touch surface's own points (the
    // centre of the 217-point design wheel; it does not follow a scaled
    // surface).
    static constexpr double kPivot = 108.5;
    // Jog-touch codes of the deck's UI player.
    static constexpr int kTouchDown = 341, kTouchUp = 342, kTouchSpeed = 343;

    explicit JogbView (JogMainViewController& screen);
    ~JogbView() override;

    // Makes every element once, then lays them out (NO, YES).
    void createView();
    // Lays out both decks for the connected controller type (the count
    // labels by `connected`); `load` has no effect. Rings lose their
    // rotation until the next rotation pass; a deck without a loaded track
    // shows the placeholder art.
    void resizeObject (bool connected, bool load);

    // The marker's frame and image for the touched (scratching) or idle
    // look and the connected controller, keeping its rotation.
    void setRingMarker (int deckIndex, bool scratching);
    // Turns the deck's three rings to `radians` (clockwise).
    void showRotation (int deckIndex, double radians);
    // The beat pulse: marker and outer ring to `ringScale` and back (0.5 s
    // each way), the inner ring to `innerScale` and back (0.35 s).
    void pulse (int deckIndex, double ringScale, double innerScale);

    // The pan steps (the recognizer's beginning and its moves and lift).
    void gestureRecognizerShouldBegin (int deckIndex);
    void gestureDidPan (int deckIndex, ui::GestureRecognizer& recognizer);

    // Euclidean distance of (x, y) from (baseX, baseY).
    static double distance (double x, double y, double baseX, double baseY);
    // The angle (radians) a finger moving from `previous` to `current` on a
    // touch surface turns the wheel about the pivot, clockwise on the screen
    // positive; 0 along a radius or at the pivot.
    static double turnAngle (ui::Point previous, ui::Point current);
    // The speed value of a turn of `radians` in `seconds` (1000: 33 turns a
    // minute), truncated toward zero.
    static int speedValue (double radians, double seconds);

    // Where the events go: by default the deck's UI player (none without
    // one).
    std::function<void (int deckIndex, int code, int value)> sendJogTouch;

    // Per deck (index 0 deck 1).
    std::array<std::shared_ptr<ui::ImageView>, 2> CoverArtJog_, MonoCoverArtJog_, JogInnerRing_, JogOuterRing_, JogRingMarker_;
    // The touch surfaces (tags 1 and 2): the deck screen's Jog1View_ and Jog2View_.
    std::array<std::shared_ptr<ui::View>, 2> JogView_;
    std::array<std::shared_ptr<ui::PanGestureRecognizer>, 2> panGesture_;
    std::array<std::shared_ptr<ui::Label>, 2> CountLabel_;
    std::array<ui::Rect, 2> CountLabelRect_ {};
    std::shared_ptr<ui::ImageView> PrfmLeftArrowView_, PrfmRightArrowView_;
    ui::Image unloadCoverArt, unloadTikoCoverArt;

    // The last location on each surface ((0, 0): none yet) and the clock
    // time of the last move (0: none).
    std::array<ui::Point, 2> JogPoint_ {};
    std::array<double, 2> PrevUnixTime_ {};

    juce::String typeName() const override { return "JogbView"; }

private:
    class JogPanGesture;
    bool compactLayout() const;
    ui::Rect design (double x, double y, double w, double h, double baseHeight) const;
    void stillCheck (int deckIndex, double movedAt);

    JogMainViewController& jmvc;
    bool created = false;
};

} // namespace deck
