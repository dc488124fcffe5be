/*
 * Copies source frames one for one and advances the position by count, or writes silence and holds
 * the position while paused or without a ready source.
 */
#include "Float2_TimeStretchScan.h"

#include <cmath>

namespace vqxfrm::f2dsp
{

void TimeStretchScan::setSpeed (bool, double speed) { paused = std::abs (speed) < kSpeedEpsilon; }

int TimeStretchScan::operate (int position, Float2* out, int count, ReadInfo*, bool)
{
    auto* src = source.get();
    if (src == nullptr || paused || ! src->isReady (position, false))
    {
        for (int i = 0; i < count; ++i)
            out[i] = Float2();
        return position;
    }
    src->readWithNoWarp (out, position, count, false);
    return position + count;
}

} // namespace vqxfrm::f2dsp
