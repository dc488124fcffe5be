/*
 * Computes triangle and square control shapes from a sample position: one value, a filled buffer,
 * or bounds over a window. setPeriod turns the cycle length into cached values that the const
 * methods read, so it has to run first whenever the cycle changes. The bounds are found without
 * scanning the window and widen to -1 or +1 where it may touch an extreme.
 */
#include "WaveForm.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

void TriangleWave::setPeriod (int samples) noexcept
{
    if (samples < 1)
        return;
    period = samples;
    half = samples / 2;
    // The shape climbs 2 and falls 2 per cycle, hence 4 / period: with 8 samples the step is 0.5,
    // and positions 0, 2, 4 and 6 read -1, 0, 1 and 0.
    slope = 4.0f / (float) samples;
}

float TriangleWave::getValue (int position) const noexcept
{
    const int y = position >= half ? period - position : position;
    return slope * (float) y - 1.0f;
}

void TriangleWave::render (float* dst, int position, int length, bool active) const noexcept
{
    if (! active)
        return;
    int pos = position;
    int i = 0;
    while (i < length)
    {
        if (pos >= period)
            pos = 0;
        if (pos < half)
        {
            const int run = std::min (length - i, half - pos);
            const float v = getValue (pos);
            for (int k = 0; k < run; ++k)
                dst[i + k] = std::min (v + slope * (float) k, 1.0f);
            i += run;
            pos += run;
        }
        else
        {
            const int run = std::min (length - i, period - pos);
            const float v = getValue (pos);
            for (int k = 0; k < run; ++k)
                dst[i + k] = std::max (v - slope * (float) k, -1.0f);
            i += run;
            pos += run;
        }
    }
}

float TriangleWave::getMinimum (int position, int length, int, bool active) const noexcept
{
    if (! active || length >= period || position + length >= period)
        return -1.0f;
    const int end = position + length - 1;
    if (end < half)
        return getValue (position);
    if (position >= half)
        return getValue (end);
    return std::min (getValue (position), getValue (end));
}

float TriangleWave::getMaximum (int position, int length, int, bool active) const noexcept
{
    if (! active || length >= period)
        return 1.0f;
    const int end = position + length - 1;
    if (position <= half && half <= end)
        return 1.0f;
    if (end >= period && end - period >= half)
        return 1.0f;
    // The window misses the peak here, so its highest value lies at one end: with period 8,
    // position 6 and length 4, positions 6 and 1 are compared, giving 0.
    return std::max (getValue (position), getValue (end % period));
}

void SquareWave::setPeriod (int samples) noexcept
{
    if (samples < 1 || samples == period)
        return;
    period = samples;
    switchPoint = (int) ((float) period * duty);
}

void SquareWave::setShapeParameter (float d) noexcept
{
    if (std::abs (d - duty) < 1.1920929e-7f)
        return;
    duty = d;
    switchPoint = (int) ((float) period * duty);
}

std::pair<int, int> SquareWave::getBreakpoint (int index) const noexcept
{
    if (index == 0)
        return { switchPoint - 1, switchPoint };
    if (index == 1)
        return { period - 1, 0 };
    return { -1, -1 };
}

void SquareWave::render (float* dst, int position, int length, bool active) const noexcept
{
    if (! active)
        return;
    // Positions are not wrapped here, unlike in the triangle, so the caller has to split a block
    // that crosses the cycle end.
    for (int k = 0; k < length; ++k)
        dst[k] = position + k < switchPoint ? 1.0f : -1.0f;
}

float SquareWave::getMinimum (int position, int length, int margin, bool active) const noexcept
{
    const int end = position + length - 1;
    // The margin keeps the window clear of the falling edge: with the switch point at 50 and a
    // margin of 10, the last position may be at most 39.
    return active && length < period && end < switchPoint - margin ? 1.0f : -1.0f;
}

float SquareWave::getMaximum (int position, int length, int margin, bool active) const noexcept
{
    const int end = position + length - 1;
    return active && length < period && position >= switchPoint && end < period - margin ? -1.0f : 1.0f;
}

} // namespace vqxfrm
