/*
 * Narrows the list through a RelatedTrackFilter and scores it through addPoints; both results
 * depend on the candidates alone, as the base track is not read.
 */
#include "RelatedTrackRatingSearch.h"

#include "Source/ComLib/DB/main/RelatedTracks/RelatedTrackFilter.h"

namespace db
{

bool RelatedTrackRatingSearch::search (const RelatedTrackInfo&, const RelatedTrackCandidates& candidates,
                                       std::vector<std::int32_t>& indexes, const std::uint16_t*)
{
    if (! searchPreconditions (__FILE__, candidates, indexes, minRating >= 0 && minRating <= 5))
        return false;
    RelatedTrackFilter filter (candidates);
    // The bound is inclusive: with minRating 3, a candidate rated 3 stays. The 0 fills the upper
    // value, which an at-least condition does not need.
    filter.addCriteria (RelatedTrackCriteria::single (RelatedTrackField::rating, minRating, FilterCondition::atLeast, 0, false));
    filter.apply (indexes);
    return true;
}

bool RelatedTrackRatingSearch::calculateScores (const RelatedTrackInfo&, const RelatedTrackCandidates& candidates,
                                                const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores)
{
    if (! scorePreconditions (__FILE__, candidates, indexes, scores, minRating >= 0 && minRating <= 5))
        return false;
    // minRating is only validated here and cuts nothing off: a candidate rated 4 earns 200 points
    // even when minRating is 5.
    addPoints (candidates, indexes, scores, [] (const RelatedTrackInfo& c) { return 50 * (std::int32_t) c.rating; });
    return true;
}

} // namespace db
