#pragma once

#include "Source/ComLib/DB/main/RelatedTracks/SearchAndScores/SearchAndScores.h"

namespace db
{

// Genre: 30 points for the same genre name in a genre category, else 10
// per category the two share; nothing for a base (or candidate) genre in no
// category.
class RelatedTrackGenreSearch : public SearchAndScores
{
public:
    bool search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates, std::vector<std::int32_t>& indexes,
                 const std::uint16_t* keyCode) override;
    bool calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                          const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores) override;
};

} // namespace db
