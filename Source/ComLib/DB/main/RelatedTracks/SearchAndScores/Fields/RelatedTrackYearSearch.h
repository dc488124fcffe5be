#pragma once

#include "Source/ComLib/DB/main/RelatedTracks/SearchAndScores/SearchAndScores.h"

namespace db
{

// Year: 60 points less one per year apart (0 from 60 years on); search keeps
// years around the base year or in a fixed range.
class RelatedTrackYearSearch : public SearchAndScores
{
public:
    RelatedTrackYearSearch (bool relative, std::int32_t rangeYears, std::int32_t fromYear, std::int32_t toYear)
        : relative (relative), rangeYears (rangeYears), fromYear (fromYear), toYear (toYear) {}

    bool relative = true;
    std::int32_t rangeYears = 0;            // 0..9999: half width of the relative range
    std::int32_t fromYear = 0, toYear = 0;  // 0..9999, from <= to: the fixed range

    bool search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates, std::vector<std::int32_t>& indexes,
                 const std::uint16_t* keyCode) override;
    bool calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                          const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores) override;
};

} // namespace db
