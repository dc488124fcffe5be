#pragma once

#include "AnalyzeRequestRecord.h"
#include "AnalyzeResult.h"

#include "Source/analysis/Files/sBeatInfo.h"

#include <cstdint>
#include <memory>

namespace db
{
struct sWholeWaveInfo;
}
struct SongStructureResult;

namespace analyzer
{

// How an analysis worker reports: progress, the beat grid, the overviews,
// the song structure and its final result. Every operation is called on the
// worker's own thread and returns 0 or a negative code. The worker keeps
// ownership of the data it passes; the callback copies what it keeps.
class CBeatAnalyzeCallback
{
public:
    virtual ~CBeatAnalyzeCallback() = default;

    // Whole percentages, each value once.
    virtual std::int32_t onAnalyzeProgress (AnalyzeRequestRecord* request, std::int32_t value) = 0;

    // The final status (0 success, -1 failure, -129 stopped), the result and
    // the key's name (empty when none). Takes over the request record (which
    // may be absent): the worker keeps no link to it after this call.
    virtual std::int32_t onAnalyzeResult (std::unique_ptr<AnalyzeRequestRecord> request, std::int32_t status,
                                          const AnalyzeResult& result, const char* keyText) = 0;

    // The beat grid; `entries` is null with a count of 0 when there is none.
    virtual std::int32_t writeBeatGrid (AnalyzeRequestRecord* request, const db::sBeatInfo* entries,
                                        std::int32_t count) = 0;

    // Does nothing; returns 0.
    virtual std::int32_t reserved (AnalyzeRequestRecord* request, std::int32_t value) = 0;

    virtual std::int32_t writeWholeWave (AnalyzeRequestRecord* request, const db::sWholeWaveInfo* columns,
                                         std::int32_t count) = 0;

    virtual std::int32_t writeSongStruct (AnalyzeRequestRecord* request, std::int32_t failed,
                                          const SongStructureResult* result) = 0;

    // The stored grid as pairs of 32-bit words: the beat in bar in the low
    // and BPM x 100 in the high 16 bits of the first, the time in ms second.
    virtual std::int32_t getBeatGrid (AnalyzeRequestRecord* request, std::unique_ptr<std::uint32_t[]>& entries,
                                      std::int32_t& count) = 0;

    // The stored colour overview: 1200 columns.
    virtual std::int32_t readWholeWave (AnalyzeRequestRecord* request, db::sWholeWaveInfo* columns) = 0;
};

} // namespace analyzer
