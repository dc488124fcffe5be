#pragma once

#include "Source/Audio/DSP/Float2Module/Attenuator/Attenuator.h"

#include <cmath>

namespace playertest
{

constexpr int kFade = vqxfrm::f2dsp::Attenuator::kFadeLength;

// The player's fade gain at `level` (0 silent .. kFade - 1 full), computed as
// its envelope computes it.
inline float envelopeGain (int level)
{
    return static_cast<float> (0.5 * std::sin (level * M_PI / kFade - M_PI / 2.0) + 0.5);
}

// Full level: the top of the table, one step short of unity.
inline float steadyGain()
{
    return envelopeGain (kFade - 1);
}

} // namespace playertest
