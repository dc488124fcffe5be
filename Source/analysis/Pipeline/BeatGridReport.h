#pragma once

#include "CBeatAnalyzeCallback.h"

#include "Source/analysis/Beat/BeatInfoEntry.h"

#include <cstdint>
#include <vector>

class Analyzer;

namespace analyzer
{

// One beat of the grid on its way to the report. Its time in microseconds is
// timeMs * 1000 + extraUs.
struct BeatRecord
{
    std::int16_t beatInBar = 0;
    std::uint16_t tempo = 0; // BPM x 100
    std::int32_t timeMs = 0;
    std::int16_t extraUs = 0;

    std::int64_t micros() const noexcept { return (std::int64_t) timeMs * 1000 + extraUs; }
};

// The user's tempo detection range, BPM.
struct TempoRange
{
    std::int32_t lowest;
    std::int32_t highest;
};

// 0: 48-95, 1: 70-180, 2: 108-215. An index above 2 (or below 0) is
// replaced by 1 in `index`.
TempoRange tempoRangeFor (std::int32_t& index);

// The worker fields that the beat-grid step reads and the results it leaves.
struct BeatGridReportState
{
    // Plan and request (read).
    bool wantBeatGrid = false;
    bool wantTempoOnly = false;
    bool requestQuick = false;
    std::int32_t tempoRangeIndex = 1; // replaced by 1 when above 2
    std::int32_t analysisRate = 44100;
    std::int32_t trackLength = 0;     // L, frames at the analysis rate

    // Results.
    std::uint32_t bpmTimes100 = 0;
    std::int32_t firstBeatMs = -1;    // for the song structure; kept when not found
    std::int32_t barPosition = -1;
    std::int32_t reportedBeats = 0;
    std::vector<db::sBeatInfo> reportedGrid; // the entries written, when a grid was written
};

// The beat-grid step of the worker after the first pass: folds the tempo of
// `analyzer` (which may be null) into the tempo range, extends the grid by a
// beat at each end where it fits, reports it through `callback` (which may
// be null) and leaves the BPM, first beat and bar position in `state`.
void reportBeatGrid (const Analyzer* analyzer, BeatGridReportState& state, CBeatAnalyzeCallback* callback,
                     AnalyzeRequestRecord* request);

// The same step from the Analyzer's results: its tempo and beats (null when
// there is no Analyzer).
void reportBeatGrid (float tempo, const std::vector<BeatInfoEntry>* beats, BeatGridReportState& state,
                     CBeatAnalyzeCallback* callback, AnalyzeRequestRecord* request);

// Renumbers `records` from `firstNumber` and adds one beat before the first
// and one after the last where a whole interval fits within 0 ..
// `trackLengthUs`. A single record gets no neighbours.
void buildBeatGrid (std::vector<BeatRecord>& records, std::int32_t firstNumber, std::int64_t trackLengthUs);

// Doubles or halves a grid of records (tempo and number of beats) and
// extends it with buildBeatGrid.
void doubleBeatGrid (std::vector<BeatRecord>& records, std::int64_t trackLengthUs);
void halveBeatGrid (std::vector<BeatRecord>& records, std::int64_t trackLengthUs);

// BPM x 100 of a tempo (0 for a tempo that is not positive) and of a beat
// period in ms (0 for a period that is not positive), saturating.
std::uint32_t bpmTimes100For (float tempo);
std::uint16_t tempoOfPeriod (float periodMs);

} // namespace analyzer
