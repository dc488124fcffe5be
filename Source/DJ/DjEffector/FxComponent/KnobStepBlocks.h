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

} // namespace vqxfrm
