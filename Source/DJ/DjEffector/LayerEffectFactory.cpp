/*
 * Builds a GATE COMP effect, picking its constructor by whether the side-chain source supplies
 * both band envelopes.
 */
#include "LayerEffectFactory.h"

#include "FxComponent/GateComp/ColorFxGateComp.h"

#include "Source/Audio/DSP/FloatModule/SideChain/ISideChainEnvelopes.h"

namespace vqxfrm::layerfactory
{

EffectBase* makeGateComp (int rate, int bufferSize, void* sideChainSource)
{
    // The cast checks nothing at run time, so the caller must have converted exactly an
    // ISideChainEnvelopes pointer to void, not one to another class.
    const auto* envelopes = static_cast<const ISideChainEnvelopes*> (sideChainSource);
    const EnvelopeGenerator* low = nullptr;
    const EnvelopeGenerator* high = nullptr;
    if (envelopes != nullptr)
    {
        low = envelopes->getBandEnvelope (ISideChainEnvelopes::kLowBand);
        high = envelopes->getBandEnvelope (ISideChainEnvelopes::kHighBand);
    }
    // Both bands or neither.
    if (low == nullptr || high == nullptr)
        return new ColorFxGateComp (rate, bufferSize);
    return new ColorFxGateComp (rate, bufferSize, low, high);
}

} // namespace vqxfrm::layerfactory
