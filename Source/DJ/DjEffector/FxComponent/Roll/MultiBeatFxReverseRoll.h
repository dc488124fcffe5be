#pragma once

#include "MultiBeatFxRollBase.h"
#include "Core/ReverseRollCore.h"

namespace vqxfrm
{

// "REV ROLL": the audio before the turn-on point played backwards.
class MultiBeatFxReverseRoll : public MultiBeatFxRollBase
{
public:
    MultiBeatFxReverseRoll (int samplingRate, int bufferSize, RingBuffer* source)
        : MultiBeatFxRollBase (samplingRate, bufferSize, std::make_unique<ReverseRollCore> (samplingRate, bufferSize, source))
    {
    }

    const char* getName() const override { return "REV ROLL"; }
};

} // namespace vqxfrm
