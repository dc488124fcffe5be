#pragma once

#include "Source/analysis/Files/sBeatInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace djanalyze
{

// What one file's beat analysis reports.
struct TrackBeatResult
{
    bool ok = false;
    std::string error;               // why it failed, when it did
    std::int32_t analysisRate = 0;
    std::uint32_t bpmTimes100 = 0;
    std::vector<db::sBeatInfo> beats; // the reported grid
};

struct TrackBeatOptions
{
    std::int32_t tempoRangeIndex = 1;
    bool quick = false;
};

// The analysis rate of a file at `fileRate`: 44.1 and 48 kHz are kept, other
// whole multiples of 8 kHz become 48 kHz, everything else 44.1 kHz.
std::int32_t analysisRateFor (std::int32_t fileRate);

// Decodes `path` at the analysis rate, feeds the beat analyser two seconds
// at a time on the 16-bit scale, runs it and the beat-grid report, as the
// analysis worker does. Safe to call on several threads at once.
TrackBeatResult analyseTrackBeats (const std::string& path, const TrackBeatOptions& options);

// Beat analysis of frames already in memory (left, right in -1 .. 1) at
// 44100 or 48000 Hz, from the same feeding on.
TrackBeatResult analyseFrames (const float* left, const float* right, std::int32_t frames, std::int32_t rate,
                               const TrackBeatOptions& options);

// The tool's line for one file (without the beats when `withBeats` is
// false) and the beats as "ms,bar" lines.
std::string formatLine (const std::string& path, const TrackBeatResult& result, bool withBeats);
std::string formatBeats (const TrackBeatResult& result);

} // namespace djanalyze
