#pragma once

namespace ui
{
class View;
}

namespace deck
{

class JogMainViewController;

// The pressed and disabled looks of the deck buttons: overlay subviews laid
// over a button in its own coordinates, a translucent white one (tag -99)
// while it is pressed and a dark one (tag -98) while it is disabled. Owners
// send a "down" method on touch-down and btnTouchUp on touch-up inside,
// touch-up outside and cancel, or call the methods directly. The overlays
// change only the look: the button's enabled state and its touches stay as
// they are (an overlay takes no touches).
//
// Threads: the main thread only.
class DeckButton_Common
{
public:
    static constexpr int kPressedTag = -99, kDisabledTag = -98;
    // Buttons with these tags get a pressed overlay four design points
    // narrower and lower: inset at the left and the top (-87), or at the
    // right and the top (-86).
    static constexpr int kInsetLeftTag = -87, kInsetRightTag = -86;

    explicit DeckButton_Common (JogMainViewController& screen) : jmvc (screen) {}

    // Pressed overlays (white, alpha 0.15): nothing is added while one is on.
    void btnTouchDwon (ui::View& button);
    void btnSquareTouchDwon (ui::View& button);
    void btnCircleTouchDwon (ui::View& button);
    void btnCircle11TouchDwon (ui::View& button) { btnCircleTouchDwon (button); }
    void btnCircle12TouchDwon (ui::View& button) { btnCircleTouchDwon (button); }
    void btnTouchUp (ui::View& button) { removeOverlay (button, kPressedTag); }

    // Disabled overlays (black, alpha 0.8). With one on, a button whose size
    // changed gets the overlay's size set to its own (the origin and a
    // circular overlay's dot stay); nothing is added.
    void btnDisable (ui::View& button);
    void btnCircleDisable (ui::View& button);
    void btnEnable (ui::View& button) { removeOverlay (button, kDisabledTag); }

    // The button's own subview with that tag (not one deeper down), or null.
    static ui::View* overlayOf (const ui::View& button, int tag);

private:
    void addPressed (ui::View& button, double inset, double radius);
    bool resizeDisabled (ui::View& button);
    static void removeOverlay (ui::View& button, int tag);

    JogMainViewController& jmvc;
};

} // namespace deck
