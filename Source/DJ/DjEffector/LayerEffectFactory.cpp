#include "LayerEffectFactory.h"

#include "FxComponent/GateComp/ColorFxGateComp.h"

#include "Source/Common/Tools/LogSink.h"
// Only the array's inline accessors are used: the mixer fills the array,
// the gate reads its two envelopes.
#include "Source/mixer/EnvelopeGeneratorArray.h"

namespace vqxfrm::layerfactory
{

EffectBase* reportUnbuilt (const juce::String& layerName, int type, const char* effectName)
{
    LogSink::writef ("effect %s (type %d) of %s is not built", effectName, type, layerName.toRawUTF8());
    return nullptr;
}

EffectBase* makeGateComp (int rate, int bufferSize, void* sideChainSource)
{
    const auto* envelopes = static_cast<const EnvelopeGeneratorArray*> (sideChainSource);
    if (envelopes == nullptr || envelopes->size() < 2)
        return new ColorFxGateComp (rate, bufferSize);
    return new ColorFxGateComp (rate, bufferSize, &envelopes->element (0), &envelopes->element (1));
}

} // namespace vqxfrm::layerfactory
