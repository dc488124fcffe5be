/*
 * Ranks candidates by a weighted sum over a fixed set of criteria built once in the constructor.
 * Each run lets every criterion fill a scratch list with its raw points, then multiplies these by
 * the weight and adds them to the caller's scores. The criteria's own search methods are not used
 * here, so their filter settings matter only where scoring reads or validates them.
 */
#include "TrackSuggestion.h"

#include "SearchAndScores/Fields/RelatedTrackArtistSearch.h"
#include "SearchAndScores/Fields/RelatedTrackBPMSearch.h"
#include "SearchAndScores/Fields/RelatedTrackComposerSearch.h"
#include "SearchAndScores/Fields/RelatedTrackGenreSearch.h"
#include "SearchAndScores/Fields/RelatedTrackHistorySearch.h"
#include "SearchAndScores/Fields/RelatedTrackKeySearch.h"
#include "SearchAndScores/Fields/RelatedTrackRatingSearch.h"
#include "SearchAndScores/Fields/RelatedTrackSearchedIndexSearch.h"
#include "SearchAndScores/Fields/RelatedTrackYearSearch.h"
#include "Source/ComLib/DB/main/LibraryCalendar.h"
#include "Source/Common/Tools/CheckMessage.h"

namespace db
{

TrackSuggestion::TrackSuggestion (LBDBManager& library)
{
    const auto year = (std::int32_t) LibraryCalendar::year();
    const auto add = [this] (std::unique_ptr<SearchAndScores> criterion, std::int32_t weight)
    { criteria.push_back ({ std::move (criterion), weight }); };
    add (std::make_unique<RelatedTrackArtistSearch> (true), 3);
    add (std::make_unique<RelatedTrackBPMSearch> (true, 5, true, true, 10000, 12000), 3);
    add (std::make_unique<RelatedTrackComposerSearch>(), 1);
    add (std::make_unique<RelatedTrackGenreSearch>(), 10);
    add (std::make_unique<RelatedTrackHistorySearch> (library, 3), 1);
    add (std::make_unique<RelatedTrackKeySearch> (true, 2), 1);
    add (std::make_unique<RelatedTrackRatingSearch> (0), 1);
    // Scoring ignores the range, but the years must still pass the criterion's validity check, or
    // its points would be refused.
    add (std::make_unique<RelatedTrackYearSearch> (true, 0, year - 1, year), 3);
    // False turns off only this criterion's filtering; its points are given all the same.
    add (std::make_unique<RelatedTrackSearchedIndexSearch> (false), 1);
}

TrackSuggestion::~TrackSuggestion()
{
    // Destroys the criteria from last to first, an order that the vector's own destructor does not
    // promise.
    while (! criteria.empty())
        criteria.pop_back();
}

void TrackSuggestion::executeScoreCalculation (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                               const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores)
{
    if (criteria.empty())
    {
        VQX_CHECK_FAILED ("executeScoreCalculation");
        std::fill (scores.begin(), scores.end(), 0);
        return;
    }
    // Sized by the candidates because the criteria demand one entry per candidate; `scores` must
    // have that same length, as one position addresses both.
    std::vector<std::int32_t> points (candidates.size());
    for (const auto& [criterion, weight] : criteria)
    {
        // Without this, each criterion would add to the points of those before it, and they would
        // be weighted again.
        std::fill (points.begin(), points.end(), 0);
        if (! criterion->calculateScores (base, candidates, indexes, points))
            VQX_CHECK_FAILED ("executeScoreCalculation");
        // Adds to whatever the caller passed in. A rating of 4 (200, weight 1) and a year 5 apart
        // (55, weight 3) contribute 200 + 165 = 365. Positions should be unique, since a repeated
        // one is added again here.
        for (const auto position : indexes)
            if (position >= 0 && (std::size_t) position < scores.size())
                scores[(std::size_t) position] += weight * points[(std::size_t) position];
    }
}

} // namespace db
