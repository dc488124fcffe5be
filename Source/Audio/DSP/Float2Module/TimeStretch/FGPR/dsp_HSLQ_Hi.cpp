/*
 * Produces the high band by subtracting the interpolated low band from input delayed in a ring.
 * Skip and countdown carry the start-up alignment across calls, however the input is divided.
 */
#include "dsp_HSLQ_Hi.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>

namespace dsp
{

void HSLQ_Hi::reset (int extraDelay) noexcept
{
    interpolator.reset();
    ring.fill ({});
    extraDelay = std::max (extraDelay, 0);
    readIndex = 0;
    writeIndex = kRingStartLag;
    countdown = extraDelay;
    skip = kAlignmentSkip + extraDelay;
}

void HSLQ_Hi::operate (int m, const vqxfrm::Float2* low, int n, vqxfrm::Float2* buffer, int& highCount) noexcept
{
    highCount = 0;
    if (n > kMaxInput || m > kMaxLowInput)
    {
        VQX_CHECK_FAILED ("operate");
        return;
    }

    // The input must enter the ring before the loop below overwrites the same buffer with output.
    for (int i = 0; i < n; ++i)
    {
        ring[(std::size_t) writeIndex] = buffer[i];
        writeIndex = (writeIndex + 1) & (kRingSize - 1);
    }

    const int b = std::max (m, 0) * HSLQ_Filter::kFactor;
    interpolator.run (low, std::max (m, 0), interpolated.data());

    const int advance = std::min (b, countdown);
    readIndex = (readIndex + advance) & (kRingSize - 1);
    countdown = std::max (countdown - b, 0);

    // With an extra delay of 16, skip starts at 64: two calls with b = 40 give k = -24, then 16.
    const int k = b - skip;
    if (k > 0)
    {
        for (int i = 0; i < k; ++i)
        {
            buffer[i] = ring[(std::size_t) readIndex] - interpolated[(std::size_t) (i + skip)];
            readIndex = (readIndex + 1) & (kRingSize - 1);
        }
        skip = 0;
        highCount = k;
    }
    else
    {
        skip -= b;
    }
}

} // namespace dsp
