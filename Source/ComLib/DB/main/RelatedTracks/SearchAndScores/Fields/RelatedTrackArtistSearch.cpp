#include "RelatedTrackArtistSearch.h"

#include "Source/ComLib/DB/main/CollationRule.h"
#include "Source/Common/Tools/CheckMessage.h"

namespace db
{

bool RelatedTrackArtistSearch::search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                       std::vector<std::int32_t>& indexes, const std::uint16_t*)
{
    if (! searchSizesFit (candidates, indexes))
    {
        VQX_CHECK_FAILED ("search");
        return false;
    }
    if (isAttributeAbsent (base.artist))
        return true;
    const FunctionAlgorithm algorithm (
        [&] (const RelatedTrackInfo& c)
        {
            return identityOrNameMatch (c.artist, base.artist)
                   || (matchTitle && base.artist.name.isNotEmpty() && CollationRule::contains (c.name, base.artist.name));
        },
        [] (const RelatedTrackInfo&) { return 0; });
    executeSearch (candidates, indexes, algorithm);
    return true;
}

bool RelatedTrackArtistSearch::calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                                const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores)
{
    if (! scoreSizesFit (candidates, indexes, scores))
    {
        VQX_CHECK_FAILED ("calculateScores");
        return false;
    }
    if (isAttributeAbsent (base.artist))
        return true;
    const FunctionAlgorithm algorithm (
        [] (const RelatedTrackInfo&) { return false; },
        [&] (const RelatedTrackInfo& c)
        {
            const bool match = identityOrNameMatch (c.artist, base.artist) || CollationRule::contains (c.name, base.artist.name);
            return match ? 60 : 0;
        });
    executeScoreCalculation (candidates, indexes, scores, algorithm);
    return true;
}

} // namespace db
