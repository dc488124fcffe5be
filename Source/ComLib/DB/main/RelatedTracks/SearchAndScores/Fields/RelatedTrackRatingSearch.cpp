#include "RelatedTrackRatingSearch.h"

#include "Source/ComLib/DB/main/RelatedTracks/RelatedTrackFilter.h"
#include "Source/Common/Tools/CheckMessage.h"

namespace db
{

bool RelatedTrackRatingSearch::search (const RelatedTrackInfo&, const RelatedTrackCandidates& candidates,
                                       std::vector<std::int32_t>& indexes, const std::uint16_t*)
{
    if (! searchSizesFit (candidates, indexes) || minRating < 0 || minRating > 5)
    {
        VQX_CHECK_FAILED ("search");
        return false;
    }
    RelatedTrackFilter filter (candidates);
    filter.addCriteria (RelatedTrackCriteria::single (RelatedTrackField::rating, minRating, FilterCondition::atLeast, 0, false));
    filter.apply (indexes);
    return true;
}

bool RelatedTrackRatingSearch::calculateScores (const RelatedTrackInfo&, const RelatedTrackCandidates& candidates,
                                                const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores)
{
    if (! scoreSizesFit (candidates, indexes, scores) || minRating < 0 || minRating > 5)
    {
        VQX_CHECK_FAILED ("calculateScores");
        return false;
    }
    const FunctionAlgorithm algorithm ([] (const RelatedTrackInfo&) { return false; },
                                       [] (const RelatedTrackInfo& c) { return 50 * (std::int32_t) c.rating; });
    executeScoreCalculation (candidates, indexes, scores, algorithm);
    return true;
}

} // namespace db
