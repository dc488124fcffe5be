#pragma once

#include <cstdint>

// The identity of a track in the library: where it comes from (audio type),
// its unique id within that source, and its kind.
struct AudioID
{
    std::int32_t audioType = 0;
    std::int64_t uniqueId = 0;
    std::int32_t kind = 0;

    // Two identities name the same track when audio type and unique id agree.
    bool sameTrack (const AudioID& other) const noexcept
    {
        return audioType == other.audioType && uniqueId == other.uniqueId;
    }
};
