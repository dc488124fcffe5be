#include "RelatedTrackComposerSearch.h"

#include "Source/Common/Tools/CheckMessage.h"

namespace db
{

bool RelatedTrackComposerSearch::search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                         std::vector<std::int32_t>& indexes, const std::uint16_t*)
{
    if (! searchSizesFit (candidates, indexes))
    {
        VQX_CHECK_FAILED ("search");
        return false;
    }
    if (isAttributeAbsent (base.composer))
        return true;
    const FunctionAlgorithm algorithm ([&] (const RelatedTrackInfo& c) { return identityOrNameMatch (c.composer, base.composer); },
                                       [] (const RelatedTrackInfo&) { return 0; });
    executeSearch (candidates, indexes, algorithm);
    return true;
}

bool RelatedTrackComposerSearch::calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                                  const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores)
{
    if (! scoreSizesFit (candidates, indexes, scores))
    {
        VQX_CHECK_FAILED ("calculateScores");
        return false;
    }
    if (isAttributeAbsent (base.composer))
        return true;
    const FunctionAlgorithm algorithm ([] (const RelatedTrackInfo&) { return false; },
                                       [&] (const RelatedTrackInfo& c) { return identityOrNameMatch (c.composer, base.composer) ? 30 : 0; });
    executeScoreCalculation (candidates, indexes, scores, algorithm);
    return true;
}

} // namespace db
