#pragma once

#include "CBeatAnalyzeCallback.h"

#include <vector>

namespace analyzer
{

// A callback that keeps the last reported beat grid and counts the grid
// reports; every other report is accepted and dropped. For running the
// beat-grid step without analysis files (tools, tests, benchmarks).
class BeatGridCollector : public CBeatAnalyzeCallback
{
public:
    std::vector<db::sBeatInfo> beats;
    int gridReports = 0;
    int reservedReports = 0;

    std::int32_t onAnalyzeProgress (AnalyzeRequestRecord*, std::int32_t) override { return 0; }
    std::int32_t onAnalyzeResult (std::unique_ptr<AnalyzeRequestRecord>, std::int32_t, const AnalyzeResult&,
                                  const char*) override
    {
        return 0;
    }
    std::int32_t writeBeatGrid (AnalyzeRequestRecord*, const db::sBeatInfo* entries, std::int32_t count) override
    {
        ++gridReports;
        beats.assign (entries, entries + (entries != nullptr && count > 0 ? count : 0));
        return 0;
    }
    std::int32_t reserved (AnalyzeRequestRecord*, std::int32_t) override
    {
        ++reservedReports;
        return 0;
    }
    std::int32_t writeWholeWave (AnalyzeRequestRecord*, const db::sWholeWaveInfo*, std::int32_t) override { return 0; }
    std::int32_t writeSongStruct (AnalyzeRequestRecord*, std::int32_t, const SongStructureResult*) override
    {
        return 0;
    }
    std::int32_t getBeatGrid (AnalyzeRequestRecord*, std::unique_ptr<std::uint32_t[]>&, std::int32_t& count) override
    {
        count = 0;
        return -4;
    }
    std::int32_t readWholeWave (AnalyzeRequestRecord*, db::sWholeWaveInfo*) override { return -1; }
};

} // namespace analyzer
