/*
 * Turns pad presses into effects on a deck. A press finds the pad's layer, requests the effect on
 * first use, sends its parameters and turns it on; if the layer is still preparing, onFxChanged
 * does this later for a pad that is still pressed. The list of presses, in order, decides which of
 * several pads with one effect id is in charge, and releaseHeld blocks other pads while a release
 * pad is down. A pad has to be configured with selectPadFx before a press does more than notify
 * the listeners.
 */
#include "djplay_PadFxComp.h"

#include "Source/engine/TessaloomDjMobileSystem.h"

#include "Source/DJ/DjEffector/DjMobilePadFxUnit.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/controller/EffectDefinition.h"

#include <algorithm>

namespace djplay
{

namespace
{
constexpr int kPadSlot = 1;
constexpr int kLampOn = 9;

// The kinds tell apply which values to send, in order: 0 the beat, 1 value1, 2 value2, 3 value3, 4
// the level. Kinds 5 and 6 fall to the default case there and send nothing.
std::vector<int> parameterKindsOf (int kind, int id)
{
    switch (kind)
    {
        case 0: return { id == 3 ? 1 : (id == 8 ? 2 : 0), 4 };
        case 1: return { 3, id == 26 ? 4 : 6 };
        case 2: return { 0, 6 };
        case 3: return { 0, 5 };
        default: return {};
    }
}

// The layer effect of a pad-effect id; -1 for the slip loop or none.
int layerEffectOf (int id)
{
    if (id >= 0 && id <= 16)
        return id;
    if (id == 17 || id == 18)
        return 0;
    // Ids 17 and 18 have no layer effect of their own, so 19 becomes 17 and 27 becomes 25.
    if (id >= 19 && id <= 27)
        return id - 2;
    // The release layer counts its effects from 0: 29, 30 and 31 become 0, 1 and 2. onFxChanged
    // adds 29 to get the id back.
    if (id >= 29 && id <= 31)
        return id - 29;
    return -1;
}

constexpr int kChoiceIds[PadFxComp::kNumChoices] { 28, 5, 6, 1, 3, 2, 7, 10, 4, 22, 26, 19, 23, 24, 25, 29, 31, 30 };
// Numerator and denominator by value index: 3 is 1/4, 5 is 3/4 and 11 is 32/1.
constexpr int kBeatTable[12][2] { { 1, 32 }, { 1, 16 }, { 1, 8 }, { 1, 4 }, { 1, 2 }, { 3, 4 },
                                  { 1, 1 },  { 2, 1 },  { 4, 1 }, { 8, 1 }, { 16, 1 }, { 32, 1 } };
} // namespace

PadFxComp::PadFxComp (vqxfrm::TessaloomDjMobileSystem& systemIn, int deckIn)
    : DeviceComponent (0, {}, false), system (systemIn), deck (deckIn)
{
    auto* control = system.getDeckControl (deck);
    unit = std::make_unique<vqxfrm::DjMobilePadFxUnit> (system.getCallbacker(), system.getPreRenderCaller(), deck,
                                                         control != nullptr ? static_cast<vqxfrm::ISyncMaster*> (*control) : nullptr);
    system.setEffectUnit (unit.get(), deck, kPadSlot);
    unit->addListener (this);
    for (int pad = 0; pad < kNumPads; ++pad)
        elements[pad] = makeChild ("PAD" + juce::String (pad + 1) + "_PadFx1", deck + 1);
    // Comes last because a source change leads to refreshLamp, which needs the elements made
    // above.
    if (control != nullptr)
        control->addDjPlayerStatListener (this);
}

PadFxComp::~PadFxComp()
{
    // Leave the deck and the mixer before the unit goes.
    if (auto* control = system.getDeckControl (deck))
        control->removeDjPlayerStatListener (this);
    unit->removeListener (this);
    system.removeEffectUnit (unit.get());
}

void PadFxComp::addListener (Listener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

int PadFxComp::getPadEffectId (int pad) const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return pad >= 0 && pad < kNumPads ? pads[pad].id : -1;
}

// Pads with the same id share the layer of the lowest such pad: if pads 2 and 5 hold one id, both
// get layer 2. Kind 3 pads use the release layer instead. The answer depends on the present ids,
// so configuring a pad can change it.
int PadFxComp::layerOf (int pad) const
{
    int owner = pad;
    for (int i = 0; i < pad; ++i)
        if (pads[i].id == pads[pad].id)
        {
            owner = i;
            break;
        }
    return pads[owner].kind == 3 ? kReleaseLayer : owner;
}

void PadFxComp::request (int id, int layer)
{
    auto& selection = layers[layer].selection;
    const int effect = id == kSlipLoopId ? -1 : layerEffectOf (id);
    if (effect < 0)
    {
        // The slip loop runs on the deck, so the unit is not asked to select anything.
        selection.requested = selection.preparing = -1;
        return;
    }
    if (selection.request (effect))
        unit->selectEffect (effect, layer);
}

void PadFxComp::setBeat (int pad, int layer)
{
    unit->setBeat (layer, { pads[pad].beatNumerator, pads[pad].beatDenominator });
}

// While the layer's selection is in progress this just marks the pad active; onFxChanged calls it
// again on the commit if the pad is still pressed.
void PadFxComp::apply (int pad)
{
    auto& p = pads[pad];
    auto* control = system.getDeckControl (deck);
    if (p.id == kSlipLoopId)
    {
        if (control != nullptr)
            control->instantSlipLoop (this, { (unsigned short) p.beatNumerator, (unsigned short) p.beatDenominator }, false);
    }
    else if (const int layer = layerOf (pad); ! layers[layer].selection.inProgress)
    {
        // extra is the index of the last parameter to send, so 1 sends two. Past the end of the
        // kinds list the beat is sent instead.
        for (int i = 0; i <= p.extra; ++i)
        {
            if (i >= (int) p.parameterKinds.size())
            {
                setBeat (pad, layer);
                continue;
            }
            switch (p.parameterKinds[(size_t) i])
            {
                case 0: setBeat (pad, layer); break;
                // A value1 of 1 gives 0.0, and 100 gives 1.0.
                case 1: unit->setParameterRatio (layer, 1, (float) (p.value1 - 1) / 99.0f); break;
                // A value2 of -100 gives 0.0, 0 gives 0.5 and 100 gives 1.0.
                case 2: unit->setParameterRatio (layer, 1, (float) (p.value2 * 0.005 + 0.5)); break;
                case 3:
                    if (p.id == 23 || p.id == 24)
                    {
                        // These two ids scale value3 without an offset: 50 gives 0.5, where the
                        // branch below gives 0.75.
                        unit->setParameterRatio (layer, 2, (float) (p.value3 * 0.01));
                        unit->setParameterRatio (layer, 3, 0.5f);
                    }
                    else
                    {
                        unit->setParameterRatio (layer, 3, p.id == 26 ? 0.8f : 0.5f);
                        unit->setParameterRatio (layer, 2, (float) ((p.value3 + 100) * 0.005));
                    }
                    break;
                case 4:
                    if (p.kind != 1)
                        unit->setParameterRatio (layer, 0, (float) (p.level * 0.01));
                    break;
                default: break;
            }
        }
        unit->turnOn (layer);
    }
    p.active = true;
}

void PadFxComp::stop (int pad)
{
    auto& p = pads[pad];
    if (p.id == kSlipLoopId)
    {
        if (auto* control = system.getDeckControl (deck))
            control->exitInstantSlipLoop (this, true);
    }
    else if (const int layer = layerOf (pad); ! layers[layer].selection.inProgress)
        unit->turnOff (layer);
    p.active = false;
}

// Of the lists parameterKindsOf builds, {0, 4} is the one that matches: kind 0 pads other than ids
// 3 and 8.
bool PadFxComp::canCarry (int pad) const
{
    const auto& kinds = pads[pad].parameterKinds;
    return kinds == std::vector<int> { 0, 4 } || kinds == std::vector<int> { 4, 0 } || kinds == std::vector<int> { 4 };
}

// Both pads have the same id and so the same layer. Beat and level are sent without turnOff or
// turnOn, which keeps the effect running; a slip loop is called again with the new beat.
void PadFxComp::carryOver (int from, int to)
{
    auto& p = pads[to];
    const int layer = layerOf (to);
    const bool preparing = layers[layer].selection.inProgress;
    if (p.id == kSlipLoopId)
        apply (to);
    else if (! preparing)
        setBeat (to, layer);
    const auto& kinds = pads[from].parameterKinds;
    if (! preparing && ((kinds.size() > 0 && kinds[0] == 4) || (kinds.size() > 1 && kinds[1] == 4)))
        unit->setParameterRatio (layer, p.kind == 1 ? 3 : 0, (float) (p.level * 0.01));
}

void PadFxComp::refreshLamp (int pad)
{
    elements[pad]->outputValueIfChanged (pads[pad].active ? kLampOn : 0);
}

bool PadFxComp::isPressed (int pad) const
{
    return std::find (pressed.begin(), pressed.end(), pad) != pressed.end();
}

int PadFxComp::lastPressedWithId (int id) const
{
    for (auto it = pressed.rbegin(); it != pressed.rend(); ++it)
        if (pads[*it].id == id)
            return *it;
    return -1;
}

void PadFxComp::unpress (int pad)
{
    pressed.erase (std::remove (pressed.begin(), pressed.end(), pad), pressed.end());
}

void PadFxComp::setPadFxOnOff (unsigned padIndex, bool on)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (padIndex >= (unsigned) kNumPads)
    {
        tellUpdated();
        return;
    }
    const int pad = (int) padIndex;
    auto& p = pads[pad];
    if (p.id < 0)
    {
        tellUpdated();
        return; // not configured
    }
    const int layer = layerOf (pad);
    // The first press requests the effect; until then selectPadFx leaves the layer alone.
    if (! layers[layer].requestedOnce && p.id != kSlipLoopId)
    {
        layers[layer].requestedOnce = true;
        request (p.id, layer);
    }
    if (p.kind == 3)
    {
        if (! on)
        {
            // A second release pad pressed meanwhile was not put on the list, so letting go of it
            // does not stop the one in charge.
            if (releaseHeld && isPressed (pad))
            {
                stop (pad);
                releaseHeld = false;
            }
            unpress (pad);
        }
        else if (! releaseHeld)
        {
            // The release pads share one layer, which may still hold another release pad's effect.
            if (layers[kReleaseLayer].selection.committed != layerEffectOf (p.id))
                request (p.id, kReleaseLayer);
            apply (pad);
            releaseHeld = true;
            for (const int other : pressed)
                if (pads[other].kind != 3)
                {
                    stop (other);
                    refreshLamp (other);
                }
            // The pads just stopped may still be held down; off the list, their later release
            // finds nothing to stop.
            pressed.clear();
            pressed.push_back (pad);
        }
        refreshLamp (pad);
        tellUpdated();
        return;
    }
    if (releaseHeld)
    {
        tellUpdated();
        return;
    }
    if (! isPressed (pad))
    {
        if (on)
        {
            // Say pads 0 and 3 have the same carryable effect. Pressing 0 starts it and pressing 3
            // takes it over, with 0 still on the list. Letting go of 3 hands it back to 0; letting
            // go of 0 first leaves 3 running.
            const int q = lastPressedWithId (p.id);
            if (q < 0)
                apply (pad);
            else
            {
                if (canCarry (q))
                {
                    carryOver (q, pad);
                    pads[q].active = false;
                    p.active = true;
                }
                else
                {
                    stop (q);
                    apply (pad);
                }
                refreshLamp (q);
            }
            pressed.push_back (pad);
        }
    }
    else
    {
        // Looked up before the pad leaves the list: if g is another pad, that one has the effect
        // and this release must not stop it.
        const int g = lastPressedWithId (p.id);
        unpress (pad);
        if (g == pad)
        {
            if (pressed.empty())
                stop (pad);
            else if (const int q = lastPressedWithId (p.id); q >= 0)
            {
                if (canCarry (pad))
                {
                    carryOver (pad, q);
                    pads[q].active = true;
                    p.active = false;
                }
                else
                {
                    stop (pad);
                    apply (q);
                }
                refreshLamp (q);
            }
            else
                stop (pad);
        }
    }
    refreshLamp (pad);
    tellUpdated();
}

bool PadFxComp::isPadFxOn (unsigned pad) const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return pad >= (unsigned) kNumPads || pads[pad].active;
}

// Leaves the lamps and releaseHeld to the caller; selectPadFx sees to both afterwards.
void PadFxComp::stopPressedPads()
{
    for (const int pad : pressed)
        stop (pad);
    pressed.clear();
}

void PadFxComp::selectPadFx (int pad, int choice, int value)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (pad < 0 || pad >= kNumPads || choice < 0 || choice >= kNumChoices)
        return;
    const int id = kChoiceIds[choice];
    // Has to come before the pad is rewritten, because stop finds the layer through the ids and a
    // new id can lead to another layer.
    stopPressedPads();
    const auto& preset = effectDefinitions[id];
    auto& p = pads[pad];
    p = Pad {};
    p.kind = preset.group;
    p.id = id;
    p.extra = preset.flag;
    p.beatNumerator = preset.p1;
    p.beatDenominator = preset.p2;
    p.value1 = preset.p3;
    p.value2 = preset.p4;
    p.value3 = preset.p5;
    p.level = preset.p6;
    p.parameterKinds = parameterKindsOf (p.kind, id);
    if (layers[pad].requestedOnce)
        request (id, pad);
    for (int i = 0; i < kNumPads; ++i)
        refreshLamp (i);
    releaseHeld = false;
    if (! p.parameterKinds.empty())
    {
        // The value replaces the preset's first parameter if it is in range, otherwise the preset
        // stays. With first kind 0, value 3 sets the beat to 1/4; with first kind 2 the value is
        // not used.
        const int first = p.parameterKinds.front();
        if (first == 0 && value >= 0 && value < 12)
        {
            p.beatNumerator = kBeatTable[value][0];
            p.beatDenominator = kBeatTable[value][1];
        }
        else if (first == 1 && value >= 1 && value <= 100)
            p.value1 = value;
        else if (first == 3 && value >= -100 && value <= 100)
            p.value3 = value;
    }
    tellUpdated();
}

void PadFxComp::eventBool (DeviceObject& sender, bool state)
{
    for (int pad = 0; pad < kNumPads; ++pad)
        if (&sender == elements[pad].get())
        {
            // Listeners hear padEffectsUpdated from within this call, before padPressed.
            setPadFxOnOff ((unsigned) pad, state != 0);
            for (auto* listener : listeners)
                listener->padPressed (deck, pad, state != 0);
            return;
        }
}

void PadFxComp::onFxChanged (int layerIndex)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (layerIndex < 0 || layerIndex > kReleaseLayer)
        return;
    auto& selection = layers[layerIndex].selection;
    switch (selection.onReady())
    {
        case EffectHandshake::Report::notInProgress:
            return;
        case EffectHandshake::Report::resend:
            unit->selectEffect (selection.preparing, layerIndex);
            return;
        case EffectHandshake::Report::commit:
            break;
    }
    // A pad layer has the index of the pad that owns it, so that pad's id is looked for; on the
    // release layer a committed 1 means id 30. The newest matching press is applied, and without a
    // match nothing is turned on.
    const int wanted = layerIndex == kReleaseLayer ? 29 + selection.committed : pads[layerIndex].id;
    for (auto it = pressed.rbegin(); it != pressed.rend(); ++it)
        if (pads[*it].id == wanted && layerOf (*it) == layerIndex)
        {
            apply (*it);
            return;
        }
}

void PadFxComp::sourceChanged()
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    // Goes by the configured pads, not the pressed list. With that list emptied below, an effect
    // committed later finds no pad to start.
    for (int pad = 0; pad < kNumPads; ++pad)
        if (pads[pad].id >= 0)
            stop (pad);
    for (int pad = 0; pad < kNumPads; ++pad)
        refreshLamp (pad);
    pressed.clear();
    releaseHeld = false;
    tellUpdated();
}

// Callers hold the lock; as it is recursive, a listener can query the pads from inside the
// callback on the same thread.
void PadFxComp::tellUpdated()
{
    for (auto* listener : listeners)
        listener->padEffectsUpdated (deck);
}

} // namespace djplay
