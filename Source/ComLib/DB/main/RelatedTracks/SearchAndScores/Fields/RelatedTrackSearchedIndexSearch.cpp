/*
 * Both operations lean on isListed, so filtering and scoring agree on which candidates count. For
 * a base track from another source they return true and change nothing.
 */
#include "RelatedTrackSearchedIndexSearch.h"

#include "Source/ComLib/DB/main/LibraryTables.h"

namespace db
{
namespace
{
// Only the first 100 tracks of a suggestion list count.
bool isListed (const RelatedTrackInfo& c) noexcept
{
    // Index 0 is the first place and 99 the last that counts; a negative index means the candidate
    // has no place in the list.
    return c.id.audioType == kAudioTypeSoundCloud && c.searchedIndex >= 0 && c.searchedIndex < 100;
}
} // namespace

bool RelatedTrackSearchedIndexSearch::search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                              std::vector<std::int32_t>& indexes, const std::uint16_t*)
{
    if (! searchPreconditions (__FILE__, candidates, indexes))
        return false;
    if (base.id.audioType == kAudioTypeSoundCloud && enabled)
        keepMatching (candidates, indexes, &isListed);
    return true;
}

bool RelatedTrackSearchedIndexSearch::calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                                       const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores)
{
    if (! scorePreconditions (__FILE__, candidates, indexes, scores))
        return false;
    // `enabled` is not consulted here, so a criterion that is switched off for searching still
    // gives its points. Unlisted candidates get 0 and lose nothing.
    if (base.id.audioType == kAudioTypeSoundCloud)
        addPoints (candidates, indexes, scores, [] (const RelatedTrackInfo& c) { return isListed (c) ? 50 : 0; });
    return true;
}

} // namespace db
