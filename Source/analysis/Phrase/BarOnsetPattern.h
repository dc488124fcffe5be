#pragma once

#include "SongStructureContext.h"

#include <cstdint>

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
