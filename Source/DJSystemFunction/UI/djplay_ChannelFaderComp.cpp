/*
 * Moves one channel's fader from the screen or the controller and sends its normalised value to
 * the engine. Screen moves are sent at once, while controller values pass through the mixer's
 * pick-up handling and reach the slider and the screen callback in a later asynchronous update.
 * The remembered controller positions are file-wide, so they outlive the component and channels of
 * equal parity share them.
 */
#include "djplay_ChannelFaderComp.h"

#include "DJSystemFunctionCallBack.h"
#include "djplay_UiMixer.h"

#include "Source/engine/DjEngineIF.h"

namespace djplay
{

namespace
{
// The controller's last fader positions per channel parity (normalised).
double rememberedFader[2] {};
constexpr int kFirstFaderSliderId = 5; // 5 + channel
} // namespace

ChannelFaderComp::ChannelFaderComp (UiMixer& mixerIn, int channelIn)
    : DeviceComponent (channelIn + 1, "ChannelFaderComp", false), mixer (mixerIn), channel (channelIn),
      level (std::make_unique<ChannelLevelDeviceUnit> (mixerIn, channelIn))
{
    faderElement = makeChild ("ChannelFader", channel + 1);
    level->start();
}

ChannelFaderComp::~ChannelFaderComp()
{
    // An update still queued would otherwise run against a destroyed object.
    cancelPendingUpdate();
}

void ChannelFaderComp::setFromScreen (double position)
{
    if (slider.getValue() == position)
        return;
    slider.setValue (position);
    lastSent = slider.normalised();
    mixer.getEngine().setChannelFader (channel, lastSent);
}

void ChannelFaderComp::eventInt (DeviceObject& sender, int value)
{
    if (&sender != faderElement.get())
        return;
    if (UiMixer::takeLevelValue (*faderElement, slider.pickupPending, UiMixer::controllerPosition (value, false),
                                 rememberedFader[channel & 1], lastSent,
                                 [this] (double p) { mixer.getEngine().setChannelFader (channel, p); }))
        triggerAsyncUpdate();
}

void ChannelFaderComp::handleAsyncUpdate()
{
    // While pick-up is pending, follow returns false until the control reaches the slider, so the
    // screen gets no report.
    if (slider.follow (rememberedFader[channel & 1], lastSent))
        if (auto* callback = mixer.getCallBack())
            callback->updateSliderPos (kFirstFaderSliderId + channel, (float) slider.getValue());
}

} // namespace djplay
