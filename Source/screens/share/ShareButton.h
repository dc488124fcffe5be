#pragma once

#include "Source/Platform/UI/Button.h"

namespace share
{

// The look of the share menu's buttons: a dark rounded button with a grey
// border and a light title (grey while pressed).
//
// Threads: the main thread only.
class ShareButton : public ui::Button
{
public:
    ShareButton();
};

// The usable width of the screen in points (a desktop window has no side
// insets) and a design size scaled to it: min(size, size × width / 667).
double shareUsableWidth();
double shareFontSize (double designSize);

} // namespace share
