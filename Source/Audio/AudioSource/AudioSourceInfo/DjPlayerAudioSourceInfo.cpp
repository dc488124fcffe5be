/*
 * Copies a deck's load request, giving the copy cue lists of its own.
 */
#include "DjPlayerAudioSourceInfo.h"

namespace vqxfrm
{
namespace
{
std::unique_ptr<CuePointInfoList> copyOf (const std::unique_ptr<CuePointInfoList>& list)
{
    return list != nullptr ? std::make_unique<CuePointInfoList> (*list) : nullptr;
}
} // namespace

DjPlayerAudioSourceInfo::~DjPlayerAudioSourceInfo() = default;

void DjPlayerAudioSourceInfo::copyFrom (const AudioSourceInfo& other)
{
    if (&other == this)
        return;

    AudioSourceInfo::copyFrom (other);

    // A plain track record has no cue lists to offer, so the lists already held here stay as they
    // are.
    if (const auto* request = dynamic_cast<const DjPlayerAudioSourceInfo*> (&other))
    {
        hotCueList = copyOf (request->hotCueList);
        secondCueList = copyOf (request->secondCueList);
    }
}

} // namespace vqxfrm
