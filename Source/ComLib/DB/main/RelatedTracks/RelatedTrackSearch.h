#pragma once

#include "RelatedTrackInfo.h"
#include "SearchAndScores/SearchAndScores.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace db
{

// A related-track search: narrows and scores the candidates against a base
// track, drops the base track and repeated identities, orders the rest best
// first and hands out copies of the first 100, numbered by rank.
//
// Threads: one run at a time on the caller's thread; the candidates must
// not change during a run.
class AbstractTrackSearch
{
public:
    static constexpr std::size_t kMaxResults = 100;

    virtual ~AbstractTrackSearch() = default;

    // False, doing nothing, when `results` is not empty or there is no
    // candidate. Every candidate with the base's identity, and all but the
    // last of several with one identity, are dropped. `keyCode`: the base
    // key code for the narrowing step.
    bool searchRelatedTracks (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                              std::vector<std::unique_ptr<RelatedTrackInfo>>& results, const std::uint16_t* keyCode);

    // One listed candidate while sorting.
    struct ScoreEntry
    {
        std::int32_t position = -1;
        std::int32_t score = 0;
        std::int64_t date = 0; // local midnight in ms since 1970; 0 undated
        const RelatedTrackInfo* candidate = nullptr;
    };

    // The suggestion order, a strict weak order (indeed total, as positions
    // differ): the higher score; at equal scores a Beatport track before a
    // SoundCloud track before the rest; between two Beatport or two
    // SoundCloud tracks a listed one (searched index 0 or more) before an
    // unlisted one and the smaller index first; a dated entry before an
    // undated one and the later date first; a named artist before a blank
    // one and names in collation order, then albums the same way; the
    // smaller track number; the smaller position.
    static bool compareElements (const ScoreEntry& a, const ScoreEntry& b);

    static ScoreEntry makeEntry (const RelatedTrackCandidates& candidates, std::int32_t position, std::int32_t score);

protected:
    // Narrows the positions before scoring.
    virtual void executeSearch (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                std::vector<std::int32_t>& indexes, std::uint16_t keyCode) = 0;
    // Fills one total per candidate.
    virtual void executeScoreCalculation (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                          const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores) = 0;

private:
    void sortIndexesByScore (const RelatedTrackCandidates& candidates, std::vector<std::int32_t>& indexes,
                             const std::vector<std::int32_t>& scores);
    void createResultTracks (const RelatedTrackCandidates& candidates, const std::vector<std::int32_t>& indexes,
                             std::vector<std::unique_ptr<RelatedTrackInfo>>& results);
};

} // namespace db
