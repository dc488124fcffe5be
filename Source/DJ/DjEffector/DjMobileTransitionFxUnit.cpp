/*
 * Fills a unit with a colour, a multi and a release layer, then sets the master of their common
 * BPM manager.
 */
#include "DjMobileTransitionFxUnit.h"

#include "TessaloomDJMultiFxLayer.h"
#include "TessaloomDjColorFxLayer.h"
#include "TessaloomDjReleaseFxLayer.h"

namespace vqxfrm
{

DjMobileTransitionFxUnit::DjMobileTransitionFxUnit (AudioThreadCallbacker* callbacker, ClientProcessorCaller* caller,
                                                    int unitId, ISyncMaster* master)
    : AbstractFxUnit (callbacker, caller, unitId)
{
    // The order of these calls must match kColourLayer, kMultiLayer and kReleaseLayer, or code
    // using them reaches the wrong layer.
    addLayer (std::make_unique<TessaloomDjColorFxLayer> (getCallbacker(), getBpmManager()));
    addLayer (std::make_unique<TessaloomDJMultiFxLayer> (getCallbacker(), getBpmManager()));
    addLayer (std::make_unique<TessaloomDjReleaseFxLayer> (getCallbacker(), getBpmManager()));
    getBpmManager()->setMaster (master);
}

} // namespace vqxfrm
