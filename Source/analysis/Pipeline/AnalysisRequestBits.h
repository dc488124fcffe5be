#pragma once

#include <cstdint>

namespace analyzer
{

// The library's analysis flag word of a track, as its queue of analysis
// requests keeps it, and what each bit asks of an analysis worker.
namespace requestbits
{
constexpr std::uint32_t kAnalysed = 0x0001;       // the library row says the track is analysed
constexpr std::uint32_t kDispatched = 0x0002;     // handed to a worker
constexpr std::uint32_t kBeatAnalysis = 0x1000;   // beat grid, tempo, key and loudness
constexpr std::uint32_t kSongStructure = 0x4000;  // the song structure
constexpr std::uint32_t kRequested = 0x8000;      // queued by a request: the queue's own, not the worker's
} // namespace requestbits

// The request fields of a worker (CBeatAnalyzeThread), set by its creator.
struct AnalysisRequestFields
{
    bool requestQuick = false;
    bool requestBeatGrid = false;
    bool requestLevels = false;
    bool requestKey = false;
    bool requestSongStructure = false;
    bool requestRefresh = false;
    bool refreshSkipsTempo = false;
    bool refreshSkipsLevels = false;
};

// The worker's request from the library's flag word: the beat-analysis bit
// asks for the beat grid, the key and the levels; the song-structure bit for
// the song structure. The other bits are the queue's and ask nothing of the
// worker (refresh and quick analysis are not asked through the word).
constexpr AnalysisRequestFields requestFieldsFromFlagWord (std::uint32_t word) noexcept
{
    AnalysisRequestFields fields;
    const bool beats = (word & requestbits::kBeatAnalysis) != 0;
    fields.requestBeatGrid = beats;
    fields.requestKey = beats;
    fields.requestLevels = beats;
    fields.requestSongStructure = (word & requestbits::kSongStructure) != 0;
    return fields;
}

} // namespace analyzer
