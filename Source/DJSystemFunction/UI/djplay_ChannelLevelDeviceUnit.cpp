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
    // The mixer reports silence as the lowest float, which no int holds: the
    // louder side, floored at the -100 dB the meter starts at.
    const float loudest = std::max (unit->getChannelLevel (channel, true), unit->getChannelLevel (channel, false));
    outputValue ((int) std::max (loudest, -100.0f));
}

} // namespace djplay
