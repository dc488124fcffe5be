#pragma once

#include "Source/ComLib/DB/main/RelatedTracks/SearchAndScores/SearchAndScores.h"

namespace db
{

// Artist: 60 points when the artists are one (music-library id or name
// under collation) or the candidate's title holds the base artist's name.
class RelatedTrackArtistSearch : public SearchAndScores
{
public:
    explicit RelatedTrackArtistSearch (bool matchTitle) : matchTitle (matchTitle) {}

    // search also keeps a candidate whose title holds the base artist's name.
    bool matchTitle = false;

    bool search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates, std::vector<std::int32_t>& indexes,
                 const std::uint16_t* keyCode) override;
    bool calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                          const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores) override;
};

} // namespace db
