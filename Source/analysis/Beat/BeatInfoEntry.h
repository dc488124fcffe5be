#pragma once

#include <cstdint>

// One beat record of the beat analysis. The same record carries a raw
// candidate of beat sensing, a tempo section of the clean-up and a finished
// output beat; what each field means depends on the stage (see the
// BeatInfoAnalyzer header).
struct BeatInfoEntry
{
    std::int32_t position = 0;  // frames at the analysis rate
    float spanBeats = 0.0f;     // candidate: interval from the band's previous peak, in quarter beats
    float intervalMs = 0.0f;    // beat period in milliseconds
    std::int32_t code = 0;      // candidate: report number << 8 | peaks in report; output: beat in bar 1..4
    std::int32_t band = 0;      // detector band 0..5, -1 none
    std::uint8_t anchored = 0;  // 1 when the beat sits on a matched candidate
};
