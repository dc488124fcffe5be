/*
 * Turns a base track and a candidate list into ranked copies. searchRelatedTracks works on
 * positions into the candidates, not on the tracks themselves: the derived class narrows the
 * positions and fills the scores, then repeated identities go, the rest are sorted and the first
 * ones are copied out. Scores are looked up by candidate position, not by place in the position
 * list, so dropping or reordering positions never mixes them up. Sorting must come before copying,
 * since the copy step simply cuts the list at its limit.
 */
#include "RelatedTrackSearch.h"

#include "Source/ComLib/DB/main/CollationRule.h"
#include "Source/ComLib/DB/main/LibraryTables.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <limits>
#include <set>

namespace db
{
namespace
{
// Beatport first, then SoundCloud, then the rest.
int sourceRank (std::uint16_t audioType) noexcept
{
    return audioType == kAudioTypeBeatport ? 0 : (audioType == kAudioTypeSoundCloud ? 1 : 2);
}

// Streaming tracks by their suggestion-list position, unlisted ones last;
// other sources all alike.
std::int64_t listRank (const RelatedTrackInfo& track) noexcept
{
    // compareElements gets here only with equal source ranks, so the shared 0 is a tie that passes
    // the decision on to the date.
    if (sourceRank (track.id.audioType) == 2)
        return 0;
    // The largest value puts an unlisted track behind the listed ones; two unlisted tracks tie and
    // go on to the date.
    return track.searchedIndex >= 0 ? track.searchedIndex : std::numeric_limits<std::int64_t>::max();
}

// -1 when a goes first, 1 when b does, 0 when alike: a named entry before a
// blank one, names in collation order.
int compareNames (const juce::String& a, const juce::String& b)
{
    // Trimming serves the blank test only: a name of spaces counts as blank, but two real names
    // are compared untrimmed.
    const bool aBlank = a.trim().isEmpty(), bBlank = b.trim().isEmpty();
    if (aBlank || bBlank)
        return aBlank == bBlank ? 0 : (aBlank ? 1 : -1);
    return CollationRule::compare (a, b);
}
} // namespace

AbstractTrackSearch::ScoreEntry AbstractTrackSearch::makeEntry (const RelatedTrackCandidates& candidates, std::int32_t position,
                                                                std::int32_t score)
{
    ScoreEntry entry;
    entry.position = position;
    entry.score = score;
    // An invalid position leaves the candidate null, which compareElements sorts last. The date is
    // converted once here, not at each comparison of the sort.
    if (SearchAndScores::isValidPosition (candidates, position))
    {
        entry.candidate = candidates[(std::size_t) position];
        entry.date = relatedDateMilliseconds (entry.candidate->date);
    }
    return entry;
}

bool AbstractTrackSearch::compareElements (const ScoreEntry& a, const ScoreEntry& b)
{
    // Entries without a candidate are never made by a run; should one come,
    // it goes after every real one.
    if (a.candidate == nullptr || b.candidate == nullptr)
    {
        VQX_CHECK_FAILED ("compareElements");
        if ((a.candidate == nullptr) != (b.candidate == nullptr))
            return b.candidate == nullptr;
        return a.position < b.position;
    }
    if (a.score != b.score)
        return a.score > b.score;
    const auto& x = *a.candidate;
    const auto& y = *b.candidate;
    if (const auto rx = sourceRank (x.id.audioType), ry = sourceRank (y.id.audioType); rx != ry)
        return rx < ry;
    if (const auto lx = listRank (x), ly = listRank (y); lx != ly)
        return lx < ly;
    const bool aDated = a.date > 0, bDated = b.date > 0;
    if (aDated != bDated)
        return aDated;
    if (a.date != b.date)
        return a.date > b.date;
    if (const auto artist = compareNames (x.artist.name, y.artist.name); artist != 0)
        return artist < 0;
    if (const auto album = compareNames (x.album.name, y.album.name); album != 0)
        return album < 0;
    if (x.trackNumber != y.trackNumber)
        return x.trackNumber < y.trackNumber;
    // std::sort does not keep the order of equal elements, so this last tie-break is what makes
    // the result repeatable.
    return a.position < b.position;
}

bool AbstractTrackSearch::searchRelatedTracks (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                               std::vector<std::unique_ptr<RelatedTrackInfo>>& results, const std::uint16_t* keyCode)
{
    // createResultTracks appends and numbers from 1, so leftovers in the list would end up beside
    // new entries with the same ranks.
    if (! results.empty() || candidates.empty())
        return false;
    std::vector<std::int32_t> indexes (candidates.size());
    for (std::size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = (std::int32_t) i;
    std::vector<std::int32_t> scores (candidates.size(), 0);

    executeSearch (base, candidates, indexes, keyCode != nullptr ? *keyCode : kRelatedNoKeyCode);
    executeScoreCalculation (base, candidates, indexes, scores);

    // From the last position to the first, so the last of several
    // candidates with one identity stays.
    std::set<std::pair<std::uint16_t, std::uint64_t>> seen;
    // Going backwards, an erase moves only places already visited. With positions 0, 1, 2 where 0
    // and 2 share an identity, 2 is recorded first and 0 is erased, whatever their scores. An
    // invalid position is passed over here and dropped by sortIndexesByScore.
    for (auto i = (std::ptrdiff_t) indexes.size() - 1; i >= 0; --i)
    {
        const auto position = indexes[(std::size_t) i];
        if (! SearchAndScores::isValidPosition (candidates, position))
            continue;
        const auto& id = candidates[(std::size_t) position]->id;
        if (id.sameTrack (base.id) || ! seen.emplace (id.audioType, id.uniqueID).second)
            indexes.erase (indexes.begin() + i);
    }

    sortIndexesByScore (candidates, indexes, scores);
    createResultTracks (candidates, indexes, results);
    return true;
}

void AbstractTrackSearch::sortIndexesByScore (const RelatedTrackCandidates& candidates, std::vector<std::int32_t>& indexes,
                                              const std::vector<std::int32_t>& scores)
{
    std::vector<ScoreEntry> entries;
    entries.reserve (indexes.size());
    for (const auto position : indexes)
    {
        if (! SearchAndScores::isValidPosition (candidates, position) || (std::size_t) position >= scores.size())
        {
            VQX_CHECK_FAILED ("sortIndexesByScore");
            continue;
        }
        entries.push_back (makeEntry (candidates, position, scores[(std::size_t) position]));
    }
    std::sort (entries.begin(), entries.end(), &compareElements);
    indexes.clear();
    for (const auto& entry : entries)
        indexes.push_back (entry.position);
}

void AbstractTrackSearch::createResultTracks (const RelatedTrackCandidates& candidates, const std::vector<std::int32_t>& indexes,
                                              std::vector<std::unique_ptr<RelatedTrackInfo>>& results)
{
    for (std::size_t p = 0; p < std::min (indexes.size(), kMaxResults); ++p)
    {
        if (! SearchAndScores::isValidPosition (candidates, indexes[p]))
        {
            VQX_CHECK_FAILED ("createResultTracks");
            continue;
        }
        auto copy = std::make_unique<RelatedTrackInfo> (*candidates[(std::size_t) indexes[p]]);
        // The rank goes into the copy owned by the results, so the shared candidate stays
        // unchanged. The first copy gets rank 1.
        copy->rank = (std::int32_t) p + 1;
        results.push_back (std::move (copy));
    }
}

} // namespace db
