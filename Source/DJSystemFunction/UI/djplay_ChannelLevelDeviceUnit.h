#pragma once

#include "Source/controller/DeviceComponent.h"

#include <juce_events/juce_events.h>

namespace djplay
{

class UiMixer;

// Feeds a channel's level to the controller's meter ("ChannelLevel" of deck
// channel + 1): -100 at start, then every 30 ms the larger of the mixer's
// two level readings of the channel, truncated.
//
// Threads: message thread (its timer included).
class ChannelLevelDeviceUnit : public DeviceComponent, private juce::Timer
{
public:
    ChannelLevelDeviceUnit (UiMixer& mixer, int channel);
    ~ChannelLevelDeviceUnit() override;

    void start();

private:
    void timerCallback() override;

    UiMixer& mixer;
};

} // namespace djplay
