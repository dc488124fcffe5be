/*
 * Runs one channel's colour effect: which effect is loaded, and the knob value that drives it. A
 * selection goes through the handshake, which lets one effect be prepared at a time, and the
 * unit's report then resends or commits. Knob moves from the screen, the controller or a
 * disconnect set parameter 0 and are passed on to the listeners. A second knob keeps the
 * controller's own position, so that a touch can hand control back to it.
 */
#include "djplay_ColorFxComp.h"

#include "djplay_UiMixer.h"

#include "Source/DJ/DjEffector/AbstractFxUnit.h"

#include <algorithm>

namespace djplay
{

ColorFxComp::ColorFxComp (int channelIn, vqxfrm::AbstractFxUnit& unitIn)
    : DeviceComponent (0, {}, false), channel (channelIn), unit (unitIn)
{
    unit.addListener (this);
    DeviceManager::getInstance().addListener (this);
    knobElement = makeChild ("CFXParameterCH" + juce::String (channel + 1), 0);
    centreElement = makeChild ("CFXParameterCH" + juce::String (channel + 1) + "Center", 0);
}

ColorFxComp::~ColorFxComp()
{
    DeviceManager::getInstance().removeListener (this);
    unit.removeListener (this);
}

// Stays at the previous effect while a new one is being prepared, and is -1 before the first
// commit.
int ColorFxComp::getCurrentEffect() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return selection.committed;
}

void ColorFxComp::selectColorFx (int index)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (index == selection.requested)
        return;
    // The handshake state is updated before the unit is called, and the recursive lock admits a
    // report that arrives on this same thread during the call.
    if (selection.request (index))
        unit.selectEffect (index, 0);
}

void ColorFxComp::onFxChanged (int layerIndex)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (layerIndex != 0)
        return;
    // If 2 is being prepared when 3 and then 5 are requested, the report for 2 resends 5, and the
    // next report commits 5; 3 is never sent.
    switch (selection.onReady())
    {
        case EffectHandshake::Report::notInProgress:
            return; // a report nobody waited for
        case EffectHandshake::Report::resend:
            unit.selectEffect (selection.preparing, 0);
            return;
        case EffectHandshake::Report::commit:
            if (selection.committed == -1)
            {
                switchOn = false;
                return;
            }
            // The newly prepared effect gets the current knob position before the layer is turned
            // on.
            applyParameters();
            if (switchOn)
                unit.turnOn (0);
            return;
    }
}

void ColorFxComp::setParameter0 (double p)
{
    unit.setParameterRatio (0, 0, (float) p);
}

void ColorFxComp::applyParameters()
{
    setParameter0 (knob.normalised());
    unit.setParameterRatio (0, 1, selection.committed == kNoise ? 0.8f : 0.5f);
    tellListeners();
}

void ColorFxComp::tellListeners()
{
    const float value = (float) knob.getValue();
    for (auto* listener : listeners)
        listener->colourKnobMoved (channel, value);
}

void ColorFxComp::addListener (Listener* listener)
{
    // Null and duplicate listeners are dropped, so each is told once per move. The pointers are
    // not owned and must stay valid as long as this object may call them.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void ColorFxComp::setLayerOn (bool on)
{
    if (on)
        unit.turnOn (0);
    else
        unit.turnOff (0);
}

void ColorFxComp::setTouchValue (bool fromHardware, double value)
{
    // Stored even when the knob does not move, because deviceDisconnected reads it to decide
    // whether the knob is recentred.
    touchValue = value;
    const double position = fromHardware ? hardwareKnob.getValue() : value;
    if (position == knob.getValue())
        return;
    knob.setValue (position);
    setParameter0 (knob.normalised());
    tellListeners();
}

void ColorFxComp::eventBool (DeviceObject& sender, bool state)
{
    // Only a false state from the centre element recentres; a true one changes nothing.
    if (&sender != centreElement.get() || state != 0)
        return;
    setParameter0 (0.5);
    knob.setValue (knob.centre());
    tellListeners();
    hardwareKnob.setValue (hardwareKnob.centre());
}

void ColorFxComp::eventInt (DeviceObject& sender, int value)
{
    if (&sender != knobElement.get())
        return;
    const double p = UiMixer::controllerPosition (value, true);
    setParameter0 (p);
    knob.setValue (knob.positionFor (p));
    tellListeners();
    hardwareKnob.setValue (hardwareKnob.positionFor (p));
}

void ColorFxComp::deviceDisconnected (const juce::String&)
{
    // The controller's position is forgotten in either case, but a non-zero touch value keeps the
    // knob where the screen put it.
    hardwareKnob.setValue (hardwareKnob.centre());
    if (touchValue != 0.0)
        return;
    knob.setValue (knob.centre());
    applyParameters();
}

} // namespace djplay
