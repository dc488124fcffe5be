#pragma once

#include <limits>

namespace vqxfrm
{

// The rate every engine part assumes when it is built without one.
inline constexpr int kDefaultSamplingRate = 44100;

// `rate`, or the default rate when it is not positive.
constexpr int rateOrDefault (int rate) noexcept
{
    return rate > 0 ? rate : kDefaultSamplingRate;
}

// The block size every engine part assumes when it is built without one.
inline constexpr int kDefaultBlockSize = 512;

// `size`, or the default block size when it is not positive.
constexpr int blockSizeOrDefault (int size) noexcept
{
    return size > 0 ? size : kDefaultBlockSize;
}

// The smallest difference from 1.0 a float tells apart: levels, gains and
// times closer than this count as equal.
inline constexpr float kFloatEpsilon = std::numeric_limits<float>::epsilon();

} // namespace vqxfrm
