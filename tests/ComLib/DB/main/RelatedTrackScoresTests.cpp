/*
 * Pins down the points each search criterion gives and the records each one keeps, then how filter
 * groups narrow a list. Candidates live in a list that also exposes pointers to them, and criteria
 * address them by index: scoring writes one number per candidate, while searching and filtering
 * shrink the index list in place. Most tests set one attribute on a base and on several
 * candidates, then compare the scores in the order the candidates were added. The history test
 * also needs a library, because its points come from recorded plays. One test breaks the
 * criteria's preconditions to show that a refused call logs a message and leaves the scores alone.
 */
#include "RelatedTrackTestSupport.h"
#include "Source/ComLib/DB/main/RelatedTracks/RelatedTrackFilter.h"
#include "Source/ComLib/DB/main/RelatedTracks/SearchAndScores/Fields/RelatedTrackArtistSearch.h"
#include "Source/ComLib/DB/main/RelatedTracks/SearchAndScores/Fields/RelatedTrackBPMSearch.h"
#include "Source/ComLib/DB/main/RelatedTracks/SearchAndScores/Fields/RelatedTrackComposerSearch.h"
#include "Source/ComLib/DB/main/RelatedTracks/SearchAndScores/Fields/RelatedTrackGenreSearch.h"
#include "Source/ComLib/DB/main/RelatedTracks/SearchAndScores/Fields/RelatedTrackHistorySearch.h"
#include "Source/ComLib/DB/main/RelatedTracks/SearchAndScores/Fields/RelatedTrackKeySearch.h"
#include "Source/ComLib/DB/main/RelatedTracks/SearchAndScores/Fields/RelatedTrackRatingSearch.h"
#include "Source/ComLib/DB/main/RelatedTracks/SearchAndScores/Fields/RelatedTrackSearchedIndexSearch.h"
#include "Source/ComLib/DB/main/RelatedTracks/SearchAndScores/Fields/RelatedTrackYearSearch.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <gtest/gtest.h>

using namespace librarytest;

namespace
{
constexpr std::uint16_t kSoundCloud = 6;
constexpr std::uint16_t kBeatport = 2;

// The points a criterion gives each candidate against the base.
std::vector<std::int32_t> pointsOf (db::SearchAndScores& criterion, const db::RelatedTrackInfo& base, CandidateList& candidates)
{
    // Scores start at zero with one slot per candidate, and the indexes name all candidates in
    // order, so slot i of the result belongs to the i-th one added.
    std::vector<std::int32_t> indexes, scores (candidates.pointers.size(), 0);
    for (std::size_t i = 0; i < candidates.pointers.size(); ++i)
        indexes.push_back ((std::int32_t) i);
    EXPECT_TRUE (criterion.calculateScores (base, candidates.pointers, indexes, scores));
    return scores;
}

} // namespace

TEST (RelatedTrackScores, TempoPointsFallWithThePercentApart)
{
    db::RelatedTrackBPMSearch tempo (true, 5, true, true, 10000, 12000);
    auto base = relatedTrack (kFile, 1);
    base.bpm = 12800;
    // Against 12800, 13440 is 5 % faster and 14080 is 10 % faster. Half the tempo, 6400, earns
    // nothing, and neither does a missing one.
    const std::pair<std::uint32_t, std::int32_t> cases[] = { { 12800, 200 }, { 13440, 150 }, { 14080, 95 }, { 6400, 0 }, { 0, 0 } };
    CandidateList candidates;
    // Adding the tempo to the id keeps the candidates' ids distinct and away from the base's id 1.
    for (const auto& [bpm, points] : cases)
        candidates.add (relatedTrack (kFile, 100 + bpm)).bpm = bpm;
    const auto scores = pointsOf (tempo, base, candidates);
    for (std::size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (scores[i], cases[i].second) << cases[i].first;

    base.bpm = 0; // no tempo: no points for anyone
    EXPECT_EQ (pointsOf (tempo, base, candidates), std::vector<std::int32_t> (std::size (cases), 0));
}

// Keys sit on a wheel of twelve numbers with two letters each. From 8A the same key earns 180, the
// other letter on the same number 130, a neighbouring number 80, and the same letter further away
// 50. The wheel closes, so 12A and 1A are neighbours in both directions. "Am" and "C" are read as
// 8A and 8B, hence 130.
TEST (RelatedTrackScores, KeyPointsFollowTheWheel)
{
    db::RelatedTrackKeySearch key (true, 2);
    struct Case
    {
        const char* base;
        const char* candidate;
        std::int32_t points;
    };
    const Case cases[] = {
        { "8A", "8A", 180 }, { "8A", "8B", 130 }, { "8A", "9A", 80 }, { "8A", "7A", 80 }, { "8A", "3A", 50 },
        { "8A", "3B", 0 },   { "8A", "", 0 },     { "12A", "1A", 80 }, { "1A", "12A", 80 }, { "Am", "C", 130 },
    };
    for (const auto& c : cases)
    {
        auto base = relatedTrack (kFile, 1);
        base.key.name = c.base;
        CandidateList candidates;
        candidates.add (relatedTrack (kFile, 2)).key.name = c.candidate;
        EXPECT_EQ (pointsOf (key, base, candidates)[0], c.points) << c.base << " / " << c.candidate;

        // search at level 2 keeps exactly the keys that earn 80 or more.
        std::vector<std::int32_t> indexes { 0 };
        const auto code = db::relatedKeyCode (c.base);
        // The search takes the base's key as a ready code and removes unsuitable entries from
        // `indexes`. So 8A against 3A keeps its 50 points in scoring, yet is dropped here.
        ASSERT_TRUE (key.search (base, candidates.pointers, indexes, &code));
        EXPECT_EQ (indexes.size(), c.points >= 80 ? 1u : 0u) << c.base << " / " << c.candidate;
    }
}

TEST (RelatedTrackScores, YearRatingAndSearchedIndexPoints)
{
    db::RelatedTrackYearSearch year (true, 0, 2025, 2026);
    auto base = relatedTrack (kFile, 1);
    base.year = 2000;
    CandidateList years;
    // The distances from 2000 are 0, 10 and 60 years, giving 60, 50 and 0 points. Year 0 means
    // unknown and earns nothing.
    for (const std::uint16_t y : { 2000, 1990, 1940, 0 })
        years.add (relatedTrack (kFile, 10u + y)).year = y;
    EXPECT_EQ (pointsOf (year, base, years), (std::vector<std::int32_t> { 60, 50, 0, 0 }));

    db::RelatedTrackRatingSearch rating (0);
    CandidateList rated;
    // The points follow the candidate's own rating: 4 earns 200 and an unrated track 0.
    rated.add (relatedTrack (kFile, 2)).rating = 4;
    rated.add (relatedTrack (kFile, 3)).rating = 0;
    EXPECT_EQ (pointsOf (rating, base, rated), (std::vector<std::int32_t> { 200, 0 }));

    db::RelatedTrackSearchedIndexSearch searched (false);
    CandidateList listed;
    // Positions 99 and 100 straddle the limit for position points, and -1 stands for no position.
    // Adding 1 before the cast keeps the id from wrapping for -1.
    for (const std::int32_t index : { 0, 99, 100, -1 })
        listed.add (relatedTrack (kSoundCloud, 20u + (std::uint64_t) (index + 1))).searchedIndex = index;
    // Position 0, but on another service than the SoundCloud base below, so it earns nothing
    // there.
    listed.add (relatedTrack (kBeatport, 30)).searchedIndex = 0;
    EXPECT_EQ (pointsOf (searched, base, listed), (std::vector<std::int32_t> (5, 0))) << "a file base gives none";
    auto streamed = relatedTrack (kSoundCloud, 99);
    // The candidates are the same as above; only the base's type has changed, from file to
    // SoundCloud.
    EXPECT_EQ (pointsOf (searched, streamed, listed), (std::vector<std::int32_t> { 50, 50, 0, 0, 0 }));
}

// Equal text earns 30 whatever categories are stored. Otherwise the categories both sides share
// count: bits 1, 2 and 5 against bits 1 and 2 have two in common and earn 20. A side that belongs
// to no category earns nothing.
TEST (RelatedTrackScores, GenrePointsForSameTextOrSharedCategories)
{
    db::RelatedTrackGenreSearch genre;
    const auto bit = [] (int i) { return std::uint64_t (1) << i; };
    struct Case
    {
        const char* baseName;
        std::uint64_t baseStored;
        const char* candidateName;
        std::uint64_t candidateStored;
        std::int32_t points;
    };
    const Case cases[] = {
        { "Deep House", 0, "deep-house", 0, 30 },                                    // same text once blanks and hyphens go
        { "Alpha", bit (1) | bit (2) | bit (5), "Beta", bit (1) | bit (2), 20 },     // two shared categories, other texts
        { "Deep House", 0, "Zzqx", 0, 0 },                                           // candidate in no category
        { "Zzqx", 0, "Deep House", 0, 0 },                                           // base in no category
        { "", 0, "Deep House", 0, 0 },
    };
    for (const auto& c : cases)
    {
        auto base = relatedTrack (kFile, 1);
        base.genre = namedAttribute (kFile, c.baseName);
        // A stored value of 0 means that no categories were saved with the track.
        base.genreCategory = c.baseStored;
        CandidateList candidates;
        auto& candidate = candidates.add (relatedTrack (kFile, 2));
        candidate.genre = namedAttribute (kFile, c.candidateName);
        candidate.genreCategory = c.candidateStored;
        EXPECT_EQ (pointsOf (genre, base, candidates)[0], c.points) << c.baseName << " / " << c.candidateName;
    }
}

TEST (RelatedTrackScores, ArtistAndComposerMatchByIdNameOrTitle)
{
    db::RelatedTrackArtistSearch artist (true);
    db::RelatedTrackComposerSearch composer;
    auto base = relatedTrack (1, 1);
    base.artist = { { 1, 2, 77, 0 }, "Alpha" };
    base.composer = { { 1, 2, 88, 0 }, "Cee" };
    CandidateList candidates;
    auto& byId = candidates.add (relatedTrack (1, 2));
    // Same id as the base's artist under another name, so the match can come from the id alone.
    byId.artist = { { 1, 2, 77, 0 }, "Renamed" };
    byId.composer = { { 1, 2, 88, 0 }, "Renamed" };
    auto& byName = candidates.add (relatedTrack (kFile, 3));
    // Differs from the base's "Alpha" in case alone, and its id is not the base's 77.
    byName.artist = namedAttribute (kFile, "ALPHA");
    // The text is "cée", which must match "Cee" despite accent and case. The literal is split
    // because a hex escape would otherwise take the following "e" as another digit.
    byName.composer = namedAttribute (kFile, juce::String::fromUTF8 ("c\xC3\xA9" "e"));
    // Another artist, but the base's artist name stands in the title. That earns the artist
    // points; for the composer nothing matches.
    candidates.add (relatedTrack (kFile, 4, "Alpha Remix")).artist = namedAttribute (kFile, "Other");
    candidates.add (relatedTrack (kFile, 5, "Other")).artist = namedAttribute (kFile, "Other");
    EXPECT_EQ (pointsOf (artist, base, candidates), (std::vector<std::int32_t> { 60, 60, 60, 0 }));
    EXPECT_EQ (pointsOf (composer, base, candidates), (std::vector<std::int32_t> { 30, 30, 0, 0 }));

    // A recording's base without artist name gives nobody points.
    auto recording = relatedTrack (5, 9);
    // An empty name must not count as found in the candidates' names or titles.
    recording.artist = namedAttribute (5, "");
    EXPECT_EQ (pointsOf (artist, recording, candidates), (std::vector<std::int32_t> (4, 0)));
}

// Points depend on how many plays lie between a candidate and the base on the same day: one step
// away earns 100, then 60, 30, 15 and 5, and six steps away earns 0. Before and after count alike.
TEST (RelatedTrackScores, HistoryPointsByNearestPlay)
{
    Library library;
    const auto id = [] (std::uint64_t n) { return db::RelatedID { kFile, 1, n, 0 }; };
    // A, B, base, C, D, E, F, G, H
    const std::vector<db::RelatedID> day { id (1), id (2), id (100), id (3), id (4), id (5), id (6), id (7), id (8) };
    playOnDay (library.manager, { 2024, 3, 7 }, day);

    db::RelatedTrackHistorySearch history (library.manager, 3);
    const auto base = relatedTrack (kFile, 100);
    CandidateList candidates;
    for (std::uint64_t n = 1; n <= 8; ++n)
        candidates.add (relatedTrack (kFile, n));
    // Track 1 is two plays before the base and earns 60; tracks 2 and 3 touch it and earn 100;
    // track 8 is six plays after it and earns 0.
    EXPECT_EQ (pointsOf (history, base, candidates), (std::vector<std::int32_t> { 60, 100, 100, 60, 30, 15, 5, 0 }));

    // Played right before the base one day and four after it another: the
    // nearest play counts.
    playOnDay (library.manager, { 2024, 3, 8 }, { id (100), id (9), id (9), id (9), id (8) });
    playOnDay (library.manager, { 2024, 3, 9 }, { id (8), id (100) });
    // Slot 7 is track 8. Its distances are now six, four and one, worth 0, 15 and 100, and the
    // points are the best of these, not their sum.
    EXPECT_EQ (pointsOf (history, base, candidates)[7], 100);

    // search keeps what lies within its depth (3).
    std::vector<std::int32_t> indexes { 0, 1, 2, 3, 4, 5, 6 };
    ASSERT_TRUE (history.search (base, candidates.pointers, indexes, nullptr));
    // Tracks 6 and 7, at four and five steps, go, although they still earn 15 and 5 points in
    // scoring.
    EXPECT_EQ (indexes, (std::vector<std::int32_t> { 0, 1, 2, 3, 4 }));
}

// The messages are drained first so that those of earlier tests do not mix with the two expected
// here. Comparing the whole list also shows that nothing else was logged, and in what order.
TEST (RelatedTrackScores, BrokenPreconditionsAreLoggedAndChangeNothing)
{
    (void) vqxfrm::CheckMessage::drain();
    auto base = relatedTrack (kFile, 1);
    base.bpm = 12000;
    CandidateList candidates;
    candidates.add (relatedTrack (kFile, 2)).bpm = 12000;
    std::vector<std::int32_t> indexes { 0 }, shortScores;
    // The constructor accepts these arguments without a message; the refusal comes from
    // calculateScores.
    db::RelatedTrackBPMSearch tempo (true, 31, true, true, 0, 0);
    // A value no reset would leave, so an untouched vector can be told from a cleared one.
    std::vector<std::int32_t> scores { 7 };
    EXPECT_FALSE (tempo.calculateScores (base, candidates.pointers, indexes, scores));
    EXPECT_EQ (scores, std::vector<std::int32_t> { 7 });
    db::RelatedTrackRatingSearch rating (0);
    // One index but no score slot to write to, so the sizes do not match.
    EXPECT_FALSE (rating.calculateScores (base, candidates.pointers, indexes, shortScores));
    const auto logged = vqxfrm::CheckMessage::drain();
    EXPECT_EQ (logged, (std::vector<std::string> { vqxfrm::CheckMessage::compose ("Fields/RelatedTrackBPMSearch.cpp", "calculateScores"),
                                                   vqxfrm::CheckMessage::compose ("Fields/RelatedTrackRatingSearch.cpp", "calculateScores") }));
}

// Groups are combined with AND, each one removing indexes from the list it is given. The three
// records have ratings 1 to 3, years 2018 to 2020 and dates around the turn of 2019, with the
// middle one undated, so each expected list can be read off directly.
TEST (RelatedTrackFilter, GroupsNarrowTheIndexList)
{
    CandidateList records;
    records.add (relatedTrack (kFile, 1)).date = "2019-12-31";
    records.add (relatedTrack (kFile, 2)).date = "";
    records.add (relatedTrack (kFile, 3)).date = "2020-01-01";
    for (std::size_t i = 0; i < 3; ++i)
    {
        records.owned[i]->rating = (std::uint16_t) (i + 1);
        records.owned[i]->year = (std::uint16_t) (2018 + i);
    }
    const auto all = std::vector<std::int32_t> { 0, 1, 2 };

    db::RelatedTrackFilter filter (records.pointers);
    std::vector<std::int32_t> empty;
    filter.addCriteria (db::RelatedTrackCriteria::single (db::RelatedTrackField::rating, 9, db::FilterCondition::atLeast, 0, false));
    // An empty list going in has nothing to narrow and must come out empty.
    filter.apply (empty);
    EXPECT_TRUE (empty.empty());

    const auto applied = [&] (std::vector<db::RelatedTrackCriteria> groups)
    {
        // A fresh filter for each call, since added groups stay with their filter, and a copy of
        // `all`, since applying changes the list.
        db::RelatedTrackFilter f (records.pointers);
        for (auto& group : groups)
            f.addCriteria (group);
        auto indexes = all;
        f.apply (indexes);
        return indexes;
    };
    using Indexes = std::vector<std::int32_t>;
    // A rating "at most 3" holds for nothing.
    EXPECT_EQ (applied ({ db::RelatedTrackCriteria::single (db::RelatedTrackField::rating, 3, db::FilterCondition::atMost, 0, false) }), Indexes {});
    // Between 2019-01-01 and 2019-12-31: the last day stays, the undated goes.
    db::RelatedTrackCriteria dates;
    dates.field = db::RelatedTrackField::date;
    dates.numeric = true;
    db::FilterCondition between;
    between.op = db::FilterCondition::between;
    between.dateLow = db::relatedDateMilliseconds ("2019-01-01");
    // The upper bound is inclusive: record 0 is dated on that very day and stays, while record 2
    // is one day later and goes.
    between.dateHigh = db::relatedDateMilliseconds ("2019-12-31");
    dates.addCondition (between);
    // Adding an equal condition again is ignored, so the group still holds one.
    dates.addCondition (between);
    EXPECT_EQ (dates.conditions.size(), 1u);
    EXPECT_EQ (applied ({ dates }), Indexes { 0 });
    // Two groups act as AND.
    const auto years = db::RelatedTrackCriteria::single (db::RelatedTrackField::year, 2019, db::FilterCondition::atLeast, 0, false);
    const auto rated = db::RelatedTrackCriteria::single (db::RelatedTrackField::rating, 2, db::FilterCondition::atLeast, 0, false);
    EXPECT_EQ (applied ({ years }), (Indexes { 1, 2 }));
    // The years keep records 1 and 2 and the dates keep record 0, so no record passes both.
    EXPECT_EQ (applied ({ years, dates }), Indexes {});
    EXPECT_EQ (applied ({ years, rated }), (Indexes { 1, 2 }));
    // A group without conditions, or numeric on a text field, keeps nothing.
    EXPECT_EQ (applied ({ db::RelatedTrackCriteria {} }), Indexes {});
    EXPECT_EQ (applied ({ db::RelatedTrackCriteria::single (db::RelatedTrackField::title, 0, db::FilterCondition::atLeast, 0, false) }), Indexes {});
}
