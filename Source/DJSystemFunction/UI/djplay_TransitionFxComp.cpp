/*
 * Drives a three-layer effect unit from a chosen transition type and the crossfader.
 * selectTransitionFx asks the unit for the effects that differ, onFxChanged collects the unit's
 * reports, and the type is committed once no layer is changing. From then on setCrossFaderPosition
 * maps the fader to that type's beats, levels and layer switches. Public calls re-enter one
 * another while holding the lock, which is why it is recursive.
 */
#include "djplay_TransitionFxComp.h"

#include "Source/engine/TessaloomDjMobileSystem.h"

#include "Source/DJ/DjEffector/DjMobileTransitionFxUnit.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"

#include <algorithm>
#include <cmath>

namespace djplay
{

namespace
{
constexpr int kTransitionSlot = 3;
// Per type: colour, beat and release layer effects (-1 none).
constexpr int kTypeEffects[TransitionFxComp::kMaxType + 1][TransitionFxComp::kNumLayers] {
    { -1, 10, -1 }, { 3, 1, -1 }, { 3, -1, 2 }, { -1, 10, -1 }, { 3, 1, -1 }, { 3, -1, 2 },
    { -1, 1, -1 },  { -1, 1, 2 }, { -1, 1, -1 }, { -1, 1, 2 },  { 0, -1, -1 },
};
} // namespace

TransitionFxComp::TransitionFxComp (vqxfrm::TessaloomDjMobileSystem& systemIn, int channelIn)
    : system (systemIn), channel (channelIn)
{
    // The channel may have no deck; the unit then gets no sync master and no player listener is
    // registered.
    auto* deck = system.getDeckControl (channel);
    unit = std::make_unique<vqxfrm::DjMobileTransitionFxUnit> (
        system.getCallbacker(), system.getPreRenderCaller(), channel,
        deck != nullptr ? static_cast<vqxfrm::ISyncMaster*> (*deck) : nullptr);
    system.setEffectUnit (unit.get(), channel, kTransitionSlot);
    unit->addListener (this);
    if (deck != nullptr)
        deck->addDjPlayerStatListener (this);
}

TransitionFxComp::~TransitionFxComp()
{
    // Leave the deck and the mixer before the unit goes.
    if (auto* deck = system.getDeckControl (channel))
        deck->removeDjPlayerStatListener (this);
    // Listener and mixer slot hold plain pointers, so both are withdrawn while the unit still
    // exists.
    unit->removeListener (this);
    system.removeEffectUnit (unit.get());
}

int TransitionFxComp::getCommittedType() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return committedType;
}

int TransitionFxComp::getRequestedType() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return requestedType;
}

bool TransitionFxComp::isAnyLayerChanging() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    for (const auto& layer : layers)
        if (layer.selection.inProgress)
            return true;
    return false;
}

void TransitionFxComp::selectTransitionFx (int type)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (type > kMaxType)
        return;
    // Recorded before any request goes out, since onFxChanged commits whatever type is stored
    // here.
    requestedType = type;
    bool differed = false;
    if (type >= -1)
        for (int i = 0; i < kNumLayers; ++i)
        {
            const int effect = type < 0 ? -1 : kTypeEffects[type][i];
            // Compares with the effect being prepared, not the committed one, so a change already
            // under way is not requested twice.
            if (layers[i].selection.preparing == effect)
                continue;
            differed = true;
            // When request returns false nothing is sent now; onFxChanged sends the latest
            // prepared effect once the handshake reports resend.
            if (layers[i].selection.request (effect))
                unit->selectEffect (effect, i);
        }
    // Types can share their effects: going from 1 to 4 keeps 3, 1 and -1, so no report will follow
    // and the type has to be committed here.
    if (! differed)
        committedType = type;
}

void TransitionFxComp::onFxChanged (int layerIndex)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (layerIndex < 0 || layerIndex >= kNumLayers)
        return;
    auto& layer = layers[layerIndex];
    switch (layer.selection.onReady())
    {
        case EffectHandshake::Report::notInProgress:
            return;
        case EffectHandshake::Report::resend:
            unit->selectEffect (layer.selection.preparing, layerIndex);
            return;
        case EffectHandshake::Report::commit:
            // An effect of -1 leaves the layer empty, so it is cleared and a pending wish does not
            // turn it on.
            if (layer.selection.committed == -1)
                unit->clearLayer (layerIndex);
            else if (layer.wish)
            {
                // Sends nothing to the unit while another layer is still changing; the layer is
                // turned on either way.
                setCrossFaderPosition (lastPosition);
                unit->turnOn (layerIndex);
            }
            break;
    }
    // The last layer to report commits the type. Going from type 0 to type 1 changes only layer 0,
    // from -1 to 3, and layer 1, from 10 to 1, so the second of those two reports does it.
    if (! isAnyLayerChanging())
        committedType = requestedType;
}

void TransitionFxComp::tryLayer (int layer, bool on)
{
    // A changing layer is left alone; setActive has already stored the wish that onFxChanged reads
    // at commit.
    if (layers[layer].selection.inProgress)
        return;
    setCrossFaderPosition (lastPosition);
    if (on)
        unit->turnOn (layer);
    else
        unit->turnOff (layer);
}

void TransitionFxComp::setActive (bool on)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    // Set before the layers are touched, because tryLayer applies the fader position again and
    // wishLayer switches layers only while this is true.
    active = on;
    if (! on)
    {
        for (int i = 0; i < kNumLayers; ++i)
        {
            layers[i].wish = false;
            tryLayer (i, false);
        }
        return;
    }
    layers[0].wish = true;
    tryLayer (0, true);
    // Layer 2 is skipped as well, which costs nothing because types 1 and 4 have no effect there.
    if (requestedType == 1 || requestedType == 4)
        return; // their echo follows the crossfader
    layers[1].wish = true;
    tryLayer (1, true);
    if (requestedType == 2 || requestedType == 5 || requestedType == 7 || requestedType == 9)
        return; // their backspin follows the crossfader or the countdown
    layers[2].wish = true;
    tryLayer (2, true);
}

void TransitionFxComp::resetBeatLevel()
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (! layers[1].selection.inProgress)
        unit->setParameterRatio (1, 0, 0.5f);
}

void TransitionFxComp::wishLayer (int layer, bool on)
{
    // The wish is kept even when the layer cannot be switched now, so a layer in mid-change picks
    // it up at commit.
    layers[layer].wish = on;
    if (! layers[layer].selection.inProgress && active)
    {
        if (on)
            unit->turnOn (layer);
        else
            unit->turnOff (layer);
    }
}

void TransitionFxComp::setCrossFaderPosition (float x)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    // Stored before the early return, so a movement during a change is not lost and later calls
    // can apply it.
    lastPosition = x;
    if (isAnyLayerChanging())
        return;
    // NaN has to be caught separately because std::clamp would let it through.
    x = std::isnan (x) ? -1.0f : std::clamp (x, -1.0f, 1.0f);
    const float t = travel (channel, x);
    // Maps travel -1..1 to 0.5..1. With the fader at -1, channel 0 gets 0.5 while channel 1 sees
    // travel 1 and gets 1.
    const float g = 0.75f + 0.25f * t;
    const auto colourNoise = [this, g] {
        unit->setParameterRatio (0, 1, 0.8f);
        unit->setParameterRatio (0, 0, g);
    };
    switch (committedType)
    {
        case 0: case 3:
            // The beat halves at each quarter of the travel: -0.75 gives 1/2, -0.25 gives 1/4, 0.2
            // gives 1/8 and 0.5 gives 1/16.
            unit->setBeat (1, t < -0.5f ? vqxfrm::BeatFraction { 1, 2 }
                            : t < 0.0f ? vqxfrm::BeatFraction { 1, 4 }
                            : t < 0.5f ? vqxfrm::BeatFraction { 1, 8 }
                                       : vqxfrm::BeatFraction { 1, 16 });
            break;
        case 1: case 4:
            unit->setBeat (1, { 1, 2 });
            colourNoise();
            // With the fader at 0.3, layer 1 is wanted on channel 0 but not on channel 1, where
            // travel is -0.3.
            wishLayer (1, t > 0.25f);
            break;
        case 2: case 5:
            unit->setBeat (2, { 1, 1 });
            colourNoise();
            // Type 5 switches the layer as the fader crosses 0.25; type 2 only records the wish
            // and leaves the switch alone.
            if (committedType == 5)
                wishLayer (2, t > 0.25f);
            else
                layers[2].wish = t > 0.25f;
            break;
        case 6: case 8:
            unit->setBeat (1, { 1, 2 });
            break;
        case 7: case 9:
        {
            unit->setBeat (2, { 1, 1 });
            unit->setBeat (1, { 1, 2 });
            const bool across = t > 0.25f;
            if (committedType == 9)
                wishLayer (2, across);
            else
                layers[2].wish = across;
            // Past 0.25 the beat layer's parameter drops to 0, and coming back restores 0.5, the
            // value resetBeatLevel also sets.
            if (! layers[1].selection.inProgress)
                unit->setParameterRatio (1, 0, across ? 0.0f : 0.5f);
            break;
        }
        case 10:
            unit->setParameterRatio (0, 1, 0.5f);
            unit->setParameterRatio (0, 0, g);
            break;
        default:
            break;
    }
}

} // namespace djplay
