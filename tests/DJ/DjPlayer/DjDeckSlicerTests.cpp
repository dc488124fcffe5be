// The slicer on a click track gridded at 120 BPM (a beat every 22,050
// samples, each click 1,000 samples after its beat), against an unsliced
// reference deck started with it: a pressed unit is jumped to and rolled, a
// release rejoins the track where the reference is.
#include "DeckTestRig.h"

#include "Source/DJ/DjPlayer/Unit/Slicer/SlicerBehavior.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using decktest::DeckRig;
using decktest::position;
using Beats = vqxfrm::Fraction<unsigned short>;

constexpr int kSliceBeat = 22050;
constexpr int kSliceBlock = 512;
// Less than half a beat (11,025 samples), so a held unit that repeats its first half beat sounds
// its click once per pass.
constexpr int kClickOffset = 1000;

// Two decks hold the same file on the same grid and are started by one command script, so they
// stay in step until deck 1 is sliced. Deck 2 is never sliced and shows where the track would be.
struct SlicedPair
{
    // The beat count goes to the grid separately from the file's length in seconds, so a test can
    // give a long file a short grid.
    SlicedPair (DeckRig& r, int beats, double bpm = 120.0, double seconds = 30.0) : rig (r)
    {
        const auto path = rig.writeSamples ("clicks.wav", decktest::clickTrack (kSliceBeat, seconds, kClickOffset));
        rig.loadGridded (0, path, bpm, beats);
        rig.loadGridded (1, path, bpm, beats);
        rig.command ("0 deck1 vinyl off\n0 deck2 vinyl off\n0 deck1 play\n0 deck2 play");
    }

    // Both buffers grow with each call; a size taken before rendering therefore serves as the
    // start index of what comes next.
    void render (int blocks) { rig.renderEach (blocks, first, second); }
    // Signed, in samples: positive when deck 1 is ahead. Zero means it plays where the unsliced
    // track would.
    int gap() { return position (rig.deck (0)) - position (rig.deck (1)); }
    vqxfrm::SlicerBehavior& slicer() { return *rig.deck (0).getSlicerBehavior(); }

    // Held by reference, so the rig must outlive the pair; the tests declare it first.
    DeckRig& rig;
    std::vector<float> first, second;
};

TEST (DeckSlicer, ActivationNeedsMoreBeatsThanUnits)
{
    // Eight one-beat units need nine boundaries, beats 0 to 8. A grid of 8 beats ends at beat 7
    // and lacks the closing one, 9 beats just suffice, and 0 covers a track without a grid.
    for (const int beats : { 0, 8, 9 })
    {
        SCOPED_TRACE (beats);
        DeckRig rig (kSliceBlock);
        SlicedPair pair (rig, beats);
        pair.render (4);
        rig.command ("0 deck1 slicer on");
        pair.render (2);
        EXPECT_EQ (pair.slicer().isActive(), beats > 8);
        EXPECT_EQ (pair.slicer().getBoundary (0) >= 0, beats > 8);
    }
}

TEST (DeckSlicer, APressedUnitRollsAtOnceAndTheReleaseRejoinsTheTrackWhenTheBackgroundLeavesItsCell)
{
    DeckRig rig (kSliceBlock);
    SlicedPair pair (rig, 40);
    // Stops in beat 2, with well over a block left before beat 3, so the domain has to start at
    // 44,100.
    while (position (rig.deck (0)) < 2 * kSliceBeat + 6000)
        pair.render (1);
    rig.command ("0 deck1 slicer on");
    pair.render (1);
    ASSERT_TRUE (pair.slicer().isActive());
    // Eight one-beat units from the beat at or before the play head.
    const int start = pair.slicer().getBoundary (0);
    EXPECT_EQ (start, 2 * kSliceBeat);
    for (int i = 0; i <= 8; ++i)
        EXPECT_EQ (pair.slicer().getBoundary (i), start + i * kSliceBeat) << i;

    // Unit 3 without quantise: there within the next block.
    rig.command ("0 deck1 slice 3");
    pair.render (1);
    const int unit = start + 3 * kSliceBeat;
    EXPECT_GE (position (rig.deck (0)), unit);
    EXPECT_LE (position (rig.deck (0)), unit + kSliceBlock);
    EXPECT_EQ (pair.slicer().getRollingUnit(), 3);

    // Held, it repeats its first half beat: the unit's click every 11,025
    // samples of output.
    const std::size_t heldFrom = pair.first.size();
    // 120 blocks are 61,440 samples, about five and a half passes of 11,025, which leaves room for
    // the four clicks required below.
    for (int i = 0; i < 120; ++i)
    {
        pair.render (1);
        ASSERT_GE (position (rig.deck (0)), unit);
        ASSERT_LT (position (rig.deck (0)), unit + kSliceBeat / 2);
    }
    const auto clicks = decktest::clicksIn (pair.first, heldFrom);
    ASSERT_GE (clicks.size(), 4u);
    for (std::size_t i = 1; i < clicks.size(); ++i)
        EXPECT_NEAR (static_cast<double> (clicks[i] - clicks[i - 1]), kSliceBeat / 2.0, 1.0) << i;

    // Released: the deck rolls on until the background position leaves its
    // beat, then plays where the reference does.
    const int background = static_cast<int> (rig.deck (0).getSlipBehavior()->getBackGroundPlayer().getPosition());
    // While the unit rolls, the background player keeps advancing as if nothing had been pressed,
    // so it has to match the reference to within a sample.
    EXPECT_LE (std::abs (background - position (rig.deck (1))), 1);
    rig.command ("0 deck1 release");
    // The end of the beat the background is in. At 112,640 that is beat 5, ending at 132,300;
    // 19,660 samples remain, or 38 whole blocks.
    const int cellEnd = (background / kSliceBeat + 1) * kSliceBeat;
    const int blocksToCellEnd = (cellEnd - background) / kSliceBlock;
    // One block short of the cell's end, so the deck must still be rolling and far from the
    // reference. The four blocks after that carry the background across the boundary, and the gap
    // has to close.
    pair.render (blocksToCellEnd - 1);
    EXPECT_GT (std::abs (pair.gap()), kSliceBlock);
    pair.render (4);
    EXPECT_LE (std::abs (pair.gap()), 1);
    EXPECT_FALSE (pair.slicer().isUnitHeld());

    // Matching positions alone do not prove matching sound, so the clicks in the output are
    // compared too, to within 44 samples, about a millisecond. The casts to long keep the
    // difference signed when deck 1's click comes first.
    const std::size_t rejoined = pair.first.size();
    pair.render (150);
    const auto own = decktest::clicksIn (pair.first, rejoined);
    const auto reference = decktest::clicksIn (pair.second, rejoined);
    ASSERT_EQ (own.size(), reference.size());
    for (std::size_t i = 0; i < own.size(); ++i)
        EXPECT_LE (std::abs (static_cast<long> (own[i]) - static_cast<long> (reference[i])), 44) << i;
}

TEST (DeckSlicer, WithQuantiseAPressedUnitWaitsForTheNextHalfBeat)
{
    DeckRig rig (kSliceBlock);
    SlicedPair pair (rig, 40);
    rig.command ("0 deck1 quantize on");
    while (position (rig.deck (0)) < 2 * kSliceBeat + 3000)
        pair.render (1);
    rig.command ("0 deck1 slicer on");
    pair.render (1);
    ASSERT_TRUE (pair.slicer().isActive());
    const int unit = pair.slicer().getBoundary (5);

    rig.command ("0 deck1 slice 5");
    const int pressedAt = position (rig.deck (0));
    // The next multiple of 11,025 after the press: pressed at 48,128, the jump is due at 55,125.
    const int halfBeat = ((pressedAt / (kSliceBeat / 2)) + 1) * (kSliceBeat / 2);
    int landedBlock = -1;
    // Half a beat is less than 22 blocks, so 40 are ample. Until the jump, the deck may not run
    // more than a block past the half beat.
    for (int i = 0; i < 40 && landedBlock < 0; ++i)
    {
        pair.render (1);
        if (position (rig.deck (0)) >= unit && position (rig.deck (0)) < unit + kSliceBeat)
            landedBlock = i;
        else
            ASSERT_LT (position (rig.deck (0)), halfBeat + kSliceBlock);
    }
    ASSERT_GE (landedBlock, 0);
    // It jumped exactly at the half beat: the unit plays as far in as the
    // reference has gone past that half beat.
    EXPECT_NEAR (position (rig.deck (0)) - unit, position (rig.deck (1)) - halfBeat, 1);
}

TEST (DeckSlicer, InLoopModeThePlayHeadWrapsInsideTheDomain)
{
    DeckRig rig (kSliceBlock);
    SlicedPair pair (rig, 40);
    while (position (rig.deck (0)) < 2 * kSliceBeat + 3000)
        pair.render (1);
    rig.command ("0 deck1 slicer on\n0 deck1 slicermode loop");
    pair.render (1);
    const int start = pair.slicer().getBoundary (0);
    const int end = pair.slicer().getBoundary (8);
    ASSERT_EQ (end - start, 8 * kSliceBeat);
    // About twelve beats, longer than the eight-beat domain, so the play head has to wrap at least
    // once.
    for (int i = 0; i < 12 * kSliceBeat / kSliceBlock; ++i)
    {
        pair.render (1);
        ASSERT_GE (position (rig.deck (0)), start);
        ASSERT_LT (position (rig.deck (0)), end);
    }
    EXPECT_GT (position (rig.deck (1)), end); // the reference went on
    EXPECT_EQ (pair.slicer().getBoundary (0), start);
}

TEST (DeckSlicer, BoundariesPastBeat8192WithEighthUnitsStayInOrder)
{
    // A beat every millisecond: beat 8,500 lies 8.5 s in.
    DeckRig rig (kSliceBlock);
    // At 60,000 BPM a beat is 44.1 samples, which brings beat numbers this high within a
    // ten-second file.
    SlicedPair pair (rig, 9000, 60000.0, 10.0);
    pair.slicer().setUnitWidth (Beats (1, 8), Beats (1, 16));
    while (position (rig.deck (0)) < 8500 * 44.1 + 10)
        pair.render (50);
    rig.command ("0 deck1 slicer on");
    pair.render (1);
    ASSERT_TRUE (pair.slicer().isActive());
    const int c = pair.slicer().getDomainStartBeat();
    // Counted in eighths, beat 8,192 is 65,536, one more than the unsigned short in Beats can
    // hold. The domain must start at or beyond it for the boundaries to exercise that range.
    ASSERT_GE (c, 8192);
    // Units are about 5.5 samples wide, so a tolerance of one sample still tells neighbouring
    // boundaries apart. With c at 8,500, boundary 4 belongs at 8,500.5 beats, near sample 374,872.
    for (int i = 0; i <= 8; ++i)
        EXPECT_NEAR (pair.slicer().getBoundary (i), (c + i / 8.0) * 44.1, 1.0) << i;
}

TEST (DeckSlicer, ADomainShorterThanABeatStaysWhereItIs)
{
    DeckRig rig (kSliceBlock);
    SlicedPair pair (rig, 40);
    // Four units of an eighth make a domain of half a beat, here 44,100 to 55,125.
    pair.slicer().setUnitNum (4);
    pair.slicer().setUnitWidth (Beats (1, 8), Beats (1, 16));
    while (position (rig.deck (0)) < 2 * kSliceBeat + 100)
        pair.render (1);
    rig.command ("0 deck1 slicer on");
    pair.render (1);
    ASSERT_TRUE (pair.slicer().isActive());
    EXPECT_EQ (pair.slicer().getBoundary (0), 2 * kSliceBeat);
    EXPECT_EQ (pair.slicer().getBoundary (4), 2 * kSliceBeat + kSliceBeat / 2);

    // The play head runs past the half-beat domain (follow mode) and a
    // shift is asked for: the domain has no whole beat to move by.
    pair.slicer().shiftDomain (true);
    // 200 blocks are 102,400 samples, more than four beats, so the play head ends far outside the
    // domain while boundary 0 has to stay put.
    pair.render (200);
    EXPECT_GT (position (rig.deck (0)), 4 * kSliceBeat);
    EXPECT_EQ (pair.slicer().getBoundary (0), 2 * kSliceBeat);
}

TEST (DeckSlicer, WhileSlicingTheDeckRefusesHotCuesReversesAndNewLoops)
{
    DeckRig rig (kSliceBlock);
    SlicedPair pair (rig, 40);
    // Set before the slicer starts, so the launch below has a stored cue to refuse.
    rig.command ("0 deck1 hotcueat 0 1000 -1");
    pair.render (4);
    rig.command ("0 deck1 slicer on");
    pair.render (1);
    ASSERT_TRUE (pair.slicer().isActive());
    auto& deck = rig.deck (0);
    // The refusal's return value differs from call to call, 0 here and 1 for the next two, so the
    // state is checked as well after a few more blocks.
    EXPECT_EQ (deck.launchHotCue (nullptr, 0, false, vqxfrm::IDjPlayerControl::kNoKeyChange), 0);
    EXPECT_EQ (deck.changePlayDirection (nullptr, false, false), 1);
    EXPECT_EQ (deck.autoBeatLoop (nullptr, 1, Beats (4, 1), false, false), 1);
    EXPECT_EQ (deck.reloop (nullptr), 0);
    pair.render (4);
    EXPECT_FALSE (deck.getPlayState()->reverse.load());
    EXPECT_FALSE (decktest::runningLoop (deck).isValidLoop());
    // A launched cue or a reversal would have moved deck 1 away from the reference. Zero also
    // shows that switching the slicer on, with no unit pressed, leaves playback where it was.
    EXPECT_EQ (pair.gap(), 0);
}

TEST (DeckSlicer, LoadingATrackEndsTheSlicer)
{
    DeckRig rig (kSliceBlock);
    SlicedPair pair (rig, 40);
    pair.render (4);
    rig.command ("0 deck1 slicer on");
    pair.render (1);
    ASSERT_TRUE (pair.slicer().isActive());
    EXPECT_TRUE (rig.deck (0).getSlipBehavior()->isSlicing());
    // The new track has a grid of 10 beats, enough for the slicer to run on, so it is the load
    // itself that ends it. Both the slicer and the slip behaviour must drop their state, and the
    // boundaries go back to -1.
    rig.loadGridded (0, rig.writeSamples ("other.wav", decktest::clickTrack (kSliceBeat, 5.0)), 120.0, 10);
    EXPECT_FALSE (pair.slicer().isActive());
    EXPECT_FALSE (rig.deck (0).getSlipBehavior()->isSlicing());
    EXPECT_EQ (pair.slicer().getBoundary (0), -1);
}

} // namespace
