/*
 * Sets the headphone mix from the controller knob or a direct call and passes it to the mixer unit
 * as a normalised value. A knob event becomes a position, has to pass the jump protection against
 * the slider's present position, and then goes through setHeadphoneMix like a direct call. The
 * callback is told of knob changes but not of direct calls.
 */
#include "djplay_HeadPhoneControlComp.h"

#include "DJSystemFunctionCallBack.h"
#include "djplay_UiMixer.h"

#include "Source/controller/DeviceManager.h"
#include "Source/mixer/DjMixerUnit.h"

namespace djplay
{

HeadPhoneControlComp::HeadPhoneControlComp (UiMixer& mixerIn)
    : DeviceComponent (0, "HeadPhoneControlComp", false), mixer (mixerIn)
{
    element = makeChild ("HeadphonesMix", 0);
}

HeadPhoneControlComp::~HeadPhoneControlComp() = default;

void HeadPhoneControlComp::setHeadphoneMix (double x)
{
    if (x == slider.getValue())
        return;
    slider.setValue (x);
    if (auto* unit = mixer.getMixerUnit())
        unit->setRateHeadphoneCueMix ((float) slider.normalised()); // errors are only named, never acted on
}

void HeadPhoneControlComp::eventInt (DeviceObject& sender, int value)
{
    if (&sender != element.get())
        return;
    // The compact controller's knob stops one step short of the top.
    if (value == 16256 && DeviceManager::getInstance().getConnectedDeviceName() == "BRENMAR KZT-Tiko3")
        value = 16383;
    const double p = UiMixer::controllerPosition (value, true);
    if (! UiMixer::passesJumpProtection (*element, p, slider.normalised()))
        return;
    // Kept because setHeadphoneMix does nothing for an equal position, and the callback then stays
    // silent.
    const double before = slider.getValue();
    setHeadphoneMix (slider.positionFor (p));
    if (slider.getValue() != before)
        if (auto* callback = mixer.getCallBack())
            callback->updateSliderPos (kSliderId, (float) slider.getValue());
}

} // namespace djplay
