#pragma once

#include "Source/analysis/Files/sBeatInfo.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace djanalyze
{

// What the analysis of one file reports.
struct TrackBeatResult
{
    bool ok = false;
    std::string error;               // why it failed, when it did
    std::uint32_t sampleRate = 0;    // the file's own rate
    std::uint32_t bpmTimes100 = 0;
    std::vector<db::sBeatInfo> beats; // the reported grid
    std::string key;                 // the key's name, empty for none
    float gain = 0.0f;               // linear gain to -10 LUFS; kNoGain when not measured
    float peak = 0.0f;               // linear sample peak
    std::string datPath;             // the track's .DAT analysis file
    // The song structure, when asked for and reported: each phrase's start
    // beat and kind; empty when none was reported.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> phrases;
    std::uint16_t songEnd = 0;
    std::uint16_t mood = 0;          // 1 to 3 with a structure
};

struct TrackBeatOptions
{
    std::int32_t tempoRangeIndex = 1;
    bool quick = false;
    bool songStructure = false; // also the song structure (phrases)
};

// Analyses `path` through the analysis interface and one of its workers,
// exactly as the library's analyses run: beat grid, BPM, key, gain, peak and
// colour overview, written into the track's analysis files under the
// current documents folder (platform::DocumentsFolder). Waits for the
// result. Safe to call on several threads at once; at most two analyses run
// at a time, the others wait their turn.
TrackBeatResult analyseTrackBeats (const std::string& path, const TrackBeatOptions& options);

// The tool's line for one file: path, BPM, first beat (ms), first beat
// numbered 1 (ms), key, gain and peak ("-" where there is none), then, when
// `withBeats`, the beats as ms:bar. The beats alone as "ms,bar" lines.
std::string formatLine (const std::string& path, const TrackBeatResult& result, bool withBeats);
std::string formatBeats (const TrackBeatResult& result);
// The song structure as "start beat,start ms,kind,label" lines, one per
// phrase, then "end,<song end beat>,<its ms>,<mood>"; times from the
// reported grid (0 for a beat outside it), labels as the deck screens show
// them; empty when none was reported.
std::string formatPhrases (const TrackBeatResult& result);
// Why a track analysed for its song structure has no phrases: a grid over
// the song structure's beat limit, or none found; empty when it has them.
std::string describeNoPhrases (const TrackBeatResult& result);

// The label a deck screen shows for a phrase kind in a mood: "INTRO",
// "UP", "DOWN", "CHORUS", "OUTRO", "VERSE" or "BRIDGE", "BU-BU-BU" for a
// kind outside the mood's table and "" for a mood other than 1 to 3.
std::string phraseLabel (std::uint16_t mood, std::uint16_t kind);

} // namespace djanalyze
