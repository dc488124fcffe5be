#pragma once

#include "Source/Common/Tools/Smoother/SmoothShiftInteger.h"

#include <algorithm>
#include <initializer_list>

namespace vqxfrm
{

// Runs `process` (the effect base's block processing) over a block cut at the
// unit steps of gliding knob steps, so that the dry and wet levels an effect
// derives from its steps take effect at the step that changes them rather
// than at the start of the block that contains it.
template <typename Process>
int processAtKnobSteps (float* left, float* right, int n, std::initializer_list<const SmoothShiftInteger*> steps,
                        Process&& process)
{
    while (n > 0)
    {
        int piece = n;
        for (const auto* step : steps)
            if (step->isMoving())
                piece = std::min (piece, std::max (1, step->getSamplesToNextStep()));
        if (const int result = process (left, right, piece); result != 0)
            return result;
        left += piece;
        right += piece;
        n -= piece;
    }
    return 0;
}

// The dry and wet levels of a colour knob step (0..255) whose effect fades
// in towards both ends: fully dry over the centre detent (124..131), the
// wet level rising with the square of the distance from it.
inline void colourKnobDryWet (int step, float& dry, float& wet) noexcept
{
    float a;
    if (step <= 123)
        a = 1.0f - 0.0040650405f * (float) step;
    else if (step <= 131)
        a = 0.5f;
    else
        a = 0.5f + 0.0040650405f * (float) (step - 132);
    const float b = 2.0f * a - 1.0f;
    const float g = b < 0.25f ? 1.0f - 4.0f * b : 0.0f;
    dry = g * g;
    wet = 1.0f - g * g;
}

} // namespace vqxfrm
