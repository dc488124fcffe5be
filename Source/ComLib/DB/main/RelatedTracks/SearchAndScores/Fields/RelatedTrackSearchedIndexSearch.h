#pragma once

#include "Source/ComLib/DB/main/RelatedTracks/SearchAndScores/SearchAndScores.h"

namespace db
{

// Position in the streaming suggestion list: with a SoundCloud base, 50
// points for a SoundCloud candidate among the list's first 100.
class RelatedTrackSearchedIndexSearch : public SearchAndScores
{
public:
    explicit RelatedTrackSearchedIndexSearch (bool enabled) : enabled (enabled) {}

    bool enabled = false; // search filters only when set

    bool search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates, std::vector<std::int32_t>& indexes,
                 const std::uint16_t* keyCode) override;
    bool calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                          const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores) override;
};

} // namespace db
