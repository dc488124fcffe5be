/*
 * Scores candidate tracks against a base track and checks the ranked list that comes out.
 * Candidates are built in a CandidateList, which owns the records and supplies the pointers the
 * search takes; the results come back as records owned by the caller. The tests look at the raw
 * totals first, then at the limit of 100 and the removal of repeats, then at the order among equal
 * totals. The last two check that the comparison is fit for sorting, directly on every triple of a
 * mixed list and through a search over 10000 tracks.
 */
#include "RelatedTrackTestSupport.h"
#include "Source/ComLib/DB/main/RelatedTracks/TrackSuggestion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace librarytest;

namespace
{

// The suggestion's totals per candidate, as its run computes them.
struct TotalsProbe : db::TrackSuggestion
{
    using db::TrackSuggestion::TrackSuggestion;

    // Runs the scoring step alone, without ranking or cutting. The indexes name every candidate in
    // list order, and the scores are filled in place, so the result at position i belongs to
    // candidate i.
    std::vector<std::int32_t> totals (const db::RelatedTrackInfo& base, const CandidateList& candidates)
    {
        std::vector<std::int32_t> indexes, scores (candidates.pointers.size(), 0);
        for (std::size_t i = 0; i < candidates.pointers.size(); ++i)
            indexes.push_back ((std::int32_t) i);
        executeScoreCalculation (base, candidates.pointers, indexes, scores);
        return scores;
    }
};

// A base that has no artist or composer to compare.
db::RelatedTrackInfo plainBase (std::uint64_t id)
{
    auto base = relatedTrack (kFile, id);
    base.artist = namedAttribute (kFile, "");
    base.composer = namedAttribute (kFile, "");
    return base;
}

// Requires the search to report success, so it suits only calls with at least one candidate; the
// result list starts empty, as the search demands.
std::vector<std::unique_ptr<db::RelatedTrackInfo>> suggest (db::LBDBManager& library, const db::RelatedTrackInfo& base,
                                                            const CandidateList& candidates)
{
    db::TrackSuggestion suggestion (library);
    std::vector<std::unique_ptr<db::RelatedTrackInfo>> results;
    const auto code = db::relatedKeyCode (base.key.name);
    EXPECT_TRUE (suggestion.searchRelatedTracks (base, candidates.pointers, results, &code));
    return results;
}
} // namespace

TEST (TrackSuggestion, TotalsWeighEveryCriterion)
{
    Library library;
    auto base = relatedTrack (kFile, 1, "Base");
    base.artist = namedAttribute (kFile, "Alpha");
    base.genre = namedAttribute (kFile, "Deep House");
    base.composer = namedAttribute (kFile, "C");
    base.year = 2020;
    base.bpm = 12800;
    base.key = namedAttribute (kFile, "Am");

    CandidateList candidates;
    // A copy of the base, so all criteria match; it needs its own id or it would be taken for the
    // base itself. The reference stays valid when more candidates are added, because each record
    // has its own allocation.
    auto& twin = candidates.add (base);
    twin.id.uniqueID = 2;
    twin.rating = 5;
    auto& other = candidates.add (relatedTrack (kFile, 3, "Other"));
    other.artist = namedAttribute (kFile, "Beta");
    other.composer = namedAttribute (kFile, "D");
    other.genre = namedAttribute (kFile, "Tech House");
    // 13440 is 5 % above the base's 12800.
    other.bpm = 13440;
    other.key = namedAttribute (kFile, "C");
    other.year = 2010;
    // Both ids must be final by now, since the plays are filed under them. The twin follows the
    // base on the same day, while the other track has no history.
    playOnDay (library.manager, { 2024, 3, 7 }, { base.id, twin.id });

    // The sums below come to 180 + 600 + 30 + 300 + 100 + 180 + 250 + 180 = 1820 for the twin and
    // 450 + 100 + 130 + 150 = 830 for the other.
    TotalsProbe probe (library.manager);
    // 3·60 + 3·200 + 30 + 10·30 + 100 + 180 + 250 + 3·60; 3·150 + 10·10 + 130 + 3·50.
    EXPECT_EQ (probe.totals (base, candidates), (std::vector<std::int32_t> { 1820, 830 }));
}

TEST (TrackSuggestion, HundredBestWithoutTheBaseOrRepeats)
{
    Library library;
    auto base = plainBase (1000);
    base.bpm = 12800;
    CandidateList candidates;
    // Tempos rise in steps of 10 from the base's own 12800 to 14290, so each further track is a
    // little less close. Without the base and the repeat, 150 tracks compete for 100 places.
    for (std::uint64_t i = 0; i < 150; ++i)
        candidates.add (relatedTrack (kFile, i + 1, "T" + juce::String (i))).bpm = (std::uint32_t) (12800 + 10 * i);
    candidates.add (base);                                                 // the base itself
    candidates.add (relatedTrack (kFile, 1, "later")).bpm = 12800;         // the same identity as the first, listed later

    const auto results = suggest (library.manager, base, candidates);
    ASSERT_EQ (results.size(), 100u);
    for (std::size_t i = 0; i < results.size(); ++i)
    {
        EXPECT_EQ (results[i]->rank, (std::int32_t) i + 1);
        EXPECT_FALSE (results[i]->id.sameTrack (base.id));
        if (i > 0)
        {
            EXPECT_GE (results[i]->bpm, results[i - 1]->bpm) << "closer tempo first";
        }
    }
    // Of two candidates with the same identity, the one listed later is kept.
    EXPECT_EQ (results[0]->name, "later");
    EXPECT_EQ (std::count_if (results.begin(), results.end(), [] (const auto& r) { return r->id.uniqueID == 1; }), 1);

    // Nothing to do: no candidate, or results already held.
    db::TrackSuggestion suggestion (library.manager);
    std::vector<std::unique_ptr<db::RelatedTrackInfo>> none;
    EXPECT_FALSE (suggestion.searchRelatedTracks (base, {}, none, nullptr));
    // A result list that already holds something makes the search refuse, and the record in it
    // must remain.
    none.push_back (std::make_unique<db::RelatedTrackInfo>());
    EXPECT_FALSE (suggestion.searchRelatedTracks (base, candidates.pointers, none, nullptr));
    EXPECT_EQ (none.size(), 1u);
}

TEST (TrackSuggestion, EqualTotalsOrderBySourceListPositionDateAndName)
{
    Library library;
    struct Row
    {
        std::uint16_t type;
        std::int32_t searchedIndex;
        const char* date;
        const char* artist;
    };
    // In the expected order.
    const Row rows[] = {
        { 2, -1, "2020-05-01", "A" },  { 6, 3, "2020-05-01", "A" },  { 6, 7, "2020-05-01", "A" }, { 6, -1, "2020-05-01", "A" },
        { 7, -1, "2021-01-01", "Zed" }, { 7, -1, "2020-05-01", "Abe" }, { 7, -1, "2020-05-01", "  " }, { 7, -1, "", "Abe" },
    };
    CandidateList candidates;
    std::vector<std::size_t> order (std::size (rows));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Shuffled so that the expected order cannot come from the input order; the fixed seed keeps
    // the run repeatable.
    std::shuffle (order.begin(), order.end(), std::mt19937 (7));
    for (const auto i : order)
    {
        // The title is the row's index in the expected order, which is what the final loop
        // compares. Ids start at 100 to stay clear of the base's 1.
        auto& track = candidates.add (relatedTrack (rows[i].type, 100 + i, juce::String ((int) i)));
        track.searchedIndex = rows[i].searchedIndex;
        track.date = rows[i].date;
        track.artist = namedAttribute (rows[i].type, rows[i].artist);
    }
    const auto results = suggest (library.manager, plainBase (1), candidates);
    ASSERT_EQ (results.size(), std::size (rows));
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ (results[i]->name, juce::String ((int) i));
}

// Sorting with std::sort is undefined unless the comparison is a strict weak order, so the rules
// are tried on all 60³ = 216000 triples.
TEST (TrackSuggestion, OrderIsAStrictWeakOrderOverAMixedList)
{
    CandidateList candidates;
    const char* dates[] = { "2020-01-01", "", "2021-06-01", "1960-01-01", "not a date" };
    const char* artists[] = { "b", "", "A", " " };
    const std::uint16_t types[] = { 1, 2, 6, 7, 8 };
    std::vector<db::AbstractTrackSearch::ScoreEntry> entries;
    // The differing divisors and remainders mix the fields, so that entries agree in some and
    // differ in others, with blank and unparsable values among them.
    for (std::int32_t i = 0; i < 60; ++i)
    {
        auto& track = candidates.add (relatedTrack (types[i % 5], (std::uint64_t) i + 1));
        track.date = dates[(i / 5) % 5];
        track.artist.name = artists[(i / 2) % 4];
        track.searchedIndex = (i % 3) - 1;
        track.trackNumber = (std::uint32_t) (i % 2);
    }
    for (std::int32_t i = 0; i < 60; ++i)
        entries.push_back (db::AbstractTrackSearch::makeEntry (candidates.pointers, i, (i / 7) % 3));

    const auto less = &db::AbstractTrackSearch::compareElements;
    int broken = 0;
    for (const auto& a : entries)
    {
        // No entry may come before itself.
        broken += less (a, a) ? 1 : 0;
        for (const auto& b : entries)
        {
            broken += less (a, b) && less (b, a) ? 1 : 0;
            for (const auto& c : entries)
            {
                broken += less (a, b) && less (b, c) && ! less (a, c) ? 1 : 0;
                // Being alike must carry over as well: if a ties with b and b with c, then a and c
                // must tie. A missing date or name treated as equal to everything would break
                // this.
                const bool abAlike = ! less (a, b) && ! less (b, a), bcAlike = ! less (b, c) && ! less (c, b);
                broken += abAlike && bcAlike && (less (a, c) || less (c, a)) ? 1 : 0;
            }
        }
    }
    EXPECT_EQ (broken, 0);
}

TEST (TrackSuggestion, TenThousandCandidatesAThirdUndatedSortCleanly)
{
    Library library;
    auto base = plainBase (1);
    base.bpm = 12800;
    base.key = namedAttribute (kFile, "8A");
    CandidateList candidates;
    std::mt19937 random (3);
    // Every third track has no date, every fourth is of type 6 and about half have no artist, so
    // ties fall through to the later criteria often. Ids start at 2, as 1 is the base.
    for (std::uint64_t i = 0; i < 10000; ++i)
    {
        auto& track = candidates.add (relatedTrack ((std::uint16_t) (i % 4 == 0 ? 6 : 7), i + 2));
        track.bpm = 12000 + random() % 1600;
        track.date = i % 3 == 0 ? juce::String() : "2020-01-" + juce::String (1 + (int) (random() % 28));
        track.key.name = juce::String (1 + random() % 12) + (random() % 2 == 0 ? "A" : "B");
        track.searchedIndex = (std::int32_t) (random() % 120) - 10;
        track.artist.name = random() % 2 == 0 ? "Same" : "";
    }
    // Only the shape of the result is checked: 100 records ranked 1 to 100 without a gap.
    const auto results = suggest (library.manager, base, candidates);
    ASSERT_EQ (results.size(), 100u);
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ (results[i]->rank, (std::int32_t) i + 1);
}
