/*
 * Shifts each event's stamp by a lag that holds steady while touches follow closely, so their
 * spacing survives late handling.
 */
#include "TouchStamps.h"

#include <algorithm>
#include <cmath>

namespace ui
{

double TouchStamps::stamp (double eventSeconds, double handledSeconds, bool touchBegins)
{
    const double lag = handledSeconds - eventSeconds;
    const bool quiet = ! known || handledSeconds - lastHandled > kQuietSeconds;
    if (! known || std::abs (lag - currentLag) > kLongestDelay)
        smallestLag = currentLag = lag;
    known = true;
    smallestLag = std::min (smallestLag, lag);
    if (touchBegins && quiet)
        currentLag = smallestLag;
    lastHandled = handledSeconds;
    // A first event stamped 100 and handled at 105 sets currentLag to 5 and returns 105.
    return eventSeconds + currentLag;
}

} // namespace ui
