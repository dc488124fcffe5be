/*
 * Fills a unit with pad layers and a release layer, then sets the master of their common BPM
 * manager.
 */
#include "DjMobilePadFxUnit.h"

#include "TessaloomDjPadFxLayer.h"
#include "TessaloomDjReleaseFxLayer.h"

namespace vqxfrm
{

DjMobilePadFxUnit::DjMobilePadFxUnit (AudioThreadCallbacker* callbacker, ClientProcessorCaller* caller, int unitId,
                                      ISyncMaster* master)
    : AbstractFxUnit (callbacker, caller, unitId)
{
    for (int pad = 0; pad < kNumPads; ++pad)
        addLayer (std::make_unique<TessaloomDjPadFxLayer> (getCallbacker(), getBpmManager()));
    // Added after the loop so that it lands at index 8, the value of kReleaseLayer.
    addLayer (std::make_unique<TessaloomDjReleaseFxLayer> (getCallbacker(), getBpmManager()));
    getBpmManager()->setMaster (master);
}

} // namespace vqxfrm
