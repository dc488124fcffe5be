/*
 * Resamples a stereo stream by linear interpolation out of a ring, low-pass filtering new frames
 * in place first when the reading speed is above 1. append writes at writeIndex; operate filters
 * the span from filterStart, which beginAppend has set, and then advances the fractional position
 * until it has enough output or runs out of written frames. Filter state and coefficients carry
 * over between calls, so successive spans join up.
 */
#include "dsp_SrcCore.h"

#include <cmath>

namespace dsp
{

SrcCore::SrcCore() = default;

void SrcCore::reset() noexcept
{
    target = Coefficients {};
    current = Coefficients {};
    y = s1 = s2 = vqxfrm::Float2();
    writeIndex = filterStart = 0;
    framesWritten = 0;
    position = fraction = 0.0;
}

void SrcCore::append (const vqxfrm::Float2* frames, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        ring[(std::size_t) writeIndex] = frames[i];
        writeIndex = (writeIndex + 1) & (kRingSize - 1);
    }
    framesWritten += n;
}

int SrcCore::operate (int n, int m, vqxfrm::Float2* output, double speed) noexcept
{
    if (speed > 1.0)
    {
        // Bilinear transform (no pre-warping) of a second-order low-pass at
        // 22050 / speed Hz, Q = 10^-0.15.
        const float fc = (float) ((22050.0 - 22050.0 * speed) / speed + 22050.0);
        const float w = 2.0f * 3.14159265358979323846f * fc;
        const float t = 1.0f / 44100.0f;
        const float q = std::pow (10.0f, -0.15f);
        const float k2 = (w * t) * (w * t);
        const float d = w * 2.0f * t / q;
        const float g = 1.0f / (k2 + 4.0f + d);
        target.b0 = target.b2 = vqxfrm::Float2 (g * k2);
        target.b1 = vqxfrm::Float2 (2.0f * k2 * g);
        // a1 and a2 carry the opposite sign of the usual convention because run adds the feedback
        // terms; the gain at 0 Hz comes out as 1.
        target.a1 = vqxfrm::Float2 (g * (8.0f - 2.0f * k2));
        target.a2 = vqxfrm::Float2 (g * (d - (k2 + 4.0f)));
    }

    if (n > 0)
    {
        if (filterStart + n > kRingSize)
        {
            // A span across the ring's end is filtered in two parts: 500 frames from index 8000
            // become 192 and then 308.
            const int first = kRingSize - filterStart;
            applyAntiAliasFilter (ring.data() + filterStart, first, (float) speed);
            applyAntiAliasFilter (ring.data(), n - first, (float) speed);
        }
        else
        {
            applyAntiAliasFilter (ring.data() + filterStart, n, (float) speed);
        }
    }

    // Tested only after filtering, so that new frames are filtered even when no output fits.
    if (m <= 0)
        return 0;

    for (int i = 0; i < m; ++i)
    {
        fraction = position - std::trunc (position);
        const int whole = (int) position;
        const int base = whole & (kRingSize - 1);
        filterStart = base;
        // Interpolation needs the following frame too. position stays put, and the next call goes
        // on from it.
        if (whole + 1 >= framesWritten)
            return i;
        const float a = (float) (1.0 - fraction), b = (float) fraction;
        output[i & (kOutputSize - 1)] = ring[(std::size_t) base] * a + ring[(std::size_t) ((base + 1) & (kRingSize - 1))] * b;
        position += speed;
    }
    return m;
}

void SrcCore::applyAntiAliasFilter (vqxfrm::Float2* frames, int count, float speed) noexcept
{
    if (count < 1)
        return;
    previousMode = mode;
    mode = speed > threshold ? 1 : -1;
    const float step = 1.0f / (float) count;

    const auto run = [&] (const Coefficients& c, vqxfrm::Float2& x) {
        const vqxfrm::Float2 in = x;
        y = c.b0 * in + s1;
        // s1 takes the old s2, so it must be updated before s2.
        s1 = c.b1 * in + c.a1 * y + s2;
        s2 = c.b2 * in + c.a2 * y;
        x = y;
    };

    if (mode == -1 && previousMode == -1)
    {
        for (int i = 0; i < count; ++i)
            run (target, frames[i]);
        return;
    }

    const Coefficients goal = mode == 1 ? target : Coefficients {};
    Coefficients delta;
    delta.b0 = (goal.b0 - current.b0) * step;
    delta.b1 = (goal.b1 - current.b1) * step;
    delta.b2 = (goal.b2 - current.b2) * step;
    delta.a1 = (goal.a1 - current.a1) * step;
    delta.a2 = (goal.a2 - current.a2) * step;
    for (int i = 0; i < count; ++i)
    {
        run (current, frames[i]);
        current.b0 += delta.b0;
        current.b1 += delta.b1;
        current.b2 += delta.b2;
        current.a1 += delta.a1;
        current.a2 += delta.a2;
    }

    if (mode == -1)
    {
        // Faded out to pass-through.
        current = Coefficients {};
        target = Coefficients {};
        s1 = s2 = vqxfrm::Float2();
    }
}

} // namespace dsp
