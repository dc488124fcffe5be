#include "djplay_ChannelLevelDeviceUnit.h"

#include "djplay_UiMixer.h"

#include "Source/mixer/DjMixerUnit.h"

#include <algorithm>

namespace djplay
{

ChannelLevelDeviceUnit::ChannelLevelDeviceUnit (UiMixer& mixerIn, int channel)
    : DeviceComponent (channel + 1, "ChannelLevel", true), mixer (mixerIn)
{
}

ChannelLevelDeviceUnit::~ChannelLevelDeviceUnit()
{
    stopTimer();
}

void ChannelLevelDeviceUnit::start()
{
    outputValue (-100);
    startTimer (30);
}

void ChannelLevelDeviceUnit::timerCallback()
{
    auto* unit = mixer.getMixerUnit();
    if (unit == nullptr)
        return;
    const int channel = getDeviceNumber() - 1;
    outputValue (std::max ((int) unit->getChannelLevel (channel, true), (int) unit->getChannelLevel (channel, false)));
}

} // namespace djplay
