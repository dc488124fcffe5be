// Slip mode on a deck measured against an unslipped reference deck playing
// the same track from the same moment: a scratch, a held hot cue and a slip
// reverse run over the track, and the deck lands where the reference is.
#include "DeckTestRig.h"

#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Core/OutputWaitState.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
using decktest::DeckRig;
using decktest::position;
using decktest::playing;
using vqxfrm::DjPlayerUnit;
using vqxfrm::SlipBackGroundPlayer;

constexpr int kSlipBeat = 22050; // one beat at 120 BPM
constexpr int kSlipBlock = 512;

// Both decks load `path` and start together; `first` and `second` hold
// what each played so far.
struct SlipPair
{
    explicit SlipPair (DeckRig& r, const std::string& path, int gridBeats = 0) : rig (r)
    {
        if (gridBeats > 0)
        {
            rig.loadGridded (0, path, 120.0, gridBeats);
            rig.loadGridded (1, path, 120.0, gridBeats);
        }
        else
        {
            rig.command ("0 deck1 load " + path + "\n0 deck2 load " + path);
            rig.renderEach (2, first, second);
        }
        rig.command ("0 deck1 vinyl off\n0 deck2 vinyl off\n0 deck1 play\n0 deck2 play");
    }

    void render (int blocks) { rig.renderEach (blocks, first, second); }
    int gap() { return position (rig.deck (0)) - position (rig.deck (1)); }

    DeckRig& rig;
    std::vector<float> first, second;
};

// The first sample from `from` on where the deck is heard at under a tenth
// of the reference while the reference is loud: the dip of a fade.
bool fadeDipIn (const std::vector<float>& deck, const std::vector<float>& reference, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < std::min (to, deck.size()); ++i)
        if (std::abs (reference[i]) > 0.3f && std::abs (deck[i]) < 0.03f)
            return true;
    return false;
}

float largestDifference (const std::vector<float>& a, const std::vector<float>& b, std::size_t from, std::size_t to)
{
    float d = 0.0f;
    for (std::size_t i = from; i < std::min ({ to, a.size(), b.size() }); ++i)
        d = std::max (d, std::abs (a[i] - b[i]));
    return d;
}

TEST (DeckSlip, AScratchReleasedLandsAtOnceWhereTheTrackWouldBeOnlyWithSlipOn)
{
    struct Case
    {
        bool slip;
        float speed;
    };
    for (const auto c : { Case { true, -0.5f }, Case { true, 2.0f }, Case { true, -1.5f }, Case { false, -0.5f } })
    {
        SCOPED_TRACE (testing::Message() << "slip " << c.slip << " speed " << c.speed);
        DeckRig rig (kSlipBlock);
        SlipPair pair (rig, rig.writeSamples ("clicks.wav", decktest::clickTrack (kSlipBeat, 20.0)));
        if (c.slip)
            rig.command ("0 deck1 slip on");
        pair.render (80);
        ASSERT_EQ (pair.gap(), 0);

        const int began = position (rig.deck (0));
        rig.command ("0 deck1 scratch " + std::to_string (c.speed));
        const int scratchBlocks = (2 * 44100 + kSlipBlock - 1) / kSlipBlock; // 2 s
        pair.render (scratchBlocks);
        EXPECT_EQ (rig.deck (0).getSlipBehavior()->getBackGroundPlayer().isRunning(), c.slip);
        // The deck's time with slip counted is the track's, not the scratch's.
        if (c.slip)
        {
            EXPECT_NEAR (rig.deck (0).refDjPlayerState()->getElapsedTimeMs (true),
                         rig.deck (1).refDjPlayerState()->getElapsedTimeMs (true), 1);
        }
        rig.command ("0 deck1 stopscratch");
        const std::size_t landed = pair.first.size();
        pair.render (1);

        if (! c.slip)
        {
            // Exactly as without slip: the deck plays on from where the
            // scratch left it.
            EXPECT_GT (std::abs (pair.gap()), 44100);
            EXPECT_EQ (rig.deck (0).getSlipBehavior()->getBackGroundPlayer().getState(), SlipBackGroundPlayer::kIdle);
            continue;
        }
        EXPECT_NEAR (position (rig.deck (0)) - began, scratchBlocks * kSlipBlock + kSlipBlock, 1);
        EXPECT_LE (std::abs (pair.gap()), 1);
        EXPECT_FALSE (rig.deck (0).getSlipBehavior()->getBackGroundPlayer().isRunning());

        // At once and without a fade: from the landing block on the deck
        // sounds as the reference does, click for click within 1 ms.
        pair.render (200);
        const auto own = decktest::clicksIn (pair.first, landed);
        const auto reference = decktest::clicksIn (pair.second, landed);
        ASSERT_GE (reference.size(), 3u);
        ASSERT_EQ (own.size(), reference.size());
        for (std::size_t i = 0; i < own.size(); ++i)
            EXPECT_LE (std::abs (static_cast<long> (own[i]) - static_cast<long> (reference[i])), 44) << i;
        EXPECT_LT (largestDifference (pair.first, pair.second, landed + kSlipBlock, pair.first.size()), 0.05f);
    }
}

TEST (DeckSlip, AHeldHotCueReturnsWithAFadeAtOnceOrAtTheNextGridPointWithQuantise)
{
    for (const bool quantise : { false, true })
    {
        SCOPED_TRACE (quantise ? "quantise, wait mode" : "no quantise");
        DeckRig rig (kSlipBlock);
        SlipPair pair (rig, rig.writeSine ("tone.wav", 441.0, 30.0), 60);
        // A hot cue on beat 40 (20 s).
        rig.command ("0 deck1 hotcueat 0 20000 -1\n0 deck1 slip on");
        if (quantise)
            rig.command ("0 deck1 quantize on\n0 deck1 qmode wait");
        pair.render (100);

        rig.command ("0 deck1 hotcue 0");
        pair.render (90);
        EXPECT_GT (position (rig.deck (0)), 882000);
        EXPECT_TRUE (rig.deck (0).getSlipBehavior()->getBackGroundPlayer().isRunning());
        EXPECT_EQ (rig.deck (0).getSlipBehavior()->getLaunchedHotCue(), 0);

        const int releasedAt = position (rig.deck (0));
        rig.command ("0 deck1 stophotcue 0");
        const std::size_t released = pair.first.size();
        int landedBlock = -1;
        pair.rig.renderEach (60, pair.first, pair.second, [&] (int i) {
            if (landedBlock < 0 && std::abs (pair.gap()) <= kSlipBlock)
                landedBlock = i;
        });
        ASSERT_GE (landedBlock, 0);
        EXPECT_LE (std::abs (pair.gap()), 1);
        EXPECT_EQ (rig.deck (0).getSlipBehavior()->getLaunchedHotCue(), -1);
        EXPECT_EQ (rig.deck (0).getOutputWaitState()->getPendingKind(), 0);

        const std::size_t landing = released + static_cast<std::size_t> (landedBlock) * kSlipBlock;
        if (! quantise)
        {
            EXPECT_EQ (landedBlock, 0);
        }
        else
        {
            // The deck played the hot cue on to the next beat and returned in
            // the block that reaches it.
            const int nextBeat = (releasedAt / kSlipBeat + 1) * kSlipBeat;
            const int blocksToBeat = (nextBeat - releasedAt) / kSlipBlock;
            EXPECT_NEAR (landedBlock, blocksToBeat, 1);
        }
        EXPECT_TRUE (fadeDipIn (pair.first, pair.second, landing, landing + 2 * kSlipBlock));
        EXPECT_LT (largestDifference (pair.first, pair.second, landing + 2 * kSlipBlock, pair.first.size()), 0.01f);
    }
}

TEST (DeckSlip, ASlipReverseEndsByItselfEightBeatsBackAndLandsOnTheTrack)
{
    DeckRig rig (kSlipBlock);
    SlipPair pair (rig, rig.writeSine ("tone.wav", 441.0, 30.0), 60);
    pair.render (120); // about 1.4 beats in: too early for a limit
    rig.command ("0 deck1 slipreverse");
    pair.render (2);
    EXPECT_EQ (rig.deck (0).getSlipBehavior()->getReverseLimit(), -1);
    rig.command ("0 deck1 forward");
    pair.render (4);
    EXPECT_LE (std::abs (pair.gap()), 1);

    pair.render (700); // past beat 10
    const int reversedAt = position (rig.deck (0));
    rig.command ("0 deck1 slipreverse");
    pair.render (4); // the direction turns after a fade
    const int limit = rig.deck (0).getSlipBehavior()->getReverseLimit();
    // Eight beats before where the reverse took hold (after its fade, a
    // block or so after the command).
    EXPECT_NEAR (limit, reversedAt - 8 * kSlipBeat, 2 * kSlipBlock);
    EXPECT_TRUE (rig.deck (0).getSlipBehavior()->isReverseSlip());

    // Eight beats backward take four seconds; then the deck lands forward
    // on the reference.
    pair.render (4 * 44100 / kSlipBlock - 8);
    EXPECT_TRUE (rig.deck (0).getPlayState()->reverse.load());
    pair.render (12);
    EXPECT_FALSE (rig.deck (0).getPlayState()->reverse.load());
    EXPECT_FALSE (rig.deck (0).getSlipBehavior()->isReverseSlip());
    EXPECT_LE (std::abs (pair.gap()), 1);
}

TEST (DeckSlip, SlipModeSwitchesAreRefusedWhileSlicingAndLeavingStopsTheRunWithoutAJump)
{
    DeckRig rig (kSlipBlock);
    SlipPair pair (rig, rig.writeSine ("tone.wav", 441.0, 30.0));
    auto& slip = *rig.deck (0).getSlipBehavior();
    rig.command ("0 deck1 slip on\n0 deck1 scratch -1");
    pair.render (40);
    ASSERT_TRUE (slip.getBackGroundPlayer().isRunning());
    const int held = position (rig.deck (0));

    // Leaving slip mode stops the background run where the deck stands.
    rig.command ("0 deck1 slip off");
    pair.render (1);
    EXPECT_FALSE (slip.getBackGroundPlayer().isRunning());
    EXPECT_NEAR (position (rig.deck (0)), held, 1);

    slip.setSlicing (true);
    rig.command ("0 deck1 slip on");
    pair.render (1);
    EXPECT_FALSE (slip.isManualSlip());
    slip.setSlicing (false);
}

} // namespace

namespace
{
TEST (DeckSlip, TheHotCueSamplerIsHeldOffWhileSlipIsOn)
{
    for (const bool slipOn : { false, true })
    {
        SCOPED_TRACE (slipOn ? "slip on" : "slip off");
        DeckRig rig (kSlipBlock);
        auto& deck = rig.deck (0);
        rig.command ("0 deck1 load " + rig.writeSine ("tone.wav", 441.0, 10.0));
        rig.render (2);
        rig.command (std::string ("0 deck1 hotcueat 0 1000 -1\n0 deck1 slip ") + (slipOn ? "on" : "off"));
        rig.render (2);
        rig.command ("0 deck1 hotcue 0");
        rig.render (4);
        // A stopped deck plays a launched hot cue while it is held, unless
        // slip mode holds the position for itself.
        EXPECT_EQ (decktest::cues (deck).hotCueSamplerNo, slipOn ? -1 : 0);
        EXPECT_EQ (playing (deck), ! slipOn);
    }
}
} // namespace

namespace
{
TEST (DeckSlip, LeavingAnActiveLoopLandsOnTheTrackAsLeavingAManualLoopDoes)
{
    for (const bool active : { true, false })
    {
        SCOPED_TRACE (active ? "active loop" : "manual loop");
        DeckRig rig (kSlipBlock);
        SlipPair pair (rig, rig.writeSamples ("clicks.wav", decktest::clickTrack (kSlipBeat, 8.0)));
        rig.command (std::string ("0 deck1 slip on\n") + (active ? "0 deck1 activeloops 1000-1500" : ""));
        // Played across the in point (or set there by hand), then held for
        // a second and a half.
        while (position (rig.deck (0)) < 44100)
            pair.render (1);
        if (! active)
            rig.command ("0 deck1 loop 1000 1500");
        pair.render (130);
        ASSERT_TRUE (decktest::runningLoop (rig.deck (0)).isValidLoop());
        EXPECT_TRUE (rig.deck (0).getSlipBehavior()->getBackGroundPlayer().isRunning());
        ASSERT_GT (std::abs (pair.gap()), 44100);

        rig.command ("0 deck1 exitloop");
        const std::size_t left = pair.first.size();
        pair.render (4);
        EXPECT_FALSE (decktest::runningLoop (rig.deck (0)).isValidLoop());
        EXPECT_LE (std::abs (pair.gap()), 1) << "the deck plays " << pair.gap() << " samples off the track";

        // Past the return's fade, click for click with the unslipped deck.
        pair.render (100);
        const auto own = decktest::clicksIn (pair.first, left + 4 * kSlipBlock);
        const auto reference = decktest::clicksIn (pair.second, left + 4 * kSlipBlock);
        ASSERT_GE (reference.size(), 2u);
        ASSERT_EQ (own.size(), reference.size());
        for (std::size_t i = 0; i < own.size(); ++i)
            EXPECT_LE (std::abs (static_cast<long> (own[i]) - static_cast<long> (reference[i])), 1) << i;
    }
}
} // namespace
