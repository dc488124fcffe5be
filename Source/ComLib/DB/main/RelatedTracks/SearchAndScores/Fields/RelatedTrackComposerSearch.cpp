/*
 * Narrows and scores candidates by composer, with one and the same match for both steps.
 */
#include "RelatedTrackComposerSearch.h"

namespace db
{

bool RelatedTrackComposerSearch::search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                         std::vector<std::int32_t>& indexes, const std::uint16_t*)
{
    if (! searchPreconditions (__FILE__, candidates, indexes))
        return false;
    // An absent base composer narrows nothing and still returns true; false is left for failed
    // preconditions.
    if (! isAttributeAbsent (base.composer))
        keepMatching (candidates, indexes, [&] (const RelatedTrackInfo& c) { return identityOrNameMatch (c.composer, base.composer); });
    return true;
}

bool RelatedTrackComposerSearch::calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                                  const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores)
{
    if (! scorePreconditions (__FILE__, candidates, indexes, scores))
        return false;
    // The match is the one search uses, so a candidate kept there for its composer also gets the
    // 30 points here.
    if (! isAttributeAbsent (base.composer))
        addPoints (candidates, indexes, scores,
                   [&] (const RelatedTrackInfo& c) { return identityOrNameMatch (c.composer, base.composer) ? 30 : 0; });
    return true;
}

} // namespace db
