#pragma once

#include "EffectTypes.h"
#include "IDjEffectStateListener.h"

#include <juce_core/juce_core.h>

namespace vqxfrm
{

// The control interface of an effect unit, used by the UI-side effect
// components: select an effect per layer, switch it, read and set its
// parameters and beat lengths. A bad layer index answers the neutral values
// (3, -1, -1.0, false, "LAYER_ID_ERROR").
//
// Threads: the message thread, except process, applySamplingRate and
// applyBufferSize (audio thread or the insert point's prepare step).
class IDjEffectControl
{
public:
    virtual ~IDjEffectControl() = default;

    virtual void addListener (IDjEffectStateListener* listener) = 0;
    virtual void removeListener (IDjEffectStateListener* listener) = 0;
    // Version of this control interface.
    virtual int getInterfaceVersion() const = 0;
    // Hooks kept for parameter observers; no unit of this system uses them.
    virtual void addParameterObserver (void* observer) = 0;
    virtual void removeParameterObserver (void* observer) = 0;

    virtual int getNumLayers() const = 0;
    virtual int getNumEffects (int layer) const = 0;
    virtual juce::String getEffectName (int layer) const = 0;
    virtual int selectEffect (int type, int layer) = 0;
    virtual int getSelectedEffect (int layer) const = 0;
    virtual int turnOn (int layer) = 0;
    virtual int turnOff (int layer) = 0;
    virtual bool isOn (int layer) const = 0;
    virtual int getNumParameters (int layer) const = 0;
    virtual int setParameterRatio (int layer, int index, float ratio) = 0;
    virtual float getParameter (int layer, int index) const = 0;
    virtual ParameterRange getParameterRange (int layer, int index) const = 0;
    virtual int getParameterNumValues (int layer, int index) const = 0;
    virtual float getParameterDefault (int layer, int index) const = 0;
    virtual juce::String getParameterName (int layer, int index) const = 0;
    virtual juce::String getParameterText (int layer, int index) const = 0;
    // Parameter entry by text: not supported by the units of this system.
    virtual int setParameterText (int layer, int index, const juce::String& text) = 0;
    virtual int setBeatTimeMs (int layer, int ms) = 0;
    virtual float getBeatTimeMs (int layer) const = 0;
    virtual int setBeat (int layer, BeatFraction beats) = 0;
    virtual BeatFraction getBeat (int layer) const = 0;
    // Level and sub-parameter of a layer through the unit: not supported.
    virtual int setLayerLevel (int layer, float level) = 0;
    virtual int setLayerSubParameter (int layer, float value) = 0;
    virtual int runBeforeLayers (int position, ChannelSet& channels) = 0;
    virtual int process (int position, ChannelSet& channels) = 0;
    virtual int runAfterLayers (int position, ChannelSet& channels) = 0;
    virtual void applySamplingRate() = 0;
    virtual void applyBufferSize() = 0;
    virtual void addStateListener (IDjEffectUnitListener* listener) = 0;
    virtual void removeStateListener (IDjEffectUnitListener* listener) = 0;
    virtual int unloadEffects (int layer) = 0;
    virtual int clearLayer (int layer) = 0;
};

} // namespace vqxfrm
