#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace db
{

// One cue of a track (hot cue or memory cue) as the track-information
// reader takes it from the analysis files.
class CueInfo
{
public:
    virtual ~CueInfo() = default;

    std::int16_t hotCueNumber = 0;      // library hot-cue number; 0 for a memory cue
    std::int16_t storedNumber = 0;      // the number in the file that holds it
    std::uint32_t inTimeMs = 0;
    std::uint32_t inPosition = 0;       // 1/150 s
    std::uint32_t outTimeMs = 0;
    std::uint32_t outPosition = 0;      // 1/150 s
    std::uint8_t colourIndex = 255;     // 255: no colour
    std::uint16_t displayCode = 21;     // 36 loop, 21 cue point
    std::uint32_t flags = 0;            // bit 0: extended entry found
    juce::String comment;
};

} // namespace db
