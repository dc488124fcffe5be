#pragma once

#include "MultiBeatFxRollBase.h"
#include "Core/SlipRollCore.h"

namespace vqxfrm
{

// "SLIP ROLL": a roll that fades out at every quantise point and re-captures in phase when the cycle changes.
class MultiBeatFxSlipRoll : public MultiBeatFxRollBase
{
public:
    MultiBeatFxSlipRoll (int samplingRate, int bufferSize, RingBuffer* source)
        : MultiBeatFxRollBase (samplingRate, bufferSize, std::make_unique<SlipRollCore> (samplingRate, bufferSize, source))
    {
    }

    const char* getName() const override { return "SLIP ROLL"; }
};

} // namespace vqxfrm
