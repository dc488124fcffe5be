#pragma once

#include "SongStructureContext.h"

#include <cstdint>
#include <vector>

// The rhythm of the bass band (below 200 Hz) as 16 steps per bar: step k of
// bar m is 1 when a strong attack starts in the k-th sixteenth of the bar,
// counted from the grid's first beat.
//
// Threads: the analysis worker thread of one track, on its context only.

// Designs `patternBank1` for the decimated rate fs and resets its carried
// values.
void songStructureStageAFilters (SongStructureContext& context, double fs) noexcept;

// Makes the pattern of `signal` (the decimated track at fs) for a grid from
// `firstBeatMs` at `bpm` into `pattern`. False when the beat period rounds to
// 0 samples or memory runs out.
bool barOnsetPattern (SongStructureContext& context, const AnalysisDoubleArray& signal, std::int32_t firstBeatMs,
                      AnalysisByteArray& pattern, double bpm, double fs) noexcept;

// The lengths (in samples) that the attack-lead search works with.
struct AttackLeadGrid
{
    double beatPeriod;       // the beat, for the bar that holds a maximum
    std::int32_t barLength;
    std::int32_t peakWalk;   // samples searched for the attack peak
    std::int32_t quietWalk;  // steps walked back for the quiet point
    double quietRun;         // quiet samples that end the walk
    std::int64_t leadLimit;  // the largest lead
};

// Designs a pattern bank for the decimated rate fs (200 Hz low-pass by rate,
// 10 Hz envelope) and resets its carried values.
void designBarPatternBank (BarPatternBank& bank, double fs) noexcept;

// The envelope of the bank: its low-pass, the absolute value and its
// envelope filter, in place over n samples (states carried).
void barPatternEnvelope (BarPatternBank& bank, double* e, std::int32_t n) noexcept;

// How far before a bar start the quiet point ahead of the strongest bar
// attack of envelope e lies, for bars of the grid from sample b0; 0 when no
// attack stands out. Throws std::bad_alloc.
std::int32_t attackLead (const std::vector<double>& e, std::int32_t b0, const AttackLeadGrid& grid,
                         std::int32_t bars);
// The same, with the search's copy of the envelope made in `work` (its
// capacity kept for the caller's next use).
std::int32_t attackLead (const std::vector<double>& e, std::int32_t b0, const AttackLeadGrid& grid, std::int32_t bars,
                         std::vector<double>& work);

// Marks the steps of one bar: up to `takes` times the largest remaining of
// the 16 values (first on ties) is accepted while it is above 0.0001,
// above barFactor x the bar maximum and above 0.178 x `running`; accepted
// steps get byte 1. Returns the bar maximum.
double selectBarSteps (double* values, int takes, double barFactor, double running, std::uint8_t* bytes) noexcept;
