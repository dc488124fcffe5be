#include "DjMobileColorFxUnit.h"

#include "TessaloomDjColorFxLayer.h"

// The mixer is reached through its state interface only (a virtual call);
// the envelope array stays opaque here.
#include "Source/mixer/IDjMixerControl.h"

namespace vqxfrm
{

DjMobileColorFxUnit::DjMobileColorFxUnit (AudioThreadCallbacker* callbacker, ClientProcessorCaller* caller, int unitId,
                                          IDjMixerState* mixer)
    : AbstractFxUnit (callbacker, caller, unitId)
{
    auto layer = std::make_unique<TessaloomDjColorFxLayer> (getCallbacker(), getBpmManager());
    if (mixer != nullptr && (unitId == 0 || unitId == 1))
        layer->sideChainSource = mixer->getChannelEnvelope (unitId);
    addLayer (std::move (layer));
}

} // namespace vqxfrm
