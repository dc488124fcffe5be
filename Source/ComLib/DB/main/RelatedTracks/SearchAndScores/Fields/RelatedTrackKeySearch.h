#pragma once

#include "Source/ComLib/DB/main/RelatedTracks/SearchAndScores/SearchAndScores.h"

namespace db
{

// Key: 180 points for the same key, 130 for the relative key, 80 for a
// neighbour on the wheel (12 next to 1), 50 for another key of the same
// letter; search accepts the same key (level 0), also the relative one
// (level 1), also the neighbours (level 2).
class RelatedTrackKeySearch : public SearchAndScores
{
public:
    RelatedTrackKeySearch (bool useGivenKey, std::int32_t level) : useGivenKey (useGivenKey), level (level) {}

    static std::int32_t points (std::uint16_t baseCode, std::uint16_t candidateCode) noexcept;

    bool useGivenKey = true; // search takes the base key code from its argument
    std::int32_t level = 2;  // 0..2

    bool search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates, std::vector<std::int32_t>& indexes,
                 const std::uint16_t* keyCode) override;
    bool calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                          const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores) override;
};

} // namespace db
