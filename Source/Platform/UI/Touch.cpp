/*
 * Converts a touch's stored window positions to a view's own coordinates on request; a null view
 * gives the window position unchanged.
 */
#include "Touch.h"

#include "View.h"

namespace ui
{

Point Touch::locationIn (const View* target) const
{
    return target == nullptr ? locationInWindow : target->convertPointFrom (locationInWindow, nullptr);
}

Point Touch::previousLocationIn (const View* target) const
{
    return target == nullptr ? previousLocationInWindow : target->convertPointFrom (previousLocationInWindow, nullptr);
}

} // namespace ui
