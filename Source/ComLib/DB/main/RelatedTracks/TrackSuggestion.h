#pragma once

#include "RelatedTrackSearch.h"

#include <memory>
#include <utility>
#include <vector>

namespace db
{

class LBDBManager;

// The suggestion of tracks to play next: every candidate is scored by the
// nine criteria (artist ×3, tempo ×3, composer, genre ×10, play history,
// key, rating, year ×3, suggestion-list position); there is no narrowing,
// so only the scores decide the order.
//
// Threads: one run at a time on the caller's thread; the history criterion
// reads `library` on that thread.
class TrackSuggestion : public AbstractTrackSearch
{
public:
    explicit TrackSuggestion (LBDBManager& library);
    ~TrackSuggestion() override;

    struct WeightedCriterion
    {
        std::unique_ptr<SearchAndScores> criterion;
        std::int32_t weight = 1;
    };
    const std::vector<WeightedCriterion>& getCriteria() const noexcept { return criteria; }

protected:
    void executeSearch (const RelatedTrackInfo&, const RelatedTrackCandidates&, std::vector<std::int32_t>&, std::uint16_t) override {}
    void executeScoreCalculation (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                  const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores) override;

private:
    std::vector<WeightedCriterion> criteria;
};

} // namespace db
