#pragma once

#include "SongStructureContext.h"

// Stage A of the song-structure analysis: on the first 210 seconds of the
// track decimated to `rateMid` it checks the beat grid (new first beat
// `downbeatMs` and first downbeat `downbeatBeat`), lists the high-band
// onsets for the last stage and finds the first audible beat. With
// `keepFirstBeat` / `keepBarPhase` set the grid's own first beat and bar
// phase come back unchanged. False (no result written) when the grid holds
// no beat, a measurement fails or memory runs out.
//
// Threads: the analysis worker thread of one track, on its context only.
bool songStructureStageA (SongStructureContext& context, const AnalysisDoubleArray& signal) noexcept;
