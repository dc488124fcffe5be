/*
 * Answers parameter queries by fetching the running effect, translating the logical index through
 * mappedIndex and asking the effect. Every query fetches and null-checks the effect for itself, so
 * none depends on an earlier call. The value count and the default are fields of what
 * getParameterRange returns.
 */
#include "MappedEffectLayer.h"

namespace vqxfrm
{

MappedEffectLayer::MappedEffectLayer (AudioThreadCallbacker* callbacker, BPMManager* bpmManager, int ringMs,
                                      juce::String layerName, const char* notSelectedText)
    : EffectLayerBase (callbacker, bpmManager, ringMs, std::move (layerName)), notSelected (notSelectedText)
{
}

float MappedEffectLayer::getParameter (int index) const
{
    auto* effect = getRunningEffect();
    if (effect == nullptr)
        return -1.0f;
    float value = 0.0f;
    // The effect returns 0 for a successful read; a failed one looks the same to the caller as no
    // effect.
    return effect->getParameter (mappedIndex (index), &value) == 0 ? value : -1.0f;
}

ParameterRange MappedEffectLayer::getParameterRange (int index) const
{
    auto* effect = getRunningEffect();
    if (effect == nullptr)
        return { 1.0f, 0.0f, 2147483647, 0.5f, ParameterRange::continuousKind };
    return effect->getParameterRange (mappedIndex (index));
}

int MappedEffectLayer::getParameterNumValues (int index) const
{
    // Without an effect this answers 256, not the 2147483647 of getParameterRange.
    return getRunningEffect() == nullptr ? 256 : getParameterRange (index).numValues;
}

float MappedEffectLayer::getParameterDefault (int index) const
{
    return getRunningEffect() == nullptr ? 0.5f : getParameterRange (index).defaultValue;
}

juce::String MappedEffectLayer::getParameterName (int index) const
{
    auto* effect = getRunningEffect();
    if (effect == nullptr)
        return notSelected;
    const char* name = effect->getParameterName (mappedIndex (index));
    return name == nullptr ? juce::String() : juce::String (name);
}

juce::String MappedEffectLayer::getParameterText (int index) const
{
    auto* effect = getRunningEffect();
    if (effect == nullptr)
        return notSelected;
    float value = 0.0f;
    // A failed read is shown as 0 here, whereas getParameter reports it as -1.
    if (effect->getParameter (mappedIndex (index), &value) != 0)
        value = 0.0f;
    return juce::String (value);
}

} // namespace vqxfrm
