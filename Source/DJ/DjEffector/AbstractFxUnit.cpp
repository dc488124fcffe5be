/*
 * Runs a stack of effect layers over a block of audio and gives callers one interface, by layer
 * index, for choosing effects and setting parameters and beat lengths. Each layer has numbered
 * effect slots: selectEffect builds an effect in a slot the audio thread cannot reach and then
 * requests it, and the audio thread switches over in its own time. Slots are therefore deleted
 * only after isReachable has ruled them out. Changes reported by a layer are passed on to two
 * groups of listeners, and rate or block size changes go to the layers, their effects and their
 * rings.
 */
#include "AbstractFxUnit.h"

#include "Source/Audio/AudioGraph/ClientProcessorCaller.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
const juce::String kLayerIdError ("LAYER_ID_ERROR");
constexpr float kDefaultBeatTimeMs = 500.0f;

// Tells every live listener, by index (a listener may remove itself while it
// is told), and drops those that are gone.
template <typename Listener, typename Call>
void tellListeners (std::vector<ConfirmablePointer<Listener>>& listeners, Call&& call)
{
    for (size_t i = 0; i < listeners.size();)
    {
        // A copy, because the call below may erase the entry from the vector.
        const auto listener = listeners[i];
        if (! listener.isLive())
        {
            VQX_CHECK_FAILED ("listener gone");
            listeners.erase (listeners.begin() + static_cast<std::ptrdiff_t> (i));
            continue;
        }
        call (*listener.get());
        // Moves on only if the entry is still in place. When B in A, B, C removes itself while
        // being told, C slides to index 1 and is told next instead of being skipped.
        if (i < listeners.size() && listeners[i] == listener)
            ++i;
    }
}

template <typename Listener>
void addLive (std::vector<ConfirmablePointer<Listener>>& listeners, Listener* listener)
{
    if (! ExistenceConfirmable::confirm (listener))
    {
        VQX_CHECK_FAILED ("addListener");
        return;
    }
    listeners.push_back (listener);
}
} // namespace

AbstractFxUnit::AbstractFxUnit (AudioThreadCallbacker* callbackerIn, ClientProcessorCaller* caller, int id)
    : callbacker (callbackerIn), unitId (id)
{
    // With a caller the manager is released to it and the unit keeps just the pointer in
    // bpmManagers; without one the unit owns the manager and destroys it after the layers.
    auto manager = std::make_unique<BPMManager> (callbacker);
    bpmManagers.push_back (manager.get());
    if (caller != nullptr)
        caller->addClient (manager.release(), -1);
    else
        ownedBpmManager = std::move (manager);
}

AbstractFxUnit::~AbstractFxUnit()
{
    // The layers (and with them their quantise managers' registrations with
    // the BPM manager) go before an owned BPM manager does.
    layers.clear();
    ownedBpmManager.reset();
}

void AbstractFxUnit::addLayer (std::unique_ptr<EffectLayerBase> layer)
{
    if (layer == nullptr)
        return;
    layer->addListener (this);
    // Taken before the push, so the size is the index the layer is about to get. The change
    // callbacks report this number to listeners.
    layer->layerIndex = (int) layers.size();
    layer->stripIdentity.store (stripIdentity, std::memory_order_relaxed);
    layers.push_back (std::move (layer));
}

EffectLayerBase* AbstractFxUnit::getLayer (int layer) const noexcept
{
    // The per-layer calls below look their layer up here, so an index that fails the check reaches
    // them as null.
    return isBadLayer (layer) ? nullptr : layers[(size_t) layer].get();
}

void AbstractFxUnit::setEffectLayerStripIdentity (int layer, int identity)
{
    if (auto* l = getLayer (layer))
        l->stripIdentity.store (identity, std::memory_order_relaxed);
}

void AbstractFxUnit::addListener (IDjEffectStateListener* listener)
{
    addLive (stateListeners, listener);
}

void AbstractFxUnit::removeListener (IDjEffectStateListener* listener)
{
    const auto found = std::find (stateListeners.begin(), stateListeners.end(), listener);
    if (found != stateListeners.end())
        stateListeners.erase (found);
}

void AbstractFxUnit::addStateListener (IDjEffectUnitListener* listener)
{
    addLive (unitListeners, listener);
}

void AbstractFxUnit::removeStateListener (IDjEffectUnitListener* listener)
{
    const auto found = std::find (unitListeners.begin(), unitListeners.end(), listener);
    if (found != unitListeners.end())
        unitListeners.erase (found);
}

int AbstractFxUnit::getNumEffects (int layer) const
{
    auto* l = getLayer (layer);
    return l == nullptr ? -1 : l->getNumEffects();
}

juce::String AbstractFxUnit::getEffectName (int layer) const
{
    auto* l = getLayer (layer);
    return l == nullptr ? kLayerIdError : l->getEffectName();
}

bool AbstractFxUnit::isReachable (const EffectLayerBase& layer, int slot) noexcept
{
    // Read in the order the audio thread moves a slot along: requested,
    // applied, running. A slot on its way is caught by a later read.
    const int requested = layer.getRequestedSlot();
    const int applied = layer.getAppliedSlot();
    const int running = layer.getRunningSlot();
    return slot == requested || slot == applied || slot == running;
}

void AbstractFxUnit::publishNewEffect (EffectLayerBase& layer, int type, int slot)
{
    layer.createEffect (type, slot, layer.getBufferSize(), (double) layer.getSamplingRate());
    // The layer's own rate and block size are used here because applySamplingRate and
    // applyBufferSize reach just the effects that exist when they run.
    if (auto* effect = layer.getEffect (slot))
    {
        // Factories build at their own defaults; the effect is brought to the
        // layer's rate and block size before the audio thread can see it.
        effect->setSamplingRate (layer.getSamplingRate());
        effect->setBufferSize (layer.getBufferSize());
    }
    layer.requestEffect (slot, type);
}

// Two slots take turns: the new effect is built in the one that is not running, and freeSlot then
// names the other. An answer of 0 does not prove that the selection was taken, since it is also
// returned when the type is too high or an earlier switch is still under way.
int AbstractFxUnit::selectEffect (int type, int layerIndex)
{
    auto* layer = getLayer (layerIndex);
    if (layer == nullptr)
        return fxresult::kBadArgument;
    if (type >= layer->getNumEffects())
        return 0;
    // The last selection has not been switched in yet. If slot 0 runs and a selection fills slot
    // 1, freeSlot becomes 0, and until the audio thread leaves slot 0 further calls change
    // nothing.
    if (layer->getRunningSlot() == layer->freeSlot)
        return 0;

    // A negative type deselects. The effect objects stay in their slots, as the audio thread may
    // still be using them; a later selection or unloadEffects deletes them once they are
    // unreachable.
    if (type < 0)
    {
        layer->requestEffect (EffectLayerBase::kNoSlot, -1);
        layer->selectionName = {};
        return 0;
    }

    if (layer->getRunningSlot() == EffectLayerBase::kNoSlot)
    {
        // Nothing runs: every effect the audio thread cannot reach goes. A
        // selection still on its way keeps its effect, and this one waits
        // for the switch like a second selection in one block.
        if (isReachable (*layer, 0))
            return 0;
        for (int slot = 0; slot < EffectLayerBase::kNumSlots; ++slot)
            if (! isReachable (*layer, slot))
                layer->deleteEffect (slot);
        // With nothing running the turn starts afresh at slot 0, whatever freeSlot said before.
        publishNewEffect (*layer, type, 0);
        layer->freeSlot = 1;
        return 0;
    }

    const int slot = layer->freeSlot;
    // The slot may not be running and yet be requested or applied, and deleting it then would take
    // the effect from under the audio thread.
    if (isReachable (*layer, slot))
        return 0;
    layer->deleteEffect (slot);
    publishNewEffect (*layer, type, slot);
    // The slot that runs now becomes the next one to refill, after the switch.
    layer->freeSlot = slot == 0 ? 1 : 0;
    return 0;
}

int AbstractFxUnit::getSelectedEffect (int layer) const
{
    if (isBadLayer (layer))
        return 0;
    auto* l = getLayer (layer);
    return l == nullptr ? kMissingLayerEffect : l->getRunningType();
}

int AbstractFxUnit::turnOn (int layer)
{
    auto* l = getLayer (layer);
    if (l == nullptr)
        return fxresult::kBadArgument;
    // Just a request to the layer; isOn answers from the state the layer reports.
    l->requestOn (true);
    return 0;
}

int AbstractFxUnit::turnOff (int layer)
{
    auto* l = getLayer (layer);
    if (l == nullptr)
        return fxresult::kBadArgument;
    l->requestOn (false);
    return 0;
}

bool AbstractFxUnit::isOn (int layer) const
{
    auto* l = getLayer (layer);
    return l != nullptr && l->isOnReported();
}

int AbstractFxUnit::getNumParameters (int layer) const
{
    // A bad index answers -1 and an accepted index without a layer answers 0. getParameter,
    // getParameterNumValues and getParameterDefault make the same distinction; the parameter name
    // and text use kLayerIdError and an empty string.
    if (isBadLayer (layer))
        return -1;
    auto* l = getLayer (layer);
    return l == nullptr ? 0 : l->getNumParameters();
}

int AbstractFxUnit::setParameterRatio (int layer, int index, float ratio)
{
    auto* l = getLayer (layer);
    if (l == nullptr)
        return fxresult::kBadArgument;
    l->setParameterRatio (index, ratio);
    return 0;
}

float AbstractFxUnit::getParameter (int layer, int index) const
{
    if (isBadLayer (layer))
        return -1.0f;
    auto* l = getLayer (layer);
    return l == nullptr ? 0.0f : l->getParameter (index);
}

ParameterRange AbstractFxUnit::getParameterRange (int layer, int index) const
{
    auto* l = getLayer (layer);
    // A range has no error code, so both missing cases get this fixed one, with -1 for its first
    // two values.
    if (l == nullptr)
        return { -1.0f, -1.0f, 256, 127.0f, ParameterRange::continuousKind };
    return l->getParameterRange (index);
}

int AbstractFxUnit::getParameterNumValues (int layer, int index) const
{
    if (isBadLayer (layer))
        return -1;
    auto* l = getLayer (layer);
    return l == nullptr ? 0 : l->getParameterNumValues (index);
}

float AbstractFxUnit::getParameterDefault (int layer, int index) const
{
    if (isBadLayer (layer))
        return -1.0f;
    auto* l = getLayer (layer);
    return l == nullptr ? 0.0f : l->getParameterDefault (index);
}

juce::String AbstractFxUnit::getParameterName (int layer, int index) const
{
    if (isBadLayer (layer))
        return kLayerIdError;
    auto* l = getLayer (layer);
    return l == nullptr ? juce::String() : l->getParameterName (index);
}

juce::String AbstractFxUnit::getParameterText (int layer, int index) const
{
    if (isBadLayer (layer))
        return kLayerIdError;
    auto* l = getLayer (layer);
    return l == nullptr ? juce::String() : l->getParameterText (index);
}

int AbstractFxUnit::setBeatTimeMs (int layer, int ms)
{
    auto* l = getLayer (layer);
    // A zero length could never move the quantise grid on.
    if (l == nullptr || ms == 0)
        return fxresult::kBadArgument;
    // The layer's own answer is not passed on (the multi layer always
    // answers 2, a colour effect on a pad 2 for "no length").
    l->setBeatTimeMs (ms);
    return 0;
}

float AbstractFxUnit::getBeatTimeMs (int layer) const
{
    if (isBadLayer (layer))
        return -1.0f;
    auto* l = getLayer (layer);
    if (l == nullptr)
        return kDefaultBeatTimeMs;
    const auto& quantizer = l->getQuantizeManager();
    const double rate = quantizer.getSamplingRate();
    // Written as a negated comparison so that NaN is caught along with zero and negative rates
    // before the division.
    if (! (rate > 0.0))
        return kDefaultBeatTimeMs;
    // Converts the current beats to frames and then to time: 22050 frames at 44100 give 500 ms,
    // returned as -500 when the quantiser runs in reverse.
    const float ms = (float) (quantizer.framesOf (quantizer.getCurrentBeats()) * 1000.0 / rate);
    return quantizer.isReverse() ? -ms : ms;
}

int AbstractFxUnit::setBeat (int layer, BeatFraction beats)
{
    auto* l = getLayer (layer);
    // A numerator of 0 is a zero length, refused just as setBeatTimeMs refuses 0 ms.
    if (l == nullptr || beats.numerator == 0)
        return fxresult::kBadArgument;
    l->setBeat (beats);
    return 0;
}

BeatFraction AbstractFxUnit::getBeat (int layer) const
{
    auto* l = getLayer (layer);
    if (l == nullptr)
        return {};
    return l->getBeat();
}

int AbstractFxUnit::process (int position, ChannelSet& channels)
{
    // A nonzero answer from the first hook ends the block before any layer or the second hook
    // runs. Otherwise the layers work in index order on the same channels, their own answers are
    // ignored, and the second hook's answer is returned.
    const int before = runBeforeLayers (position, channels);
    if (before != 0)
        return before;
    for (auto& layer : layers)
        if (layer != nullptr)
            layer->process (position, channels);
    return runAfterLayers (position, channels);
}

bool AbstractFxUnit::restsOnSilence (int position) const noexcept
{
    // One layer that cannot rest is enough to say no; a unit without layers rests.
    for (const auto& layer : layers)
        if (layer != nullptr && ! layer->restsOnSilence (position))
            return false;
    return true;
}

void AbstractFxUnit::processSilence (int position, ChannelSet& zeros) noexcept
{
    // The hooks around the layers pass every block through unchanged here.
    for (auto& layer : layers)
        if (layer != nullptr)
            layer->processSilence (position, zeros);
}

void AbstractFxUnit::resizeRing (EffectLayerBase& layer) const
{
    auto* ring = layer.getRingBuffer();
    if (ring == nullptr)
        return;
    const int rate = layer.getSamplingRate();
    // The ring holds the layer's ring time plus one block: 1000 ms at 48000 with blocks of 512
    // gives 48512 frames, and the resize below asks for twice that, 97024.
    const int frames = (int) ((float) bufferSize + (float) rate * (float) layer.getRingMs() * 0.001f);
    if (frames < 0)
        return;
    ring->resize (frames * 2);
    ring->setBlockSize (bufferSize);
}

void AbstractFxUnit::applySamplingRate()
{
    // A rate that truncates to 0 leaves everything at its earlier settings.
    const int rate = (int) samplingRate;
    if (rate == 0)
        return;
    for (auto& layer : layers)
    {
        if (layer == nullptr)
            continue;
        // The layer's rate must be set before resizeRing, which reads it back from the layer to
        // work out the ring length.
        layer->setSamplingRate (rate);
        for (int slot = 0; slot < EffectLayerBase::kNumSlots; ++slot)
            if (auto* effect = layer->getEffect (slot))
                effect->setSamplingRate (rate);
        layer->getQuantizeManager().setSamplingRate (rate);
        resizeRing (*layer);
    }
}

void AbstractFxUnit::applyBufferSize()
{
    for (auto& layer : layers)
    {
        if (layer == nullptr)
            continue;
        layer->setBufferSize (bufferSize);
        // Every filled slot is updated and not just the running one, since an effect waiting to be
        // switched in was built for the old block size.
        for (int slot = 0; slot < EffectLayerBase::kNumSlots; ++slot)
            if (auto* effect = layer->getEffect (slot))
                effect->setBufferSize (bufferSize);
        resizeRing (*layer);
    }
}

int AbstractFxUnit::unloadEffects (int layerIndex)
{
    auto* layer = getLayer (layerIndex);
    if (layer == nullptr)
        return fxresult::kBadArgument;
    // The running effect (and one on its way in) stays untouched until the
    // audio thread has let go of it; the next selection that finds it
    // unreachable deletes it.
    for (int slot = 0; slot < EffectLayerBase::kNumSlots; ++slot)
        if (! isReachable (*layer, slot))
            layer->deleteEffect (slot);
    // Points freeSlot away from the running slot, so that the next selectEffect does not mistake
    // this for a switch still under way. Running slot 0 gives 1; running slot 1, or none, gives 0.
    layer->freeSlot = layer->getRunningSlot() == 0 ? 1 : 0;
    return 0;
}

void AbstractFxUnit::onFxChanged (EffectLayerBase* layer)
{
    if (layer == nullptr)
        return;
    // Copied out first, so the calls to listeners carry the number and do not need the layer.
    const int index = layer->layerIndex;
    tellListeners (stateListeners, [index] (IDjEffectStateListener& l) { l.onFxChanged (index); });
    // These listeners also receive the unit's id, so a unit without one does not tell them.
    if (unitId != kNoUnitId)
        tellListeners (unitListeners, [index, this] (IDjEffectUnitListener& l) { l.onFxChanged (index, unitId); });
}

void AbstractFxUnit::onFxStateChanged (EffectLayerBase* layer)
{
    if (layer == nullptr)
        return;
    const int index = layer->layerIndex;
    // Same order as onFxChanged: the unit's state listeners first, then those that need the unit
    // id.
    tellListeners (stateListeners, [index] (IDjEffectStateListener& l) { l.onFxStateChanged (index); });
    if (unitId != kNoUnitId)
        tellListeners (unitListeners, [index, this] (IDjEffectUnitListener& l) { l.onFxStateChanged (index, unitId); });
}

} // namespace vqxfrm
