#pragma once

#include "ICuePointInfo.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace vqxfrm
{

class IPreparedDataListener;

// One changed hot cue of a track, for the prepared-data store: who changed
// it (so that it is not told its own change back), the track, and a copy of
// the changed record.
struct CueUpdateRecord
{
    const IPreparedDataListener* updater = nullptr;
    AudioID track;
    juce::String location;
    std::unique_ptr<ICuePointInfo> cue;
    std::int32_t flags = 0;
};

} // namespace vqxfrm
