#pragma once

#include "ICuePointInfo.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"

#include <memory>

namespace vqxfrm
{

// A track's prepared data as a prepared-data manager hands it to a deck: its
// hot-cue list (one record per hot-cue slot, points in milliseconds) and a
// second list. The receiver moves the lists out.
struct PreparedData
{
    AudioID track;
    std::unique_ptr<CuePointInfoList> cueList;
    std::unique_ptr<CuePointInfoList> secondCueList;
};

} // namespace vqxfrm
