#pragma once

#include "SongStructureContext.h"

#include <cstdint>

// Stage B of the song-structure analysis: prepares the context for the
// second pass. It empties the input queue, reserves 40 seconds of each band
// signal, designs every filter of stage C, lays out the beat positions of
// the three band rates from stage A's first downbeat (`downbeatMs`, and its
// beat `downbeatBeat`, 1..4), sizes and zero-fills every result for the
// whole track, builds the semitone kernels and the transform plans, and sets
// `runStageCD` when more than 30 beats follow the first downbeat. False when
// an argument check or an allocation fails; what was set stays and goes with
// the context.
//
// Threads: the analysis worker thread of one track, on its context only.
bool songStructureStageB (SongStructureContext& context, std::int32_t downbeatMs, std::int32_t downbeatBeat) noexcept;
