#pragma once

#include <vector>

namespace vqxfrm
{

class AudioThreadCallbacker;

// A deck channel's user settings: held while the internal mixer is disabled
// and restored when it is enabled again.
struct MixerChannelSettings
{
    float trim = 0.5f;
    int equalizerMode = 1;
    float band0 = 0.5f;   // high
    float band1 = 0.5f;   // mid
    float band2 = 0.5f;   // low
    int crossFaderAssign = 2;
    float channelFader = 1.0f;
};

// The mixer's configuration, filled by the DJ system.
struct DjMixerConfig
{
    virtual ~DjMixerConfig() = default;

    AudioThreadCallbacker* callbacker = nullptr;
    int numDeckChannels = 2;
    int numSamplerUnits = 1;
    std::vector<MixerChannelSettings> channelRecords;
    bool mixerEnabled = true;
    bool secondFlag = true;
};

} // namespace vqxfrm
