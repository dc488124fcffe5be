#pragma once

#include "AbstractFxUnit.h"

namespace vqxfrm
{

class ISyncMaster;

// The pad effect unit: eight pad layers (layer indexes 0 to 7, one per pad)
// and a release layer (8), sharing the unit's BPM manager, whose clock
// follows `master` (a deck's sync object; none runs it free).
//
// Threads: as AbstractFxUnit; build and destroy on the message thread.
class DjMobilePadFxUnit : public AbstractFxUnit
{
public:
    static constexpr int kNumPads = 8;
    static constexpr int kReleaseLayer = 8;

    DjMobilePadFxUnit (AudioThreadCallbacker* callbacker, ClientProcessorCaller* caller, int unitId,
                       ISyncMaster* master = nullptr);
};

} // namespace vqxfrm
