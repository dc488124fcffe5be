#pragma once

#include "EffectLayerBase.h"
#include "IDjEffectControl.h"
#include "Quantize/BPMManager.h"

#include "Source/Common/Tools/ConfirmablePointer.h"

#include <memory>
#include <vector>

namespace vqxfrm
{

class ClientProcessorCaller;

// One effect unit: an ordered set of effect layers sharing a BPM manager,
// run together at the mixer's effect insert points. Offers the control
// interface to the UI and relays the layers' notifications to its state
// listeners (and, with a unit id, to its unit listeners). Each listener is
// kept with its liveness base from registration: one gone without removing
// itself is dropped, unread, and the next is still told.
//
// Selections build the new effect on the caller's thread into a slot the
// audio thread cannot reach, give it the layer's rate and block size, and
// publish it with the layer's request words. A selection made while an
// earlier one is still on its way is ignored (answer 0); an effect is deleted
// only when no request word, applied slot or running slot names it, so the
// audio thread never meets a deleted effect.
//
// Threads: the control operations on the message thread; process,
// applySamplingRate and applyBufferSize on the audio thread or in the insert
// point's prepare step. Destroy on the message thread once no insert point
// processes the unit; notifications still queued are skipped.
class AbstractFxUnit : public IDjEffectControl, public EffectLayerBase::Listener
{
public:
    static constexpr int kNoUnitId = -1;
    // The strip identity of a unit no insert point has taken yet.
    static constexpr int kUnassignedStrip = -5;
    static constexpr int kMissingLayerEffect = -9999;

    // The unit's BPM manager is made here with `callbacker` (null: its own).
    // With a processor caller it becomes an engine client, run before every
    // block, and the caller owns it; without one the unit owns it and its
    // owner runs it (tests, offline tools).
    AbstractFxUnit (AudioThreadCallbacker* callbacker, ClientProcessorCaller* caller, int unitId);
    ~AbstractFxUnit() override;

    // IDjEffectControl
    void addListener (IDjEffectStateListener* listener) override;
    void removeListener (IDjEffectStateListener* listener) override;
    int getInterfaceVersion() const override { return 1; }
    void addParameterObserver (void*) override {}
    void removeParameterObserver (void*) override {}
    int getNumLayers() const override { return (int) layers.size(); }
    int getNumEffects (int layer) const override;
    juce::String getEffectName (int layer) const override;
    int selectEffect (int type, int layer) override;
    int getSelectedEffect (int layer) const override;
    int turnOn (int layer) override;
    int turnOff (int layer) override;
    bool isOn (int layer) const override;
    int getNumParameters (int layer) const override;
    int setParameterRatio (int layer, int index, float ratio) override;
    float getParameter (int layer, int index) const override;
    ParameterRange getParameterRange (int layer, int index) const override;
    int getParameterNumValues (int layer, int index) const override;
    float getParameterDefault (int layer, int index) const override;
    juce::String getParameterName (int layer, int index) const override;
    juce::String getParameterText (int layer, int index) const override;
    int setParameterText (int, int, const juce::String&) override { return fxresult::kNotSupported; }
    int setBeatTimeMs (int layer, int ms) override;
    float getBeatTimeMs (int layer) const override;
    int setBeat (int layer, BeatFraction beats) override;
    BeatFraction getBeat (int layer) const override;
    int setLayerLevel (int, float) override { return fxresult::kNotSupported; }
    int setLayerSubParameter (int, float) override { return fxresult::kNotSupported; }
    int runBeforeLayers (int, ChannelSet&) override { return 0; }
    int process (int position, ChannelSet& channels) override;
    int runAfterLayers (int, ChannelSet&) override { return 0; }
    void applySamplingRate() override;
    void applyBufferSize() override;
    void addStateListener (IDjEffectUnitListener* listener) override;
    void removeStateListener (IDjEffectUnitListener* listener) override;
    int unloadEffects (int layer) override;
    int clearLayer (int layer) override { return unloadEffects (layer); }

    // EffectLayerBase::Listener (message thread)
    void onFxChanged (EffectLayerBase* layer) override;
    void onFxStateChanged (EffectLayerBase* layer) override;

    // What the mixer's insert point uses besides the control interface.
    // restsOnSilence: process at `position` on a block of +0.0 would leave
    // it +0.0, every layer resting there (EffectLayerBase::restsOnSilence);
    // processSilence does what process would do besides, `zeros` being the
    // block (audio thread).
    bool restsOnSilence (int position) const noexcept;
    void processSilence (int position, ChannelSet& zeros) noexcept;
    virtual int getNumEffectLayers() const { return getNumLayers(); }
    virtual void setEffectLayerStripIdentity (int layer, int identity);

    BPMManager* getBpmManager() const noexcept { return bpmManagers.empty() ? nullptr : bpmManagers.front(); }
    EffectLayerBase* getLayer (int layer) const noexcept;
    AudioThreadCallbacker* getCallbacker() const noexcept { return callbacker; }
    int getUnitId() const noexcept { return unitId; }

    // Written by the insert point before applySamplingRate / applyBufferSize.
    double samplingRate = 44100.0;
    int bufferSize = 512;
    // The mixer strip whose insert point runs the unit.
    int stripIdentity = kUnassignedStrip;

protected:
    // For the concrete units' constructors: the layer joins the unit (which
    // listens to it) at the next index.
    void addLayer (std::unique_ptr<EffectLayerBase> layer);

    std::vector<BPMManager*> bpmManagers;

private:
    bool isBadLayer (int layer) const noexcept { return layer < 0 || layer >= (int) layers.size(); }
    static bool isReachable (const EffectLayerBase& layer, int slot) noexcept;
    void publishNewEffect (EffectLayerBase& layer, int type, int slot);
    void resizeRing (EffectLayerBase& layer) const;

    std::unique_ptr<BPMManager> ownedBpmManager;
    AudioThreadCallbacker* callbacker;
    std::vector<std::unique_ptr<EffectLayerBase>> layers;
    std::vector<ConfirmablePointer<IDjEffectStateListener>> stateListeners;
    std::vector<ConfirmablePointer<IDjEffectUnitListener>> unitListeners;
    const int unitId;
};

} // namespace vqxfrm
