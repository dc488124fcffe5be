#pragma once

#include "AudioID.h"
#include "Source/analysis/Files/sBeatInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace db
{

// What the library knows of one track that the analysis worker reads: the
// stored key name and the stored number of beats of its grid.
struct TrackInfo
{
    std::string keyName;
    std::int32_t beatCount = 0;

    // What the decks load with the track: its beat grid, its hot cues
    // (library numbers 1, 2, 3, 5 .. 9; times in ms, out -1 for a cue
    // point) and its gain and peak (-1: not measured).
    struct Cue
    {
        std::int32_t number = 0;
        std::int32_t inMs = -1;
        std::int32_t outMs = -1;
    };
    std::vector<sBeatInfo> beats;
    std::vector<Cue> cues;
    float gain = -1.0f;
    float peak = -1.0f;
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
