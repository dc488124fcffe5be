/*
 * Smooths the jog's movement as a rate, so that blocks of different lengths can share one
 * smoother, and passes it on as counts.
 */
#include "SmoothProcessor.h"

namespace DjController
{

SmoothProcessor::SmoothProcessor (std::unique_ptr<CoProcessor> s) : smoother (std::move (s))
{
}

void SmoothProcessor::process (double count, double ms)
{
    runningTotal += count;
    if (next == nullptr || ms <= 0.0)
        return;
    if (isHoldMarker (count))
    {
        next->process (count, ms);
        return;
    }
    // 12 counts in 4 ms enter as 3 per ms; if 2.5 comes out, 10 counts go on.
    next->process (smoother->process (count / ms) * ms, ms);
}

void SmoothProcessor::flush (double ms)
{
    const double rest = smoother->flush();
    if (next != nullptr)
        next->process (rest, ms);
}

void SmoothProcessor::setCountPerRotate (int counts)
{
    countsPerRotation = counts;
    ControllerPerformanceProcessor::setCountPerRotate (counts);
}

void SmoothProcessor::setRpm (int r)
{
    rpm = r;
    ControllerPerformanceProcessor::setRpm (r);
}

} // namespace DjController
