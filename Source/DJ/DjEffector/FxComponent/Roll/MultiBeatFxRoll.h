#pragma once

#include "MultiBeatFxRollBase.h"
#include "Core/RollCore.h"

namespace vqxfrm
{

// "ROLL": the beat cycle from the turn-on point repeated forwards.
class MultiBeatFxRoll : public MultiBeatFxRollBase
{
public:
    MultiBeatFxRoll (int samplingRate, int bufferSize, RingBuffer* source)
        : MultiBeatFxRollBase (samplingRate, bufferSize, std::make_unique<RollCore> (samplingRate, bufferSize, source))
    {
    }

    const char* getName() const override { return "ROLL"; }
};

} // namespace vqxfrm
