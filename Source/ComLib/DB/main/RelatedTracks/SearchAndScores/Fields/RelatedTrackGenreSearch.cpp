/*
 * Narrows candidates by the base genre's name and scores them by name or by shared genre
 * categories. Categories are bits in a 64-bit mask that GenreInfo::classify derives from a genre
 * name and a stored category value. Both steps first check whether the base genre offers anything
 * to compare, and otherwise succeed without effect.
 */
#include "RelatedTrackGenreSearch.h"

#include "Source/ComLib/DB/main/CollationRule.h"
#include "Source/ComLib/DB/main/GenreKeywordTable.h"
#include "Source/ComLib/DB/main/RelatedTracks/RelatedTrackFilter.h"

#include <bit>
#include <map>

namespace db
{
namespace
{
constexpr std::uint64_t kUnclassified = std::uint64_t (1) << GenreKeywordTable::kUnclassifiedBit;
// One bit for each genre, from bit 0 up: a count of 3 would give binary 111.
constexpr std::uint64_t kAllCategories = (std::uint64_t (1) << GenreKeywordTable::kGenreCount) - 1;

// The unclassified bit alone does not count as a category.
bool hasCategory (const GenreInfo& genre) noexcept { return (genre.categories & kAllCategories & ~kUnclassified) != 0; }

// A base genre from a known source that falls in no category gives nothing
// to compare.
bool isBaseGenreAbsent (const RelatedTrackInfo& base, const GenreInfo& classified)
{
    switch (base.genre.id.audioType)
    {
        case 1: case 2: case 5: case 6: case 7: case 8: return ! hasCategory (classified);
        // Genres from other sources are not treated as absent, so search still filters by their
        // name, while scoring gives 0 if they have no category.
        default: return false;
    }
}
} // namespace

bool RelatedTrackGenreSearch::search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                      std::vector<std::int32_t>& indexes, const std::uint16_t*)
{
    if (! searchPreconditions (__FILE__, candidates, indexes))
        return false;
    if (isBaseGenreAbsent (base, GenreInfo::classify (base.genre.name, base.genreCategory)))
        return true;
    RelatedTrackCriteria criteria;
    criteria.field = RelatedTrackField::genre;
    FilterCondition condition;
    // Only the name goes into the filter; the classification above serves just for the absence
    // test.
    condition.text = base.genre.name;
    criteria.addCondition (condition);
    RelatedTrackFilter filter (candidates);
    filter.addCriteria (std::move (criteria));
    filter.apply (indexes);
    return true;
}

bool RelatedTrackGenreSearch::calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                               const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores)
{
    if (! scorePreconditions (__FILE__, candidates, indexes, scores))
        return false;
    const auto baseGenre = GenreInfo::classify (base.genre.name, base.genreCategory);
    if (isBaseGenreAbsent (base, baseGenre))
        return true;
    // Candidates share few genre texts: each is classified once per run.
    std::map<std::pair<juce::String, std::uint64_t>, GenreInfo> classified;
    addPoints (candidates, indexes, scores, [&] (const RelatedTrackInfo& c)
    {
        if (! hasCategory (baseGenre))
            return 0;
        // The result of classify depends on both values, so both must be in the key.
        const auto key = std::make_pair (c.genre.name, c.genreCategory);
        auto found = classified.find (key);
        if (found == classified.end())
            found = classified.emplace (key, GenreInfo::classify (c.genre.name, c.genreCategory)).first;
        const auto& genre = found->second;
        if (! hasCategory (genre))
            return 0;
        // An equal name gives a flat 30, which replaces the category points rather than adding to
        // them.
        if (baseGenre.name.isNotEmpty() && genre.name.isNotEmpty()
            && CollationRule::compare (baseGenre.name, genre.name) == 0)
            return 30;
        // Each bit set in both masks is one shared category: two shared bits give 20.
        return 10 * std::popcount (baseGenre.categories & genre.categories & kAllCategories);
    });
    return true;
}

} // namespace db
