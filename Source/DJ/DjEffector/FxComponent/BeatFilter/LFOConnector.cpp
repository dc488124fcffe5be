/*
 * Adds a sweep LFO and a modulation LFO into one clamped control curve, using buffers allocated
 * beforehand.
 */
#include "LFOConnector.h"

#include <algorithm>

namespace vqxfrm
{

LFOConnector::LFOConnector (LFO& sweepIn, LFO& modulationIn) : sweep (sweepIn), modulation (modulationIn)
{
    setBufferSize (128);
}

void LFOConnector::setBufferSize (int frames)
{
    const size_t n = (size_t) (frames > 0 ? frames : 128);
    values.assign (n, 0.0f);
    modulationValues.assign (n, 0.0f);
}

const float* LFOConnector::process (int n) noexcept
{
    // A longer request is cut to the buffer size, so callers must split their blocks by
    // capacity().
    n = std::min (n, (int) values.size());
    sweep.process (values.data(), n);
    modulation.process (modulationValues.data(), n);
    for (int i = 0; i < n; ++i)
        values[(size_t) i] = std::clamp (values[(size_t) i] + modulationValues[(size_t) i], 0.0f, 1.0f);
    return values.data();
}

} // namespace vqxfrm
