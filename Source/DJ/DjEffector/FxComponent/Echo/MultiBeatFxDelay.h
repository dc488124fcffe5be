#pragma once

#include "MultiBeatFxDelayBase.h"

namespace vqxfrm
{

// "DELAY": the input repeated once, one beat time later.
class MultiBeatFxDelay : public MultiBeatFxDelayBase
{
public:
    MultiBeatFxDelay (int samplingRate, int bufferSize) : MultiBeatFxDelayBase (samplingRate, bufferSize, true) {}

    const char* getName() const override { return "DELAY"; }
};

} // namespace vqxfrm
