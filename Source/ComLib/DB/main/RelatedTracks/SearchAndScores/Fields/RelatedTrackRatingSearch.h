#pragma once

#include "Source/ComLib/DB/main/RelatedTracks/SearchAndScores/SearchAndScores.h"

namespace db
{

// Rating: 50 points per star of the candidate; search keeps ratings of at
// least minRating.
class RelatedTrackRatingSearch : public SearchAndScores
{
public:
    explicit RelatedTrackRatingSearch (std::int32_t minRating) : minRating (minRating) {}

    std::int32_t minRating = 0; // 0..5

    bool search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates, std::vector<std::int32_t>& indexes,
                 const std::uint16_t* keyCode) override;
    bool calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                          const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores) override;
};

} // namespace db
