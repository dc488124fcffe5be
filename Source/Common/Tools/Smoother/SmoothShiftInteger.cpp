/*
 * Moves an integer to its target in unit steps spaced by a sample countdown. setValue sets the
 * target and direction, and processSamples spends the caller's samples on the countdown, stepping
 * whenever it runs out.
 */
#include "SmoothShiftInteger.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <cmath>

namespace vqxfrm
{

SmoothShiftInteger::SmoothShiftInteger (int minV, int maxV, float stepMs, float rate) noexcept
    : SamplingRateVariable<float> (rate, 1.0f / rate), minValue (minV), maxValue (maxV), stepTimeMs (stepMs),
      interval ((int) (rate * 0.001f * stepMs))
{
}

void SmoothShiftInteger::reset (int v) noexcept
{
    if (v < minValue || v > maxValue)
    {
        VQX_CHECK_FAILED ("reset");
        return;
    }
    current = target = v;
    countdown = 0;
}

void SmoothShiftInteger::setValue (int v) noexcept
{
    if (v < minValue || v > maxValue)
    {
        VQX_CHECK_FAILED ("setValue");
        return;
    }
    if (v == current)
        return;
    // Only a start from rest loads the countdown; a new target during a walk keeps the time
    // already waited.
    if (current == target)
        countdown = interval;
    target = v;
    direction = current < v ? 1 : -1;
}

void SmoothShiftInteger::processSamples (int n) noexcept
{
    if (n < 0)
    {
        VQX_CHECK_FAILED ("processSamples");
        return;
    }
    if (current == target)
        return;
    while (n > 0)
    {
        // With an interval of 29 and a distant target, 64 samples from rest give steps after 29
        // and 58 and leave the countdown at 23.
        if (countdown - n > 0)
        {
            countdown -= n;
            return;
        }
        current += direction;
        if (current == target)
        {
            countdown = 0;
            return;
        }
        n -= countdown;
        countdown = interval;
    }
}

bool SmoothShiftInteger::onSampleRateChanged (int oldRate)
{
    interval = (int) (sampleRate * 0.001f * stepTimeMs);
    // Scales the remaining wait with the rate: 20 samples at 44100 become 40 at 88200.
    if (oldRate > 0)
        countdown = (int) ((float) countdown * std::trunc (sampleRate) / (float) oldRate);
    return true;
}

} // namespace vqxfrm
