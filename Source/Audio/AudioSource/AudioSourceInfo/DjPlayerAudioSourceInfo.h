#pragma once

#include "AudioSourceInfo.h"
#include "ICuePointInfo.h"

#include <memory>

namespace vqxfrm
{

// The load request of a deck: the track description plus its hot cues.
// Threads as AudioSourceInfo.
class DjPlayerAudioSourceInfo : public AudioSourceInfo
{
public:
    DjPlayerAudioSourceInfo() = default;
    ~DjPlayerAudioSourceInfo() override;

    // Copies the description, then, from another load request, replaces each
    // cue list by a new copy of the other's (none when it has none).
    void copyFrom (const AudioSourceInfo& other) override;

    // One record per hot-cue slot, points in milliseconds; none in a fresh
    // record.
    std::unique_ptr<CuePointInfoList> hotCueList;

    // Left empty by the UI side.
    std::unique_ptr<CuePointInfoList> secondCueList;
};

} // namespace vqxfrm
