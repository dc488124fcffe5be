/*
 * Narrows and scores candidates by how near to the base track they were played. Algorithm::prepare
 * must run first: it reads the history once and builds the distance map that check and score then
 * look up for each candidate. search and calculateScores each create and prepare their own
 * Algorithm, so no distances carry over between them.
 */
#include "RelatedTrackHistorySearch.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <cstdlib>

namespace db
{
namespace
{
constexpr std::int32_t kScoreDepth = 5;
// Indexed by distance; the unused 0 at the front lets distance 1 read 100 directly.
constexpr std::int32_t kPointsByDistance[] = { 0, 100, 60, 30, 15, 5 };
} // namespace

bool RelatedTrackHistorySearch::Algorithm::prepare (LBDBManager& library, const RelatedID& base, std::int32_t depth)
{
    std::vector<RelatedID> tracks;
    std::vector<std::int32_t> found;
    // A failed read returns before the map is cleared, so earlier distances would remain.
    if (! getHistoryRelatedTracks (library, base, depth, tracks, found))
        return false;
    distances.clear();
    for (std::size_t i = 0; i < tracks.size(); ++i)
    {
        const auto key = std::make_pair (tracks[i].audioType, tracks[i].uniqueID);
        // The sign is dropped, so plays before and after the base count alike. A track found at -2
        // and 4 keeps 2 and scores 60.
        const auto distance = std::abs (found[i]);
        const auto [at, inserted] = distances.emplace (key, distance);
        if (! inserted && distance < at->second)
            at->second = distance;
    }
    return true;
}

std::int32_t RelatedTrackHistorySearch::Algorithm::distanceOf (const RelatedTrackInfo& candidate) const
{
    const auto found = distances.find (std::make_pair (candidate.id.audioType, candidate.id.uniqueID));
    // 0 stands for a track not found near the base; check and score both rely on that.
    return found == distances.end() ? 0 : found->second;
}

bool RelatedTrackHistorySearch::Algorithm::check (const RelatedTrackInfo& candidate) const { return distanceOf (candidate) > 0; }

std::int32_t RelatedTrackHistorySearch::Algorithm::score (const RelatedTrackInfo& candidate) const
{
    const auto distance = distanceOf (candidate);
    return distance >= 1 && distance <= kScoreDepth ? kPointsByDistance[distance] : 0;
}

bool RelatedTrackHistorySearch::search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                        std::vector<std::int32_t>& indexes, const std::uint16_t*)
{
    if (! searchPreconditions (__FILE__, candidates, indexes, depth >= 1 && depth <= 5))
        return false;
    const auto algorithm = createAlgorithm();
    if (! algorithm->prepare (library, base.id, depth))
    {
        VQX_CHECK_FAILED ("prepare");
        return false;
    }
    executeSearch (candidates, indexes, *algorithm);
    return true;
}

bool RelatedTrackHistorySearch::calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                                 const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores)
{
    if (! scorePreconditions (__FILE__, candidates, indexes, scores, depth >= 1 && depth <= 5))
        return false;
    const auto algorithm = createAlgorithm();
    // Reads the full score depth, not the depth setting: with depth 2, a candidate 4 plays away
    // still gets 15 points.
    if (! algorithm->prepare (library, base.id, kScoreDepth))
    {
        VQX_CHECK_FAILED ("prepare");
        return false;
    }
    executeScoreCalculation (candidates, indexes, scores, *algorithm);
    return true;
}

} // namespace db
