/*
 * Sizes and clears the arrays and position list that hold one decoded block; a size change also
 * resets, so old positions and the format pointer are dropped.
 */
#include "DVSDecodeResult.h"

#include <algorithm>

namespace vqxfrm
{

DVSDecodeResult::DVSDecodeResult()
{
    setBufferSize (128);
    setNumChannels (4);
    onBufferSizeChanged();
}

bool DVSDecodeResult::onBufferSizeChanged()
{
    // A negative size gives an empty list.
    list.assign (static_cast<std::size_t> (std::max (0, getBlockSize())), Entry {});
    reset();
    return true;
}

void DVSDecodeResult::reset() noexcept
{
    for (int channel = 0; channel < 3; ++channel)
        if (auto* x = getScratch (channel))
            std::fill (x, x + getBlockSize(), 0.0);
    std::fill (list.begin(), list.end(), Entry {});
    positionCount = 0;
    currentFormat = nullptr;
    decodeState = 0;
}

} // namespace vqxfrm
