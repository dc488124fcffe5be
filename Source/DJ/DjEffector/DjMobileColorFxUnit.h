#pragma once

#include "AbstractFxUnit.h"

namespace vqxfrm
{

class IDjMixerState;

// The colour effect unit of a mixer channel: one colour layer (index 0).
// For deck channels 0 and 1 (the unit id) the layer's gate/compressor
// follows that channel's envelope array, taken from `mixer` (the state
// interface of the system's first mixer); other units, or a unit given no
// mixer, have no side-chain source.
//
// Threads: as AbstractFxUnit; build and destroy on the message thread. The
// mixer must outlive the unit.
class DjMobileColorFxUnit : public AbstractFxUnit
{
public:
    DjMobileColorFxUnit (AudioThreadCallbacker* callbacker, ClientProcessorCaller* caller, int unitId,
                         IDjMixerState* mixer = nullptr);
};

} // namespace vqxfrm
