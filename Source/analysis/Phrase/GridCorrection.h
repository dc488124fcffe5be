#pragma once

#include "SongStructureContext.h"

#include <cstdint>

// Stage A's check of the beat grid: whether the first beat moves (by whole
// quarter beats onto a strong low-band attack, or by half a beat when the
// kick sits on the grid's off-beats) and which of the first four beats is
// the first downbeat.
//
// Threads: the analysis worker thread of one track, on its context only.

struct GridShift
{
    std::int32_t firstBeatMs = 0; // the new first beat t0'
    std::int32_t kind = 0;        // 0 kept, 1 half a beat, 2 onto an attack, 3 attack on the first beat
    bool keepPhase = false;       // steady low band on an unmoved grid: the bar phase stays
};

// The new first beat from the bass pattern (16 steps per bar from the
// grid's first beat), the pass-1 onsets (samples from the first beat, 0 for
// none) and the decimated signal x. Sets `kickPatternFound`. `beats` is the
// number of grid beats in x. False when a band measurement fails.
bool gridCorrectionShift (SongStructureContext& context, const AnalysisDoubleArray& x, std::int32_t beats,
                          const AnalysisByteArray& pattern, const AnalysisIntArray& pass1Onsets,
                          GridShift& shift) noexcept;

// The bar phase (1..4, the index of the first downbeat among the first four
// beats from the new first beat) from the pass-3 onsets (samples from the
// old first beat, 0 for none) and the low band on the corrected grid
// `positions` (1-based samples). False when memory runs out.
bool gridCorrectionBarPhase (SongStructureContext& context, const AnalysisDoubleArray& x,
                             const AnalysisIntArray& positions, std::int32_t beats,
                             const AnalysisIntArray& pass3Onsets, const AnalysisDoubleArray& pass3Strengths,
                             const GridShift& shift, std::int32_t& barPhase) noexcept;
