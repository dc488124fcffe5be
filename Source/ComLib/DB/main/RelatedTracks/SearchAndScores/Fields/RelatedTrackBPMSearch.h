#pragma once

#include "Source/ComLib/DB/main/RelatedTracks/SearchAndScores/SearchAndScores.h"

namespace db
{

// Tempo: 200 points for the base tempo, 10 less per percent apart up to 5 %,
// 10.5 less per percent beyond (0 from about 19 %); search keeps tempos
// around the base tempo (also half and double) or in or out of a fixed
// range. Tempos are hundredths of a BPM.
class RelatedTrackBPMSearch : public SearchAndScores
{
public:
    RelatedTrackBPMSearch (bool relative, std::int32_t rangePercent, bool halfAndDouble, bool insideRange,
                           std::int32_t low, std::int32_t high)
        : relative (relative), rangePercent (rangePercent), halfAndDouble (halfAndDouble), insideRange (insideRange),
          low (low), high (high) {}

    static std::int32_t points (std::uint32_t baseBpm, std::uint32_t candidateBpm) noexcept;
    bool settingsInRange() const noexcept;

    bool relative = true;
    std::int32_t rangePercent = 5;  // 0..30
    bool halfAndDouble = true;
    bool insideRange = true;
    std::int32_t low = 0, high = 0; // 0..99999, low <= high

    bool search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates, std::vector<std::int32_t>& indexes,
                 const std::uint16_t* keyCode) override;
    bool calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                          const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores) override;
};

} // namespace db
