/*
 * Builds a unit from a single multi effect layer, wired to the callbacker and BPM manager its base
 * supplies.
 */
#include "DjMobileMultiFxUnit.h"

#include "TessaloomDJMultiFxLayer.h"

namespace vqxfrm
{

DjMobileMultiFxUnit::DjMobileMultiFxUnit (AudioThreadCallbacker* callbacker, ClientProcessorCaller* caller, int unitId)
    : AbstractFxUnit (callbacker, caller, unitId)
{
    addLayer (std::make_unique<TessaloomDJMultiFxLayer> (getCallbacker(), getBpmManager()));
}

} // namespace vqxfrm
