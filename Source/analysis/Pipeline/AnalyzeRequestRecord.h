#pragma once

#include <cstdint>
#include <string>

namespace analyzer
{

// What an analysis worker passes with every report: the track's identity,
// its location and the path of its .DAT analysis file (filled in by the
// first report that creates the analysis files).
struct AnalyzeRequestRecord
{
    std::int32_t audioType = 0;
    std::int64_t uniqueId = 0;
    std::int32_t kind = 0;
    std::string location;
    std::string datPath;
};

} // namespace analyzer
