/*
 * Runs the first-phrase estimates, the section labels, the boundary extension and the decoding of
 * phrase codes on short made-up series with known answers. Four beats make a bar and results count
 * from 1, so 32 quiet beats from beat 1 are eight bars and the step falls on bar 9. The estimates
 * are checked alone first and then through the function that combines them.
 */
#include "Source/analysis/Phrase/BoundaryExtension.h"
#include "Source/analysis/Phrase/FirstPhraseEstimate.h"
#include "Source/analysis/Phrase/SectionLabels.h"
#include "Source/analysis/Phrase/StageDWork.h"

#include "PhraseSeries.h"

#include <gtest/gtest.h>

#include <vector>

namespace stagedkernels
{
using namespace phraseseries;

// `quiet` values of `low` followed by `loud` values of 1.0.
std::vector<double> stepUp (int quiet, double low, int loud)
{
    // Parentheses pick the count-and-value constructor; braces would ask for a list of two
    // elements. A count of 0 is allowed and leaves only the loud part.
    std::vector<double> v ((std::size_t) quiet, low);
    v.insert (v.end(), (std::size_t) loud, 1.0);
    return v;
}
} // namespace stagedkernels

using namespace stagedkernels;

TEST (FirstPhraseVote, ScoresAgreementPlaceNeighboursAndPlausibleIntros)
{
    struct Case
    {
        std::array<std::int32_t, 4> estimates;
        std::int32_t chosen;
        double score1, score2;
    };
    // Three 9s win whether the fourth estimate is a 5 or a 0, but four estimates of 1 agree and
    // still choose 0.
    for (const Case c : { Case { { 8, 9, 0, 0 }, 9, 2.26, 2.8 }, Case { { 5, 9, 0, 0 }, 5, 2.5, 1.85 },
                          Case { { 9, 9, 9, 5 }, 9, 0.0, 0.0 }, Case { { 0, 9, 9, 9 }, 9, 0.0, 0.0 },
                          Case { { 1, 1, 1, 1 }, 0, 0.0, 0.0 } })
    {
        // Zeroed for each case, so no score carries over from the case before, and an expected 0.0
        // also holds where vote writes none.
        std::array<double, 4> scores {};
        EXPECT_EQ (firstphrase::vote (c.estimates, std::vector<double> (28, 1.0), &scores), c.chosen)
            << c.estimates[0] << " " << c.estimates[1];
        EXPECT_NEAR (scores[0], c.score1, 1e-12) << c.estimates[0];
        EXPECT_NEAR (scores[1], c.score2, 1e-12) << c.estimates[1];
    }
}

TEST (FirstPhraseEstimates, IntroProfileEnergyJumpAndBarSeries)
{
    struct Profile
    {
        int quiet;
        std::int32_t estimate;
    };
    // Each profile has 112 values, so only the place of the step varies: 32 / 4 + 1 = 9 and 8 / 4
    // + 1 = 3. Without a step, all loud or all quiet, the estimate is bar 1.
    for (const Profile p : { Profile { 32, 9 }, Profile { 8, 3 }, Profile { 0, 1 }, Profile { 112, 1 } })
        EXPECT_EQ (firstphrase::introProfileEstimate (stepUp (p.quiet, 0.0, 112 - p.quiet)), p.estimate) << p.quiet;

    // Eight bars at a fraction of the rest: a jump of 2.2 counts, 1.8 not.
    struct Jump
    {
        double low;
        std::int32_t estimate;
    };
    // An estimate of 0 means that no bar was found, unlike the intro profile, which falls back to
    // 1.
    for (const Jump j : { Jump { 0.45, 9 }, Jump { 0.55, 0 } })
        EXPECT_EQ (firstphrase::energyJumpEstimate (stepUp (32, j.low, 96), 1), j.estimate) << j.low;

    for (const bool seriesB : { true, false })
    {
        auto bars = stepUp (8, 0.2, 24);
        std::vector<double> ratios;
        EXPECT_EQ (firstphrase::barSeriesEstimate (bars, seriesB, ratios), 9) << seriesB;
        // Index 8 is bar 9, the first loud one, and its ratio is 1.0 / 0.2.
        EXPECT_DOUBLE_EQ (ratios[8], 5.0);
    }
}

TEST (FirstPhraseEstimates, AgreeingEstimatesGiveTheBeatOfTheFirstPhrase)
{
    // Eight quiet bars from the second beat: every estimate says bar 9.
    const std::int32_t f = 2;
    // The level series has one quiet value more than the profile, for the beat ahead of f. Bar 9
    // then begins at beat 2 + 8 * 4 = 34.
    DoubleSeries level (stepUp (33, 0.45, 96)), profile (stepUp (32, 0.0, 96));
    DoubleSeries seriesB (stepUp (8, 0.2, 24)), seriesC (stepUp (8, 0.2, 24));
    AnalysisIntArray candidates;
    std::int32_t beat = 0, found = 0;
    ASSERT_TRUE (songStructureFindFirstPhrase (level, seriesB, seriesC, f, profile, candidates, beat, found));
    EXPECT_EQ (found, 1);
    EXPECT_EQ (beat, f + 32);
    EXPECT_EQ (asVector (candidates), (std::vector<std::int32_t> { 34, 34, 34, 34 }));
}

TEST (SectionLabels, FewSectionsAndEqualLevels)
{
    struct Case
    {
        std::vector<std::int32_t> bounds;
        std::vector<std::int32_t> codes;
    };
    const DoubleSeries beats (std::vector<double> (200, 1.0));
    // With equal levels only the position decides: the first section is 10, the last 60 and one in
    // between 50. A lone section counts as the first.
    for (const auto& c : { Case { { 1 }, { 10 } }, Case { { 1, 33 }, { 10, 60 } },
                           Case { { 1, 33, 65 }, { 10, 50, 60 } } })
    {
        IntSeries bounds (c.bounds);
        DoubleSeries p (std::vector<double> (c.bounds.size(), 0.5)), q (std::vector<double> (c.bounds.size(), 0.5));
        AnalysisIntArray codes;
        std::int32_t fewSwings = -1;
        ASSERT_TRUE (labelSections (bounds, p, q, beats, beats, codes, fewSwings));
        EXPECT_EQ (asVector (codes), c.codes);
        EXPECT_EQ (fewSwings, 1);
    }
}

TEST (SectionLabels, ALoudSectionAfterQuietOnesIsStrongAndZeroLevelsAreGuarded)
{
    IntSeries bounds ({ 1, 33, 97, 129, 161, 225 });
    DoubleSeries p ({ 0.0, 1.0, 0.2, 0.4, 1.0, 0.3 }), q ({ 0.2, 1.0, 0.3, 0.5, 1.0, 0.3 });
    const DoubleSeries beats (std::vector<double> (260, 1.0));
    AnalysisIntArray codes;
    std::int32_t fewSwings = -1;
    ASSERT_TRUE (labelSections (bounds, p, q, beats, beats, codes, fewSwings));
    // Both sections at full level get 40. The 0.4 leading into the second gets 30, while the 0.2
    // after the first gets 50.
    EXPECT_EQ (asVector (codes), (std::vector<std::int32_t> { 10, 40, 50, 30, 40, 60 }));
    // The zero is replaced in the caller's own array, so p cannot be const here.
    EXPECT_EQ (p.data[0], 0.003);
}

TEST (BoundaryExtension, RunsOfBarsKeepTheirLastAndBarOneLeads)
{
    // Twelve bars leave no window long enough to search after bar 10: the
    // candidate bars 8, 9 and 10 leave bar 10, after bar 1.
    const DoubleSeries flat (std::vector<double> (12, 1.0));
    // These are beats: (29 - 1) / 4 + 1 = 8, and likewise 33 and 37 start bars 9 and 10. The 0
    // yields no boundary.
    IntSeries candidates ({ 29, 33, 37, 0 });
    AnalysisIntArray boundaries;
    ASSERT_TRUE (phraseBoundaryExtend (flat, flat, flat, flat, flat, flat, flat, flat, flat, candidates, 1, 1, 1,
                                       boundaries));
    EXPECT_EQ (asVector (boundaries), (std::vector<std::int32_t> { 1, 37 }));
}

TEST (StageDResult, PhraseCodesDecodeIntoKindsAndWords)
{
    SongStructureContext context;
    staged::Work w (context);
    // Seven phrases: this vector, the five below and the codes hold one entry for each, matched by
    // index.
    w.starts = { 1, 33, 65, 97, 129, 161, 193 };
    w.extraBeat = { 0, 0, 0, 0, 0, 0, 0 };
    w.subA = { 0, 0, 40, 0, 0, 0, 0 };
    w.subB = { 0, 0, 0, 0, 80, 0, 0 };
    w.subC = { 0, 0, 0, 0, 88, 0, 0 };
    w.subD = { 0, 0, 0, 0, 92, 0, 0 };
    w.songEnd = 257;
    SongStructureResult r;

    // Moods 2 and 3: similar-phrase groups take kinds 2, 3, ... in order.
    w.mood = 2;
    // 61, 62 and 63 become kinds 2, 3 and 4, and the second 61 takes kind 2 again; 40 and 60 give
    // 9 and 10.
    w.codes = { 10, 61, 62, 61, 40, 60, 63 };
    staged::assembleResult (w, r);
    EXPECT_EQ (r.phraseKind, (std::vector<std::int32_t> { 1, 2, 3, 2, 9, 10, 4 }));
    EXPECT_EQ (r.phraseCount, 7);
    EXPECT_EQ (r.songEndBeat, 257);

    // Mood 1: a marked intro decodes its base code with the sub-mark's words.
    w.mood = 1;
    w.codes = { 20010, 441, 30011, 50, 332, 60, 0 };
    // The result is reused on purpose: its vectors must be replaced, since leftovers of the first
    // decoding would break the comparisons.
    staged::assembleResult (w, r);
    EXPECT_EQ (r.phraseKind, (std::vector<std::int32_t> { 1, 5, 1, 3, 2, 6, 0 }));
    EXPECT_EQ (r.unitOneFlag, (std::vector<std::int32_t> { 0, 1, 1, 0, 0, 0, 0 }));
    EXPECT_EQ (r.extendedCodeFlag, (std::vector<std::int32_t> { 0, 1, 0, 0, 1, 0, 0 }));
    EXPECT_EQ (r.subMarkFlag, (std::vector<std::int32_t> { 1, 0, 1, 0, 1, 0, 0 }));
    EXPECT_EQ (r.subMarkTwo, (std::vector<std::int32_t> { 1, 0, 0, 0, 1, 0, 0 }));
    // The third phrase takes its beat from subA, the fifth, whose subMarkTwo is set, from subB.
    // The first is marked too but has 0 in both.
    EXPECT_EQ (r.subMarkBeatA, (std::vector<std::int32_t> { 0, 0, 40, 0, 80, 0, 0 }));
    EXPECT_EQ (r.subMarkBeatC, (std::vector<std::int32_t> { 0, 0, 0, 0, 92, 0, 0 }));
}
