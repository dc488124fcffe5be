#pragma once

#include "Source/ComLib/DB/main/RelatedTracks/SearchAndScores/SearchAndScores.h"

#include <map>
#include <memory>

namespace db
{

class LBDBManager;

// Play history: 100, 60, 30, 15 or 5 points for a track played 1 to 5 plays
// before or after the base track on a day the base was played (the nearest
// play counts). Scores look 5 plays around; search looks `depth` plays.
// Reads the library's history table on the calling thread.
class RelatedTrackHistorySearch : public SearchAndScores
{
public:
    RelatedTrackHistorySearch (LBDBManager& library, std::int32_t depth) : library (library), depth (depth) {}

    // The tracks played around the base with their nearest distance, keyed
    // by audio type and unique id.
    class Algorithm : public CheckAlgorithm
    {
    public:
        bool prepare (LBDBManager& library, const RelatedID& base, std::int32_t depth);
        bool check (const RelatedTrackInfo& candidate) const override;
        std::int32_t score (const RelatedTrackInfo& candidate) const override;

    private:
        std::int32_t distanceOf (const RelatedTrackInfo& candidate) const;
        std::map<std::pair<std::uint16_t, std::uint64_t>, std::int32_t> distances;
    };

    virtual std::unique_ptr<Algorithm> createAlgorithm() const { return std::make_unique<Algorithm>(); }

    bool search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates, std::vector<std::int32_t>& indexes,
                 const std::uint16_t* keyCode) override;
    bool calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                          const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores) override;

    LBDBManager& library;
    std::int32_t depth = 3; // 1..5
};

} // namespace db
