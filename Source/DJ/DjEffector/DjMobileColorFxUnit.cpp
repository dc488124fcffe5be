/*
 * Builds a unit with one colour layer and, for units 0 and 1, points that layer at the mixer
 * channel's envelopes.
 */
#include "DjMobileColorFxUnit.h"

#include "TessaloomDjColorFxLayer.h"

#include "Source/mixer/EnvelopeGeneratorArray.h"
#include "Source/mixer/IDjMixerControl.h"

namespace vqxfrm
{

DjMobileColorFxUnit::DjMobileColorFxUnit (AudioThreadCallbacker* callbacker, ClientProcessorCaller* caller, int unitId,
                                          IDjMixerState* mixer)
    : AbstractFxUnit (callbacker, caller, unitId)
{
    auto layer = std::make_unique<TessaloomDjColorFxLayer> (getCallbacker(), getBpmManager());
    if (mixer != nullptr && (unitId == 0 || unitId == 1))
    {
        // Held as the side-chain interface the layer hands to its gates.
        ISideChainEnvelopes* envelopes = mixer->getChannelEnvelope (unitId);
        // Set while this function still holds the layer, since the move into addLayer below leaves
        // the pointer empty.
        layer->sideChainSource = envelopes;
    }
    addLayer (std::move (layer));
}

} // namespace vqxfrm
