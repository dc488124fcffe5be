#pragma once

#include <cstdint>

namespace vqxfrm
{

// One beat of a formatted beat grid.
struct FormattedBeat
{
    float bpm = 0.0f;            // tempo at this beat
    std::uint16_t bar = 0;       // bar number, 0 for the bar of the first beat
    std::uint8_t beatInBar = 0;  // place in the bar as stored in the track's grid, minus one
    double timeMs = 0.0;         // time of the beat from the start of the track
};

} // namespace vqxfrm
