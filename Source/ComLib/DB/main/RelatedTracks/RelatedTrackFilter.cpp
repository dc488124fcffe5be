/*
 * Tests candidate records against groups of field conditions and narrows a list of positions into
 * the record array to those that pass. A group answers for one record by running its conditions
 * through holds, which picks a date, number or text comparison; apply runs the groups one after
 * another over the same shrinking list. That list stays in the filter, and distinctValues,
 * membershipMask and indexList read it back while groups are held, so apply has to run before
 * them. The record array is held by reference and must outlive the filter.
 */
#include "RelatedTrackFilter.h"

#include "Source/ComLib/DB/main/CollationRule.h"

#include <algorithm>

namespace db
{
namespace
{
// Only between reads second, and it includes both ends: a tempo between 12000 and 12800 accepts
// 12000 and 12800 alike, while bounds given in the wrong order accept nothing. oneOf and unknown
// operators fall to the default and fail.
template <typename Value>
bool compareWith (std::int32_t op, Value v, Value first, Value second)
{
    switch (op)
    {
        case FilterCondition::equal:    return v == first;
        case FilterCondition::notEqual: return v != first;
        case FilterCondition::less:     return v < first;
        case FilterCondition::greater:  return v > first;
        case FilterCondition::atMost:   return v <= first;
        case FilterCondition::atLeast:  return v >= first;
        case FilterCondition::between:  return first <= v && v <= second;
        default: return false;
    }
}
} // namespace

bool FilterCondition::sameAs (const FilterCondition& other) const
{
    return op == other.op && text == other.text && low == other.low && high == other.high && dateLow == other.dateLow
           && dateHigh == other.dateHigh;
}

RelatedTrackCriteria RelatedTrackCriteria::single (RelatedTrackField field, std::int32_t low, std::int32_t op, std::int32_t high,
                                                   bool matchAll)
{
    // The date bounds and the value list keep their defaults, so the condition is compared as a
    // number, never as a date, and a oneOf built here matches no rating.
    RelatedTrackCriteria criteria;
    criteria.field = field;
    criteria.numeric = true;
    criteria.matchAll = matchAll;
    FilterCondition condition;
    condition.op = op;
    condition.low = low;
    condition.high = high;
    criteria.conditions.push_back (condition);
    return criteria;
}

void RelatedTrackCriteria::addCondition (const FilterCondition& condition)
{
    for (const auto& held : conditions)
        if (held.sameAs (condition))
            return;
    conditions.push_back (condition);
}

bool RelatedTrackCriteria::isSatisfiedBy (const RelatedTrackInfo& record) const
{
    // Stops at the first condition that settles the answer: a failure when all must hold, a
    // success when one is enough. With matchAll false and results false, true, the first equals
    // matchAll and the loop goes on, the second returns true. A group without conditions rejects
    // the record.
    bool result = false;
    for (const auto& condition : conditions)
    {
        result = holds (condition, record);
        if (result != matchAll)
            return result;
    }
    return result;
}

bool RelatedTrackCriteria::holds (const FilterCondition& condition, const RelatedTrackInfo& record) const
{
    if (numeric)
    {
        if (condition.isDate())
        {
            // A record without a readable date counts as 0 milliseconds, so it passes less and
            // atMost against a positive bound.
            if (field != RelatedTrackField::date || condition.op == FilterCondition::oneOf)
                return false;
            return compareWith<std::int64_t> (condition.op, relatedDateMilliseconds (record.date), condition.dateLow, condition.dateHigh);
        }
        std::uint32_t value = 0;
        switch (field)
        {
            case RelatedTrackField::rating:
                // Ratings know two tests only, membership in the list and a minimum: atLeast with
                // low 3 accepts 3, 4 and 5. Other operators fail here before the shared
                // comparison.
                if (condition.op == FilterCondition::oneOf)
                    return std::find (condition.values.begin(), condition.values.end(), (std::int32_t) record.rating) != condition.values.end();
                if (condition.op != FilterCondition::atLeast)
                    return false;
                value = record.rating;
                break;
            case RelatedTrackField::year: value = record.year; break;
            case RelatedTrackField::bpm:  value = record.bpm; break;
            default: return false;
        }
        // Unsigned, as the record's fields are.
        return compareWith<std::uint32_t> (condition.op, value, (std::uint32_t) condition.low, (std::uint32_t) condition.high);
    }
    // Numeric fields have no text, and asking textOf for one would trip its assertion.
    if (field == RelatedTrackField::rating || field == RelatedTrackField::year || field == RelatedTrackField::bpm)
        return false;
    const auto text = record.textOf (field);
    // An empty condition text selects the records that have no value in the field. The operator is
    // not read for texts; they are tested for equality alone.
    if (condition.text.isEmpty())
        return text.isEmpty();
    if (exact)
        return text == condition.text;
    return text.isNotEmpty() && CollationRule::compare (text, condition.text) == 0;
}

void RelatedTrackFilter::clear()
{
    // Both go together, so no earlier result is left behind when new groups are added.
    groups.clear();
    filtered.clear();
}

void RelatedTrackFilter::apply (std::vector<std::int32_t>& indexes)
{
    if (groups.empty() || indexes.empty())
        return;
    if (&indexes != &filtered)
        filtered = indexes;
    // Each group sees only what the groups before it left, which makes them act as AND. Walking
    // from the back keeps erase from shifting entries still to be visited: erasing index 1 of {4,
    // 7, 9} leaves {4, 9}, and index 0 comes next.
    for (const auto& group : groups)
        for (auto i = (std::ptrdiff_t) filtered.size() - 1; i >= 0; --i)
        {
            const auto position = filtered[(std::size_t) i];
            // Positions outside the array and null records are dropped as if they had failed the
            // group.
            const bool inRange = position >= 0 && (std::size_t) position < records.size() && records[(std::size_t) position] != nullptr;
            if (! inRange || ! group.isSatisfiedBy (*records[(std::size_t) position]))
                filtered.erase (filtered.begin() + i);
        }
    // The caller gets a copy; the filter keeps its own list for later queries.
    indexes = filtered;
}

std::vector<std::int32_t> RelatedTrackFilter::positionsInPlay() const
{
    if (isFiltering())
        return filtered;
    std::vector<std::int32_t> all ((std::size_t) records.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = (std::int32_t) i;
    return all;
}

void RelatedTrackFilter::distinctValues (RelatedTrackField field, juce::StringArray& values) const
{
    juce::StringArray sorted;
    bool anyEmpty = false;
    const auto less = [] (const juce::String& a, const juce::String& b) { return CollationRule::compare (a, b) < 0; };
    for (const auto position : positionsInPlay())
    {
        if (position < 0 || (std::size_t) position >= records.size() || records[(std::size_t) position] == nullptr)
            continue;
        const auto text = records[(std::size_t) position]->textOf (field);
        if (text.isEmpty())
        {
            // Empty texts stay out of the sorted list so that their single entry can go last,
            // wherever the collation would put it.
            anyEmpty = true;
            continue;
        }
        // The search gives the first entry not below the text, which is either its collation
        // equal, so the earlier spelling stays, or the place where inserting keeps the order.
        const auto at = std::lower_bound (sorted.begin(), sorted.end(), text, less);
        if (at == sorted.end() || CollationRule::compare (*at, text) != 0)
            sorted.insert ((int) (at - sorted.begin()), text);
    }
    if (anyEmpty)
        sorted.add ({});
    // Inserting at the front from the last entry backwards keeps the order and puts the new texts
    // ahead of what the caller's array already holds.
    for (int i = sorted.size(); --i >= 0;)
        values.insert (0, sorted[i]);
}

std::vector<bool> RelatedTrackFilter::membershipMask() const
{
    // Without groups each flag starts true and stays so. With groups all start false and the kept
    // positions are raised: five records with {1, 3} kept give false, true, false, true, false.
    std::vector<bool> mask (records.size(), ! isFiltering());
    if (isFiltering())
        for (const auto position : filtered)
            if (position >= 0 && (std::size_t) position < mask.size())
                mask[(std::size_t) position] = true;
    return mask;
}

std::vector<std::int32_t> RelatedTrackFilter::indexList() const { return positionsInPlay(); }

} // namespace db
