#pragma once

#include "SongStructureContext.h"

// Stage C of the song-structure analysis, called once per block of the
// second pass over the track (`block`: mono samples at `sampleRate`). It
// splits the block into the high, mid and low band signals and, whenever
// about 35 seconds of whole bars have arrived, cuts a batch at a downbeat
// and measures the beat-synchronous features of its beats into the
// whole-track results. When the input ends it measures the last batch and
// moves every result into the hand-over block (`handOver` and the `out...`
// fields) and sets `stageCState` to 2. False on any failure (missing beat
// positions, a filter or feature step that fails, memory).
//
// Threads: the analysis worker thread of one track, on its context only.
bool songStructureStageC (SongStructureContext& context, const AnalysisDoubleArray& block) noexcept;
