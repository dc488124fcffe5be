// Quantised cue actions on a click track gridded at 120 BPM (a beat every
// 22,050 samples from sample 0): memory cues snap to the nearest beat, hot
// cues jump on the next beat (wait) or at once at the play head's phase
// (move), and a halved loop is entered at the same phase.
#include "DeckTestRig.h"

#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Core/OutputWaitState.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using decktest::DeckRig;
using decktest::cues;
using decktest::position;
using Beats = vqxfrm::Fraction<unsigned short>;

constexpr int kQuantBeat = 22050;

// Where `sample` lies in its beat (0 .. kQuantBeat - 1).
int phaseOf (int sample)
{
    return ((sample % kQuantBeat) + kQuantBeat) % kQuantBeat;
}

// Every click from `from` on lies on the output's beat lattice that starts
// at `anchor` (within 2 samples): the deck never left the beat.
void expectClicksOnTheBeat (const std::vector<float>& out, std::size_t from, std::size_t anchor)
{
    const auto clicks = decktest::clicksIn (out, from);
    ASSERT_GE (clicks.size(), 3u);
    for (auto at : clicks)
    {
        const long offset = static_cast<long> ((at - anchor) % kQuantBeat);
        EXPECT_LE (std::min (offset, kQuantBeat - offset), 2) << "click at output sample " << at;
    }
}

TEST (DeckQuantize, AMemoryCueSetOnAPausedDeckGoesToTheNearestBeatAndTakesThePlayHead)
{
    struct Case
    {
        int asked, expected;
    };
    for (const auto c : { Case { 10000, 0 }, Case { 11024, 0 }, Case { 11025, 22050 }, Case { 33074, 22050 },
                          Case { 33075, 44100 }, Case { 100000, 110250 } })
    {
        SCOPED_TRACE (c.asked);
        DeckRig rig;
        auto& deck = rig.deck (0);
        rig.loadGridded (0, rig.writeSamples ("clicks.wav", decktest::clickTrack (kQuantBeat, 20.0)), 120.0, 40);
        rig.command ("0 deck1 quantize on");
        deck.getCore().doMovePlayingPos (nullptr, c.asked == 100000 ? 120000 : 100000, false);
        rig.render (1);
        deck.getCueBehaveDispatcher()->reqSetCurrentCue (nullptr, c.asked, -1, false, true, { false, Beats (0, 1) });
        rig.render (2);
        EXPECT_EQ (cues (deck).currentCue.getInPoint(), c.expected);
        EXPECT_EQ (position (deck), c.expected);
    }
}

TEST (DeckQuantize, AHotCueWaitsForTheNextBeatOrMovesAtOnceAtThePlayHeadsPhase)
{
    for (const bool wait : { true, false })
    {
        SCOPED_TRACE (wait ? "wait mode" : "move mode");
        DeckRig rig;
        auto& deck = rig.deck (0);
        rig.loadGridded (0, rig.writeSamples ("clicks.wav", decktest::clickTrack (kQuantBeat, 30.0)), 120.0, 60);
        const int hot = 20 * kQuantBeat; // on beat 20
        rig.command (std::string ("0 deck1 hotcueat 0 10000 -1\n0 deck1 vinyl off\n0 deck1 quantize on\n0 deck1 qmode ")
                     + (wait ? "wait" : "move") + "\n0 deck1 play");
        std::vector<float> out;
        // Launched about a quarter beat after beat 2.
        while (position (deck) < 2 * kQuantBeat + kQuantBeat / 4 - 256)
            rig.render (1, &out);
        const int launchedAt = position (deck);
        ASSERT_NEAR (phaseOf (launchedAt), kQuantBeat / 4, 512);
        const std::size_t launchOutput = out.size();
        ASSERT_EQ (deck.launchHotCue (nullptr, 0, false, vqxfrm::IDjPlayerControl::kNoKeyChange), 1);

        if (wait)
        {
            // Plays on to beat 3, then on from the hot cue: the deck stands
            // where beat 3 would have led it.
            const int nextBeat = 3 * kQuantBeat;
            const int blocks = (nextBeat - launchedAt) / 512;
            rig.render (blocks - 1, &out);
            EXPECT_LT (position (deck), nextBeat);
            EXPECT_EQ (deck.getOutputWaitState()->getPendingKind(), 1);
            rig.render (3, &out);
            const int played = launchedAt + (blocks + 2) * 512;
            EXPECT_NEAR (position (deck), hot + (played - nextBeat), 1);
            EXPECT_EQ (deck.getOutputWaitState()->getPendingKind(), 0);
        }
        else
        {
            // Within the next block, at the hot cue plus the play head's
            // place in its beat.
            rig.render (1, &out);
            EXPECT_NEAR (position (deck), hot + phaseOf (launchedAt + 512), 1);
        }
        rig.render (200, &out);
        // The clicks keep the beat the deck had before the launch.
        expectClicksOnTheBeat (out, launchOutput, decktest::clicksIn (out, 1).front());
    }
}

TEST (DeckQuantize, HalvingALoopInItsLastHalfEntersTheShorterLoopAtTheSamePhaseInMoveMode)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    rig.loadGridded (0, rig.writeSamples ("clicks.wav", decktest::clickTrack (kQuantBeat, 20.0)), 120.0, 40);
    // Beats 4 to 8.
    rig.command ("0 deck1 vinyl off\n0 deck1 play\n0 deck1 loop 2000 4000");
    std::vector<float> out;
    rig.render (2, &out);
    while (position (deck) < 88200 + 2 * kQuantBeat + 3000)
        rig.render (1, &out);
    ASSERT_LT (position (deck), 88200 + 4 * kQuantBeat - 2048);

    rig.command ("0 deck1 quantize on\n0 deck1 qmode move");
    const int cutAt = position (deck);
    const std::size_t cutOutput = out.size();
    rig.command ("0 deck1 loopcut");
    rig.render (1, &out);
    EXPECT_EQ (cues (deck).currentLoop.getOutPoint(), 88200 + 2 * kQuantBeat);
    EXPECT_GE (position (deck), 88200);
    EXPECT_LT (position (deck), 88200 + 2 * kQuantBeat);
    EXPECT_EQ (phaseOf (position (deck)), phaseOf (cutAt + 512));

    // From then on it loops the two beats, still on the beat.
    rig.render (400, &out);
    EXPECT_GE (position (deck), 88200);
    EXPECT_LT (position (deck), 88200 + 2 * kQuantBeat);
    // (The loop's own start jumped off the beat: the lattice is the one the
    // deck played in the loop before the cut.)
    expectClicksOnTheBeat (out, cutOutput, decktest::clicksIn (out, 4096).front());
}

TEST (DeckQuantize, QuantiseOffPutsThePlainBehaviourBack)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    rig.loadGridded (0, rig.writeSamples ("clicks.wav", decktest::clickTrack (kQuantBeat, 20.0)), 120.0, 40);
    rig.command ("0 deck1 quantize on");
    rig.render (1);
    EXPECT_TRUE (deck.getCueBehaveDispatcher()->refBehavior().isQuantized());
    rig.command ("0 deck1 quantize off");
    rig.render (1);
    EXPECT_FALSE (deck.getCueBehaveDispatcher()->refBehavior().isQuantized());
    deck.getCore().doMovePlayingPos (nullptr, 100000, false);
    deck.getCueBehaveDispatcher()->reqSetCurrentCue (nullptr, 10000, -1, false, true, { false, Beats (0, 1) });
    rig.render (1);
    EXPECT_EQ (cues (deck).currentCue.getInPoint(), 10000);
}

} // namespace
