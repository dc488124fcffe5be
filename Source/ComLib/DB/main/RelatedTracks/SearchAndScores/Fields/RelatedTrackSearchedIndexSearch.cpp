#include "RelatedTrackSearchedIndexSearch.h"

#include "Source/ComLib/DB/main/LibraryTables.h"
#include "Source/Common/Tools/CheckMessage.h"

namespace db
{
namespace
{
// Only the first 100 tracks of a suggestion list count.
bool isListed (const RelatedTrackInfo& c) noexcept
{
    return c.id.audioType == kAudioTypeSoundCloud && c.searchedIndex >= 0 && c.searchedIndex < 100;
}
} // namespace

bool RelatedTrackSearchedIndexSearch::search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                              std::vector<std::int32_t>& indexes, const std::uint16_t*)
{
    if (! searchSizesFit (candidates, indexes))
    {
        VQX_CHECK_FAILED ("search");
        return false;
    }
    if (base.id.audioType != kAudioTypeSoundCloud || ! enabled)
        return true;
    executeSearch (candidates, indexes, FunctionAlgorithm (&isListed, [] (const RelatedTrackInfo&) { return 0; }));
    return true;
}

bool RelatedTrackSearchedIndexSearch::calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                                       const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores)
{
    if (! scoreSizesFit (candidates, indexes, scores))
    {
        VQX_CHECK_FAILED ("calculateScores");
        return false;
    }
    if (base.id.audioType != kAudioTypeSoundCloud)
        return true;
    executeScoreCalculation (candidates, indexes, scores,
                             FunctionAlgorithm ([] (const RelatedTrackInfo&) { return false; },
                                                [] (const RelatedTrackInfo& c) { return isListed (c) ? 50 : 0; }));
    return true;
}

} // namespace db
