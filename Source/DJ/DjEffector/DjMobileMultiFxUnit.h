#pragma once

#include "AbstractFxUnit.h"

namespace vqxfrm
{

// The multi effect unit: one multi layer (index 0) on the unit's BPM
// manager.
//
// Threads: as AbstractFxUnit; build and destroy on the message thread.
class DjMobileMultiFxUnit : public AbstractFxUnit
{
public:
    DjMobileMultiFxUnit (AudioThreadCallbacker* callbacker, ClientProcessorCaller* caller, int unitId);
};

} // namespace vqxfrm
