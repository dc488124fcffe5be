#pragma once

#include "EffectLayerBase.h"

namespace vqxfrm
{

// A layer whose logical parameters are a table's view of the running
// effect's own parameters: each read goes to the effect parameter that
// mappedIndex names. Without a running effect the reads answer the layer's
// neutral values and `notSelected` as the parameter's name and text.
//
// Threads: as EffectLayerBase.
class MappedEffectLayer : public EffectLayerBase
{
public:
    MappedEffectLayer (AudioThreadCallbacker* callbacker, BPMManager* bpmManager, int ringMs, juce::String layerName,
                       const char* notSelected);

    float getParameter (int index) const override;
    ParameterRange getParameterRange (int index) const override;
    int getParameterNumValues (int index) const override;
    float getParameterDefault (int index) const override;
    juce::String getParameterName (int index) const override;
    juce::String getParameterText (int index) const override;

protected:
    // The running effect's parameter index behind a logical index.
    virtual int mappedIndex (int logical) const noexcept = 0;

private:
    const char* const notSelected;
};

} // namespace vqxfrm
