#pragma once

#include "RelatedTrackInfo.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace db
{

// One test on one field of a related-track record.
struct FilterCondition
{
    enum Operator : std::int32_t
    {
        equal = 0,
        notEqual = 1,
        less = 2,
        greater = 3,
        atMost = 4,
        atLeast = 5,
        between = 6,
        oneOf = 7 // the rating field only
    };

    std::int32_t op = equal;
    juce::String text;            // value of a text condition
    std::int32_t low = 0;         // numeric: first value
    std::int32_t high = 0;        // numeric: upper bound of between
    std::int64_t dateLow = 0;     // date (ms since 1970): first value
    std::int64_t dateHigh = 0;    // date: upper bound of between
    std::vector<std::int32_t> values; // one of

    // A condition with a date value is a date condition.
    bool isDate() const noexcept { return dateLow != 0 || dateHigh != 0; }
    // Equal in operator, text, both values and both dates (not the list).
    bool sameAs (const FilterCondition& other) const;
};

// A group of conditions on one field: numeric groups compare numbers or
// dates (rating, year, tempo, date), the others texts.
struct RelatedTrackCriteria
{
    RelatedTrackField field = RelatedTrackField::title;
    bool numeric = false;
    bool exact = false;    // texts compared character for character instead of by collation
    bool matchAll = false; // every condition must hold (else one is enough)
    std::vector<FilterCondition> conditions;

    // A numeric group with one condition.
    static RelatedTrackCriteria single (RelatedTrackField field, std::int32_t low, std::int32_t op, std::int32_t high, bool matchAll);

    // Appends a copy unless an equal condition is already there.
    void addCondition (const FilterCondition& condition);

    bool isSatisfiedBy (const RelatedTrackInfo& record) const;

private:
    bool holds (const FilterCondition& condition, const RelatedTrackInfo& record) const;
};

// Narrows a list of positions into an array of candidate records to those
// that satisfy every criteria group (groups act as AND).
//
// Threads: one thread at a time; the records must not change meanwhile.
class RelatedTrackFilter
{
public:
    explicit RelatedTrackFilter (const std::vector<const RelatedTrackInfo*>& records) : records (records) {}

    void addCriteria (RelatedTrackCriteria criteria) { groups.push_back (std::move (criteria)); }
    void clear();
    bool isFiltering() const noexcept { return ! groups.empty(); }

    // Removes from `indexes` every position whose record fails a group,
    // keeping the order of the rest. No group or an empty list: unchanged.
    void apply (std::vector<std::int32_t>& indexes);

    // The distinct texts of a field over the records in play, in collation
    // order (one per collation-equal group, the first record's spelling),
    // with one empty text at the end when any record has none.
    void distinctValues (RelatedTrackField field, juce::StringArray& values) const;

    // One flag per record: in play or not.
    std::vector<bool> membershipMask() const;
    // The positions in play.
    std::vector<std::int32_t> indexList() const;

private:
    std::vector<std::int32_t> positionsInPlay() const;

    const std::vector<const RelatedTrackInfo*>& records;
    std::vector<RelatedTrackCriteria> groups;
    std::vector<std::int32_t> filtered;
};

} // namespace db
