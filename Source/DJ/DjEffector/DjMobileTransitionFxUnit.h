#pragma once

#include "AbstractFxUnit.h"

namespace vqxfrm
{

class ISyncMaster;

// The transition effect unit: a colour layer (0), a multi layer (1) and a
// release layer (2), sharing the unit's BPM manager, whose clock follows
// `master` (a deck's sync object; none runs it free). Its colour layer has
// no side-chain source.
//
// Threads: as AbstractFxUnit; build and destroy on the message thread.
class DjMobileTransitionFxUnit : public AbstractFxUnit
{
public:
    static constexpr int kColourLayer = 0;
    static constexpr int kMultiLayer = 1;
    static constexpr int kReleaseLayer = 2;

    DjMobileTransitionFxUnit (AudioThreadCallbacker* callbacker, ClientProcessorCaller* caller, int unitId,
                              ISyncMaster* master = nullptr);
};

} // namespace vqxfrm
