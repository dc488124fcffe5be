/*
 * Gives up to three layers of a beat unit a knob, an effect choice and an on/off switch, driven by
 * calls or controller elements. Choosing an effect turns the slot off and requests the new one;
 * the unit answers through onFxChanged, where the handshake decides between a further request and
 * a commit that restores the knob value. setOnOff goes ahead while the committed effect equals the
 * slot's target. The recursive lock is held across calls into the unit, so a report arriving on
 * the same thread during such a call can still enter.
 */
#include "djplay_MultiBFxComp.h"

#include "Source/DJ/DjEffector/AbstractFxUnit.h"

#include <algorithm>

namespace djplay
{

MultiBFxComp::MultiBFxComp (int channelIn, vqxfrm::AbstractFxUnit& unitIn)
    : DeviceComponent (0, {}, false), channel (channelIn), unit (unitIn)
{
    unit.addListener (this);
    slots.resize ((size_t) std::min (unit.getNumLayers(), kMaxSlots));
    for (int i = 0; i < (int) slots.size(); ++i)
    {
        // For channel 0 and slot 2 the elements are FX1-2, FX1-2Select and FX1-2On: the channel
        // counts from 1, the slot from 0.
        const auto stem = "FX" + juce::String (channel + 1) + "-" + juce::String (i);
        slots[(size_t) i].knobElement = makeChild (stem, 0);
        slots[(size_t) i].selectElement = makeChild (stem + "Select", 0);
        slots[(size_t) i].onElement = makeChild (stem + "On", 0);
    }
}

MultiBFxComp::~MultiBFxComp()
{
    unit.removeListener (this);
}

int MultiBFxComp::beatEffectOf (int selectIndex) noexcept
{
    // Select index 2 gives beat effect 1, and choiceOf (1) gives 2 back. The table has no 0, 2 or
    // 9, so choiceOf returns -1 for them.
    static constexpr int table[kNumChoices] { 6, 7, 1, 4, 3, 8, 10, 5 };
    return selectIndex >= 0 && selectIndex < kNumChoices ? table[selectIndex] : -1;
}

int MultiBFxComp::choiceOf (int beatEffect) noexcept
{
    for (int index = 0; index < kNumChoices; ++index)
        if (beatEffectOf (index) == beatEffect)
            return index;
    return -1;
}

int MultiBFxComp::getCommittedEffect (int slot) const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return isSlot (slot) ? slots[(size_t) slot].selection.committed : -1;
}

void MultiBFxComp::setKnob (int slot, double p)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (! isSlot (slot))
        return;
    // The slider keeps the value too, because onFxChanged sends it again when an effect is
    // committed.
    unit.setParameterRatio (slot, 0, (float) p);
    slots[(size_t) slot].knob.setValue (slots[(size_t) slot].knob.positionFor (p));
}

int MultiBFxComp::getCurrentFxId (int slot) const
{
    // A slot out of range also reads as 0 here; use getSelectIndex where a real 0 must be told
    // from no choice.
    const int index = getSelectIndex (slot);
    return index < 0 ? 0 : index;
}

int MultiBFxComp::getSelectIndex (int slot) const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return isSlot (slot) ? slots[(size_t) slot].selectIndex : -1;
}

// Callers hold the lock and have checked the slot.
void MultiBFxComp::request (int slot, int effect)
{
    auto& s = slots[(size_t) slot];
    if (effect == s.selection.requested)
        return;
    if (s.selection.request (effect))
        unit.selectEffect (effect, slot);
}

void MultiBFxComp::selectFxUnit (int slot, int index)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (! isSlot (slot) || beatEffectOf (index) < 0)
        return;
    auto& s = slots[(size_t) slot];
    s.selectIndex = index;
    s.target = beatEffectOf (index);
    // The flag is cleared as well, or the commit in onFxChanged would turn the new effect on by
    // itself.
    if (s.on)
    {
        unit.turnOff (slot);
        s.on = false;
    }
    request (slot, s.target);
}

void MultiBFxComp::setOnOff (int slot, bool on)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (! isSlot (slot))
        return;
    auto& s = slots[(size_t) slot];
    if (on == s.on)
        return;
    request (slot, s.target >= 0 ? s.target : 0);
    if (s.selection.committed != s.target)
        return; // not prepared yet: the press has no effect
    if (on)
        unit.turnOn (slot);
    else
        unit.turnOff (slot);
    s.on = on;
}

bool MultiBFxComp::isFxOn (int slot) const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return isSlot (slot) && slots[(size_t) slot].on;
}

void MultiBFxComp::onFxChanged (int layerIndex)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (! isSlot (layerIndex))
        return;
    auto& s = slots[(size_t) layerIndex];
    switch (s.selection.onReady())
    {
        case EffectHandshake::Report::notInProgress:
            return;
        case EffectHandshake::Report::resend:
            // The knob and the on state wait for a later report that commits.
            unit.selectEffect (s.selection.preparing, layerIndex);
            return;
        case EffectHandshake::Report::commit:
            if (s.selection.committed == -1)
            {
                unit.clearLayer (layerIndex);
                return;
            }
            // Parameter 0 is set before the effect can be turned on, so it starts with the knob's
            // value.
            unit.setParameterRatio (layerIndex, 0, (float) s.knob.normalised());
            if (s.on)
                unit.turnOn (layerIndex);
            return;
    }
}

void MultiBFxComp::eventBool (DeviceObject& sender, bool state)
{
    for (int i = 0; i < (int) slots.size(); ++i)
    {
        auto& s = slots[(size_t) i];
        if (&sender == s.onElement.get())
        {
            if (state)
            {
                const bool toggled = ! isFxOn (i);
                setOnOff (i, toggled);
                s.onElement->outputOnOffIfChanged (toggled);
            }
            return;
        }
        if (&sender == s.selectElement.get())
        {
            if (state)
            {
                const int current = getSelectIndex (i);
                // Steps through the eight choices and wraps: 3 goes to 4, and 7 to 0. With none
                // chosen the slot reads as 0 in getCurrentFxId, so the first press moves on to 1.
                selectFxUnit (i, current == kNumChoices - 1 ? 0 : (current < 0 ? 1 : current + 1));
            }
            s.selectElement->outputOnOffIfChanged (state);
            return;
        }
    }
}

void MultiBFxComp::eventInt (DeviceObject& sender, int value)
{
    for (int i = 0; i < (int) slots.size(); ++i)
        if (&sender == slots[(size_t) i].knobElement.get())
        {
            // Full scale 16383 gives 1.0, and 4096 gives about 0.25.
            setKnob (i, value / 16383.0);
            return;
        }
}

} // namespace djplay
