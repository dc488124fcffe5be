/*
 * Filters and scores by release year once the settings have passed a shared range check. Search
 * builds a single between-criterion, either around the base year or from the fixed range, while
 * scoring looks only at the distance between the two years. A base year of 0 means unknown and
 * makes both succeed without effect.
 */
#include "RelatedTrackYearSearch.h"

#include "Source/ComLib/DB/main/RelatedTracks/RelatedTrackFilter.h"

#include <algorithm>
#include <cstdlib>

namespace db
{
namespace
{
// All three settings are checked whichever mode is active, so a reversed fixed range also stops a
// relative search, and scoring too.
bool yearSettingsInRange (std::int32_t rangeYears, std::int32_t fromYear, std::int32_t toYear) noexcept
{
    const auto inRange = [] (std::int32_t v) { return v >= 0 && v < 10000; };
    return inRange (rangeYears) && inRange (fromYear) && inRange (toYear) && fromYear <= toYear;
}
} // namespace

bool RelatedTrackYearSearch::search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                     std::vector<std::int32_t>& indexes, const std::uint16_t*)
{
    if (! searchPreconditions (__FILE__, candidates, indexes, yearSettingsInRange (rangeYears, fromYear, toYear)))
        return false;
    // This comes before the mode is looked at, so even the fixed range is not applied when the
    // base year is unknown.
    if (base.year == 0)
        return true;
    const std::int32_t year = base.year;
    RelatedTrackFilter filter (candidates);
    // Base 2020 with rangeYears 2 keeps 2018 to 2022. The clamp matters for small years: base 5
    // with range 10 gives 0 to 15, not a negative lower bound.
    filter.addCriteria (relative ? RelatedTrackCriteria::single (RelatedTrackField::year, std::max (0, year - rangeYears),
                                                                 FilterCondition::between, year + rangeYears, false)
                                 : RelatedTrackCriteria::single (RelatedTrackField::year, fromYear, FilterCondition::between, toYear, false));
    filter.apply (indexes);
    return true;
}

bool RelatedTrackYearSearch::calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                              const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores)
{
    if (! scorePreconditions (__FILE__, candidates, indexes, scores, yearSettingsInRange (rangeYears, fromYear, toYear)))
        return false;
    if (base.year != 0)
        addPoints (candidates, indexes, scores, [&] (const RelatedTrackInfo& c)
        {
            const auto apart = std::abs ((std::int32_t) base.year - (std::int32_t) c.year);
            // 2020 against 2013 is 7 apart and gives 53. The cut-off keeps a larger distance, such
            // as an unknown candidate year of 0, from subtracting points.
            return apart < 61 ? 60 - apart : 0;
        });
    return true;
}

} // namespace db
