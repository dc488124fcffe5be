#pragma once

#include "Geometry.h"

namespace ui
{

// The main screen and the device, as the screens ask about them: the
// screen's bounds in points and its scale, helpers that scale layout values
// from the 667 × 375-point design size, and the device idiom.
//
// The application sets the main screen once at start-up (the desktop window
// is the screen); tests set it to the size they render. The landscape
// bounds are taken on first use and never change afterwards, as on the
// phone, unless resetForTests() forgets them.
//
// Threads: any thread (the landscape bounds are computed once under a lock).
struct Screen
{
    enum class Idiom { phone, pad };

    static void setMain (Rect bounds, double scale, Idiom idiom = Idiom::phone);
    static Rect mainBounds();
    static double scale();

    // Origin (0, 0), the longer side as width and the shorter as height.
    static Rect mainScreenBounds();
    static double scaledValue (double value) { return value / scale(); }
    static double calcWidth (double value) { return value * (1.0 / 667.0) * mainScreenBounds().getWidth(); }
    static double calcHeight (double value) { return value * (1.0 / 375.0) * mainScreenBounds().getHeight(); }

    static bool isPhone();
    static bool isPad();

    static void resetForTests();
};

} // namespace ui
