#pragma once

#include "Geometry.h"

#include <memory>
#include <vector>

namespace ui
{

class View;

// One finger on the screen, from touch-down to lift. The mouse is finger 0 in
// a window; tests inject any number of fingers.
struct Touch
{
    enum class Phase { began, moved, ended, cancelled };

    int finger = 0;
    Phase phase = Phase::began;
    Point locationInWindow;
    Point previousLocationInWindow;
    double timestamp = 0.0;      // seconds on the clock
    int tapCount = 1;
    View* view = nullptr;        // the view hit at touch-down; never changes
    bool cancelledInView = false; // a gesture took the touch: the view sees no more of it

    // The location in `view`'s bounds coordinates (the window's when null).
    Point locationIn (const View* view) const;
    Point previousLocationIn (const View* view) const;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

} // namespace ui
