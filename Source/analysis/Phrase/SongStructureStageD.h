#pragma once

#include "SongStructureContext.h"

// The last song-structure stage: from the features stages A to C left in the
// context, the phrase list with its phrase kinds, the mood, the intonation
// and major-scale flags and the song end, written into the context's
// result. A context whose low band never carried signal gives an empty
// result and true. False when the content does not allow a song structure
// (too few beats or bars for its steps) or memory runs out; the result is
// then left empty.
//
// Threads: the analysis worker thread of one track, on its context only.
bool songStructureStageD (SongStructureContext& context) noexcept;
