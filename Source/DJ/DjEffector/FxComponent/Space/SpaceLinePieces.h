#pragma once

#include "Source/DJ/DjEffector/Common/Delay/DelayModule.h"

#include <algorithm>

namespace vqxfrm::spacefx
{

// The longest piece of a SPACE line that reads only frames written before
// it: the rest, shortened to the current delay and, while a change is
// pending, to the new delay.
inline int pieceLength (DelayModule& d, int rest) noexcept
{
    int k = std::min (rest, d.getDelaySamples());
    if (d.isChangePending())
        k = std::min (k, d.getPendingDelaySamples());
    return k;
}

} // namespace vqxfrm::spacefx
