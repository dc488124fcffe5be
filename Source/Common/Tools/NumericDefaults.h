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

// The smallest difference from 1.0 a float tells apart: levels, gains and
// times closer than this count as equal.
inline constexpr float kFloatEpsilon = std::numeric_limits<float>::epsilon();

} // namespace vqxfrm
