#pragma once

#include "AudioID.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace db
{

// What the library knows of one track that the analysis worker reads: the
// stored key name and the stored number of beats of its grid.
struct TrackInfo
{
    std::string keyName;
    std::int32_t beatCount = 0;
};

// The track's record from the library, or none when the track is not in the
// library. Until the library exists no track has a record; the library (and
// tests) answer through setTrackInfoSource.
//
// Threads: any thread except the audio thread.
std::unique_ptr<TrackInfo> getTrackInfo (const AudioID& track);

// Replaces what getTrackInfo answers; an empty function goes back to "no
// record". The function is called on the caller's thread.
void setTrackInfoSource (std::function<std::unique_ptr<TrackInfo> (const AudioID&)> source);

} // namespace db
