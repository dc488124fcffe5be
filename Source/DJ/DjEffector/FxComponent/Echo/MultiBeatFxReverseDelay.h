#pragma once

#include "MultiBeatFxDelayBase.h"

namespace vqxfrm
{

// "REV DELAY": the input played backwards; at each restart the output
// jumps to the newest input and runs back through the past.
class MultiBeatFxReverseDelay : public MultiBeatFxDelayBase
{
public:
    MultiBeatFxReverseDelay (int samplingRate, int bufferSize)
        : MultiBeatFxDelayBase (samplingRate, bufferSize, false)
    {
    }

    const char* getName() const override { return "REV DELAY"; }
};

} // namespace vqxfrm
