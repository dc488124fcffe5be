/*
 * Narrows candidates by tempo through a RelatedTrackFilter and scores them by their percentage
 * distance from the base tempo. The settings shape the narrowing only; the score depends on
 * nothing but the two tempos.
 */
#include "RelatedTrackBPMSearch.h"

#include "Source/ComLib/DB/main/RelatedTracks/RelatedTrackFilter.h"

#include <algorithm>
#include <cmath>

namespace db
{
namespace
{
// Rounded to the nearest whole number, ties to even.
std::int32_t roundedBound (double value) { return (std::int32_t) std::nearbyint (std::max (0.0, value)); }

// A centre of 12800 and 5 percent give 12160 to 13440.
FilterCondition betweenAround (double centre, std::int32_t percent)
{
    FilterCondition condition;
    condition.op = FilterCondition::between;
    condition.low = roundedBound ((1.0 - 0.01 * percent) * centre);
    condition.high = roundedBound ((1.0 + 0.01 * percent) * centre);
    return condition;
}
} // namespace

std::int32_t RelatedTrackBPMSearch::points (std::uint32_t baseBpm, std::uint32_t candidateBpm) noexcept
{
    // Keeps the division below from a zero base.
    if (baseBpm == 0)
        return 0;
    const double x = std::abs ((double) candidateBpm * 100.0 / (double) baseBpm - 100.0);
    // The cast drops the fraction. For a base of 12000, 12600 is 5 percent off and gets 150, while
    // 13200 is 10 percent off and gets 95. Far tempos go negative and are raised to 0 below.
    const auto value = (std::int32_t) (x <= 5.0 ? 200.0 - 10.0 * x : 200.0 - 10.5 * x);
    return std::max (0, value);
}

bool RelatedTrackBPMSearch::settingsInRange() const noexcept
{
    return rangePercent >= 0 && rangePercent <= 30 && low >= 0 && high <= 99999 && low <= high;
}

bool RelatedTrackBPMSearch::search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                    std::vector<std::int32_t>& indexes, const std::uint16_t*)
{
    if (! searchPreconditions (__FILE__, candidates, indexes, settingsInRange()))
        return false;
    // An unknown base tempo gives no centre to search around, so every position stays. A fixed
    // range needs no base tempo and goes on.
    if (relative && base.bpm == 0)
        return true;
    RelatedTrackCriteria criteria;
    criteria.field = RelatedTrackField::bpm;
    criteria.numeric = true;
    if (relative)
    {
        criteria.addCondition (betweenAround (base.bpm, rangePercent));
        if (halfAndDouble)
        {
            // The percentage applies to each centre: for 12800 and 5 percent, half gives 6080 to
            // 6720 and double gives 24320 to 26880.
            criteria.addCondition (betweenAround (std::nearbyint (0.5 * base.bpm), rangePercent));
            criteria.addCondition (betweenAround (2.0 * base.bpm, rangePercent));
        }
    }
    else if (insideRange)
    {
        criteria = RelatedTrackCriteria::single (RelatedTrackField::bpm, low, FilterCondition::between, high, false);
    }
    else
    {
        // Outside the range means below low or above high. As low is at most high, no tempo meets
        // both, so this relies on the conditions of one criteria being alternatives.
        criteria = RelatedTrackCriteria::single (RelatedTrackField::bpm, low, FilterCondition::less, 0, false);
        criteria.addCondition (RelatedTrackCriteria::single (RelatedTrackField::bpm, high, FilterCondition::greater, 0, false).conditions[0]);
    }
    RelatedTrackFilter filter (candidates);
    filter.addCriteria (std::move (criteria));
    filter.apply (indexes);
    return true;
}

bool RelatedTrackBPMSearch::calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                             const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores)
{
    if (! scorePreconditions (__FILE__, candidates, indexes, scores, settingsInRange()))
        return false;
    // Half and double tempos that search lets through earn nothing here: 6400 against 12800 is 50
    // percent off, which gives 0.
    if (base.bpm != 0)
        addPoints (candidates, indexes, scores, [&] (const RelatedTrackInfo& c) { return points (base.bpm, c.bpm); });
    return true;
}

} // namespace db
