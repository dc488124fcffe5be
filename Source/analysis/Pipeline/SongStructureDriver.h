#pragma once

#include "AnalyzeRequestRecord.h"
#include "CBeatAnalyzeCallback.h"

#include "Source/Audio/AudioSource/reader/PcmReader/AbstractPcmReader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SongStructureContext;

namespace analyzer
{
class SixteenBitFrames;

// The song structure is analysed for grids of fewer beats than this.
constexpr std::int32_t kSongStructureBeatLimit = 2430;

// What the song-structure step takes from the analysis worker after its
// first pass.
struct SongStructureInput
{
    std::uint32_t bpmTimes100 = 0;
    std::int32_t firstBeatMs = -1;  // -1: none
    std::int32_t barPosition = -1;  // index (1..4) of the first downbeat; -1: none
    std::int32_t keyCode = -1;
    std::int32_t beatCount = 0;     // beats of the grid (reported in this run, else stored)
    std::int32_t length = 0;        // L: the track's frames at the analysis rate minus 1
    std::int32_t rate = 0;          // the analysis rate, 44100 or 48000
    std::int32_t channels = 2;      // of the source
    bool requestSongStructure = false;
    bool fixBarsFromPhrases = false;
    // The grid as this run reported it, which the bar correction rewrites;
    // null or empty when this run reported none and the stored grid is read
    // back. Correcting the run's own grid keeps two analyses of one track at
    // once from correcting each other's already corrected grid.
    const std::vector<db::sBeatInfo>* reportedGrid = nullptr;
    // The track's first frames as the first pass read them; a pass reads
    // them from here when they cover all that it reads, else from the
    // reader. May be null.
    const SixteenBitFrames* firstFrames = nullptr;
    std::string fileName;           // for failure texts
    CBeatAnalyzeCallback* callback = nullptr;
    AnalyzeRequestRecord* request = nullptr;
    std::function<bool()> shouldExit; // may be empty: never asked to exit
    // Called on the worker thread once stage C has handed its features over,
    // where the last stage reads them; may be empty.
    std::function<void (const SongStructureContext&)> handOverObserver;
};

// What the step leaves: the flags the worker keeps and what the track's
// reading and stage A came to.
struct SongStructureOutcome
{
    bool admitted = false;           // the conditions held and the passes ran
    bool songStructureRequested = false;
    bool fixBarsFromPhrases = false; // cleared once the grid has been written back
    bool gridRewritten = false;
    std::int32_t blockFrames = 0;
    std::int32_t stageASamples = 0;  // decimated samples stage A was given
    std::int32_t stageAFirstBeatMs = -1;
    std::int32_t stageAStartBeat = -1;
    std::int32_t kickPatternFound = 0;
    std::int32_t firstAudibleBeat = 0;
    bool stageCDRan = false;         // stage B found enough beats for the second pass
    std::int32_t stageCBatches = 0;  // batches stage C measured
    std::int32_t stageCBeats = 0;    // beats whose features stage C measured
    bool stageDStructured = false;   // stage D found a song structure in the features
};

// The song-structure step of the worker: reads the track again from
// `reader` (at most its first 210 seconds, decimated by 8) for stage A,
// rewrites the stored grid through the callback when stage A finds another
// first beat or bar phase (with `fixBarsFromPhrases`), and, when the song
// structure is requested, prepares the second pass (stage B), reads the
// whole track once more into stage C and reports the structure; until the
// last stage exists that report is empty and failed. Failures throw std::runtime_error
// ("[SongStructureAnalyze] ..." or a reader timeout); all work memory is
// released on every way out.
//
// Threads: the analysis worker thread; it polls the reader, which decodes on
// its own thread.
SongStructureOutcome analyzeSongStructure (const SongStructureInput& input, vqxfrm::AbstractPcmReader& reader);

// Frames from the track's start that the first pass (stage A) reads of a
// track of `length` frames at `rate` Hz; the second pass reads all
// `length`.
std::int32_t songStructureFirstPassFrames (std::int32_t rate, std::int32_t length) noexcept;

// The bar correction on stored grid entries (pairs of words as getBeatGrid
// returns them): every time moves by stageAFirstBeatMs - firstBeatMs, and
// when stage A's start beat differs from the grid's the beats are numbered
// again from the entry at the first beat. False when there is nothing to
// correct.
bool correctBeatGrid (std::vector<db::sBeatInfo>& entries, std::int32_t firstBeatMs, std::int32_t startBeat,
                      std::int32_t stageAFirstBeatMs, std::int32_t stageAStartBeat);

} // namespace analyzer
