/*
 * Moves the crossfader from the screen, the automix driver or the controller, and keeps the value
 * last sent as the common reference. Controller input reaches the engine immediately, while the
 * slider and the screen callback follow asynchronously from that stored value.
 */
#include "djplay_CrossFaderComp.h"

#include "DJSystemFunctionCallBack.h"
#include "djplay_UiManager.h"
#include "djplay_UiMixer.h"

#include "Source/engine/DjEngineIF.h"

namespace djplay
{

CrossFaderComp::CrossFaderComp (UiMixer& mixerIn) : DeviceComponent (0, "CrossFaderComp", false), mixer (mixerIn)
{
    element = makeChild ("CrossFader", 0);
}

CrossFaderComp::~CrossFaderComp()
{
    cancelPendingUpdate();
}

void CrossFaderComp::setValue (double x, bool forced)
{
    // During an automatic crossfade only the automix driver moves it.
    if (! forced && mixer.getOwner().isAutoMixRunning())
        return;
    if (x == slider.getValue())
        return;
    slider.setValue (x);
    lastSent = slider.normalised();
    mixer.getEngine().setCrossFader (lastSent);
}

void CrossFaderComp::eventInt (DeviceObject& sender, int value)
{
    if (&sender != element.get() || mixer.getOwner().isAutoMixRunning())
        return;
    const double p = UiMixer::controllerPosition (value, false);
    // The reference is the last value from either source, so a screen move also shifts what a
    // controller value is checked against.
    if (! UiMixer::passesJumpProtection (*element, p, lastSent))
        return;
    mixer.getEngine().setCrossFader (p);
    lastSent = p;
    triggerAsyncUpdate();
}

void CrossFaderComp::handleAsyncUpdate()
{
    // Several controller values may arrive before this runs; they collapse into one report of the
    // latest.
    slider.setValue (slider.positionFor (lastSent));
    if (auto* callback = mixer.getCallBack())
        callback->updateSliderPos (kSliderId, (float) slider.getValue());
}

} // namespace djplay
