/*
 * Supplies the loops and checks that the criteria share. A criterion first runs its precondition
 * check, then hands a test or a points function to keepMatching or addPoints, which wrap it for
 * the two execute methods. `indexes` holds positions into `candidates`, and `scores` is addressed
 * by those same positions, not by the place within `indexes`.
 */
#include "SearchAndScores.h"

#include "Source/ComLib/DB/main/CollationRule.h"
#include "Source/Common/Tools/CheckMessage.h"

namespace db
{
void SearchAndScores::executeSearch (const RelatedTrackCandidates& candidates, std::vector<std::int32_t>& indexes,
                                     const CheckAlgorithm& algorithm)
{
    // Compacts in place: `kept` never passes the read position, so no unread entry is overwritten.
    // With 4, 7, 2 where 7 fails, 2 moves to the second slot and the resize drops the leftover
    // third.
    std::size_t kept = 0;
    for (const auto position : indexes)
    {
        // Validity is tested first because check() gets a dereferenced candidate. An invalid
        // position falls through to the line that keeps it.
        if (! isValidPosition (candidates, position))
            VQX_CHECK_FAILED ("executeSearch");
        else if (! algorithm.check (*candidates[(std::size_t) position]))
            continue;
        indexes[kept++] = position;
    }
    indexes.resize (kept);
}

void SearchAndScores::executeScoreCalculation (const RelatedTrackCandidates& candidates, const std::vector<std::int32_t>& indexes,
                                               std::vector<std::int32_t>& scores, const CheckAlgorithm& algorithm)
{
    for (const auto position : indexes)
    {
        if (! isValidPosition (candidates, position) || (std::size_t) position >= scores.size())
        {
            VQX_CHECK_FAILED ("executeScoreCalculation");
            continue;
        }
        // Points are added to what is already there, so a position listed twice is credited twice.
        scores[(std::size_t) position] += algorithm.score (*candidates[(std::size_t) position]);
    }
}

bool SearchAndScores::searchPreconditions (const char* sourceFile, const RelatedTrackCandidates& candidates,
                                           const std::vector<std::int32_t>& indexes, bool settingsValid)
{
    if (indexes.size() <= candidates.size() && settingsValid)
        return true;
    vqxfrm::CheckMessage::report (sourceFile, "search");
    return false;
}

bool SearchAndScores::scorePreconditions (const char* sourceFile, const RelatedTrackCandidates& candidates,
                                          const std::vector<std::int32_t>& indexes, const std::vector<std::int32_t>& scores,
                                          bool settingsValid)
{
    // Scores must match the candidates exactly, whereas `indexes` may be shorter because earlier
    // narrowing removes positions.
    if (indexes.size() <= candidates.size() && scores.size() == candidates.size() && settingsValid)
        return true;
    vqxfrm::CheckMessage::report (sourceFile, "calculateScores");
    return false;
}

bool SearchAndScores::isAttributeAbsent (const RelatedInfo& baseAttribute) noexcept
{
    switch (baseAttribute.id.audioType)
    {
        // The name is not looked at for this type: an attribute with a name but with id 0 still
        // counts as absent.
        case 1: return baseAttribute.id.kind == 0 || baseAttribute.id.uniqueID == 0;
        case 2: case 5: case 6: case 7: case 8: return baseAttribute.name.isEmpty();
        default: return false;
    }
}

bool SearchAndScores::identityOrNameMatch (const RelatedInfo& candidate, const RelatedInfo& base)
{
    // Equal ids settle the match without comparing names. Different ids do not rule one out, since
    // the names are still compared below.
    if (candidate.id.audioType == 1 && base.id.audioType == 1 && candidate.id.uniqueID == base.id.uniqueID)
        return true;
    return CollationRule::compare (candidate.name, base.name) == 0;
}

} // namespace db
