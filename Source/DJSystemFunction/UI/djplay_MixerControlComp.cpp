/*
 * Runs one mixer channel's trim and headphone cue between controller, engine, mixer unit and
 * callback. A controller trim goes through takeLevelValue, which is given the engine call, and the
 * slider and the callback follow later in handleAsyncUpdate; a screen trim sets slider and engine
 * directly. Controller trims are remembered in a static pair shared by channels of equal parity,
 * so channels 0 and 2 use one entry.
 */
#include "djplay_MixerControlComp.h"

#include "DJSystemFunctionCallBack.h"
#include "djplay_UiMixer.h"

#include "Source/engine/DjEngineIF.h"
#include "Source/engine/TessaloomDjMobileSystem.h"

#include "Source/mixer/DjMixerUnit.h"

namespace djplay
{

namespace
{
// The controller's last trim positions per channel parity (normalised).
double rememberedTrim[2] {};
constexpr int kFirstTrimSliderId = 3; // 3 + channel
} // namespace

MixerControlComp::MixerControlComp (UiMixer& mixerIn, int channelIn)
    : DeviceComponent (channelIn + 1, "MixerControlComp", false), mixer (mixerIn), channel (channelIn),
      eq (std::make_unique<EqControlComp> (mixerIn, channelIn))
{
    gainElement = makeChild ("Gain", channel + 1);
    cueElement = makeChild ("HeadphoneCue", channel + 1);
    DeviceManager::getInstance().addListener (this);
}

MixerControlComp::~MixerControlComp()
{
    // Comes first so that no queued handleAsyncUpdate can run on a destroyed object.
    cancelPendingUpdate();
    DeviceManager::getInstance().removeListener (this);
}

// Calls no callback and leaves rememberedTrim as it is; trimLastSent is updated to match what the
// engine was given.
void MixerControlComp::setTrimFromScreen (double position)
{
    if (trim.getValue() == position)
        return;
    trim.setValue (position);
    trimLastSent = trim.normalised();
    mixer.getEngine().setDigitalTrim (channel, trimLastSent);
}

void MixerControlComp::eventInt (DeviceObject& sender, int value)
{
    if (&sender != gainElement.get())
        return;
    // Triggers that come before the async handler has run merge into one, so a fast knob does not
    // flood the callback.
    if (UiMixer::takeLevelValue (*gainElement, trim.pickupPending, UiMixer::controllerPosition (value, false),
                                 rememberedTrim[channel & 1], trimLastSent,
                                 [this] (double p) { mixer.getEngine().setDigitalTrim (channel, p); }))
        triggerAsyncUpdate();
}

void MixerControlComp::handleAsyncUpdate()
{
    if (trim.follow (rememberedTrim[channel & 1], trimLastSent))
        if (auto* callback = mixer.getCallBack())
            callback->updateSliderPos (kFirstTrimSliderId + channel, (float) trim.getValue());
}

void MixerControlComp::eventBool (DeviceObject& sender, bool value)
{
    if (&sender != cueElement.get())
        return;
    // The cue toggles on the press; a release is just reported as a button state.
    if (value != 0)
        toggleHeadphoneCue();
    if (auto* callback = mixer.getCallBack())
        callback->updateDeckButtonPressed (channel, kHeadphoneCueButton, value != 0);
}

void MixerControlComp::toggleHeadphoneCue()
{
    headphoneCue = ! headphoneCue;
    // Without a system, or for a channel beyond its deck count, the mixer unit is not told, yet
    // the flag, lamp and callback still follow.
    auto* system = mixer.getEngine().getSystem();
    if (system != nullptr && channel < system->getNumDecks())
        if (auto* unit = mixer.getMixerUnit())
            unit->setHeadphoneCue (channel, headphoneCue);
    cueElement->outputOnOffIfChanged (headphoneCue);
    if (auto* callback = mixer.getCallBack())
        callback->updateDeckButtonState (channel, kHeadphoneCueButton, headphoneCue ? 1 : 0);
}

void MixerControlComp::sendHeadphoneCueLamp()
{
    cueElement->outputOnOff (headphoneCue);
}

void MixerControlComp::deviceConnected (const juce::String&)
{
    DeviceManager::getInstance().getConnectedObjects (0);
    cueElement->outputOnOffIfChanged (headphoneCue);
}

} // namespace djplay
