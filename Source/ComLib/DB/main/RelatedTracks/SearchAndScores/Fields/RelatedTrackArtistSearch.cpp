/*
 * Narrows and scores candidates by artist, matching either the artist entry itself or the base
 * artist's name inside the candidate's title.
 */
#include "RelatedTrackArtistSearch.h"

#include "Source/ComLib/DB/main/CollationRule.h"

namespace db
{

bool RelatedTrackArtistSearch::search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                       std::vector<std::int32_t>& indexes, const std::uint16_t*)
{
    if (! searchPreconditions (__FILE__, candidates, indexes))
        return false;
    // Without a base artist there is nothing to compare: the positions stay as they are and the
    // call still succeeds.
    if (! isAttributeAbsent (base.artist))
        keepMatching (candidates, indexes, [&] (const RelatedTrackInfo& c)
        {
            return identityOrNameMatch (c.artist, base.artist)
                   || (matchTitle && base.artist.name.isNotEmpty() && CollationRule::contains (c.name, base.artist.name));
        });
    return true;
}

bool RelatedTrackArtistSearch::calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                                const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores)
{
    if (! scorePreconditions (__FILE__, candidates, indexes, scores))
        return false;
    if (! isAttributeAbsent (base.artist))
        addPoints (candidates, indexes, scores, [&] (const RelatedTrackInfo& c)
        {
            // The title counts here whatever matchTitle says; that setting affects search only.
            // Both matches together still give 60, not 120.
            const bool match = identityOrNameMatch (c.artist, base.artist) || CollationRule::contains (c.name, base.artist.name);
            return match ? 60 : 0;
        });
    return true;
}

} // namespace db
