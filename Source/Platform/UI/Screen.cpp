/*
 * Keeps one process-wide record of the main screen's bounds, scale and idiom. A single mutex
 * guards all of it: setMain() replaces the three values together, and the readers return copies
 * taken under the lock.
 */
#include "Screen.h"

#include <mutex>

namespace ui
{
namespace
{
std::mutex screenLock;
Rect bounds { 0.0, 0.0, 1334.0, 750.0 };
double screenScale = 1.0;
Screen::Idiom idiom = Screen::Idiom::phone;
bool landscapeTaken = false;
Rect landscape;
} // namespace

void Screen::setMain (Rect newBounds, double newScale, Idiom newIdiom)
{
    const std::lock_guard<std::mutex> guard (screenLock);
    bounds = newBounds;
    screenScale = newScale;
    idiom = newIdiom;
}

Rect Screen::mainBounds()
{
    const std::lock_guard<std::mutex> guard (screenLock);
    return bounds;
}

double Screen::scale()
{
    const std::lock_guard<std::mutex> guard (screenLock);
    return screenScale;
}

Rect Screen::mainScreenBounds()
{
    const std::lock_guard<std::mutex> guard (screenLock);
    if (! landscapeTaken)
    {
        // Fixed by the first call, so a later setMain() changes mainBounds() but not this. Bounds
        // of 750 by 1334 are kept as 1334 by 750.
        landscapeTaken = true;
        landscape = { 0.0, 0.0, std::max (bounds.getWidth(), bounds.getHeight()), std::min (bounds.getWidth(), bounds.getHeight()) };
    }
    return landscape;
}

bool Screen::isPhone()
{
    const std::lock_guard<std::mutex> guard (screenLock);
    return idiom == Idiom::phone;
}

bool Screen::isPad()
{
    const std::lock_guard<std::mutex> guard (screenLock);
    return idiom == Idiom::pad;
}

void Screen::resetForTests()
{
    const std::lock_guard<std::mutex> guard (screenLock);
    landscapeTaken = false;
}

} // namespace ui
