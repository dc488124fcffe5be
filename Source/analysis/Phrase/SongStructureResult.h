#pragma once

#include <cstdint>
#include <vector>

// The song structure of one track as the phrase analysis leaves it: the
// phrase list with one value per phrase in each of eleven arrays, the mood,
// the two flags and the song end. Stored as the track's "QSSI" section.
struct SongStructureResult
{
    std::int32_t phraseCount = 0;
    std::int32_t firstBeatMs = 0;   // not stored
    std::uint32_t mood = 0;         // 1, 2 or 3: the genre of the screens
    std::int32_t startBeat = 0;     // not stored
    std::uint32_t intonation = 0;
    std::uint32_t majorScale = 0;
    std::int32_t songEndBeat = 0;

    // phraseCount values each, in the order of the stored entry's words 1 to 11.
    std::vector<std::int32_t> phraseStartBeat, phraseKind, unitOneFlag, subMarkFlag, subMarkTwo, subMarkBeatA,
        subMarkBeatB, subMarkBeatC, endMarkFlag, extendedCodeFlag, extraBeat;
};
