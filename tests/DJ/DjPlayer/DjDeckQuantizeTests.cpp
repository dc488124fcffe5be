// Quantised cue actions on a click track gridded at 120 BPM (a beat every
// 22,050 samples from sample 0): memory cues snap to the nearest beat, hot
// cues jump on the next beat (wait) or at once at the play head's phase
// (move), and a halved loop is entered at the same phase.
#include "DeckTestRig.h"

#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerQuantizePolicy.h"
#include "Source/DJ/DjPlayer/Unit/Core/OutputWaitState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
using decktest::DeckRig;
using decktest::cues;
using decktest::position;
using decktest::runningLoop;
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

//==============================================================================
// Quantised auto beat loops. The track clicks every tenth of a beat (2,205
// samples) from sample 300, so a loop of a whole number of tenths that keeps
// the play head's phase keeps the clicks on one lattice.
constexpr int kLoopClickSpacing = 2205;

void expectClicksOnLattice (const std::vector<float>& out, std::size_t anchor)
{
    const auto clicks = decktest::clicksIn (out, 1);
    ASSERT_GE (clicks.size(), 20u);
    for (auto at : clicks)
    {
        const long offset = (static_cast<long> (at) - static_cast<long> (anchor)) % kLoopClickSpacing;
        const long off = (offset + kLoopClickSpacing) % kLoopClickSpacing;
        EXPECT_LE (std::min (off, kLoopClickSpacing - off), 2) << "click at output sample " << at;
    }
}

// Renders single blocks until the play head reaches `sample` (within half a
// block), appending the output.
void playUntil (DeckRig& rig, int sample, std::vector<float>& out)
{
    auto& deck = rig.deck (0);
    while (position (deck) < sample - 256)
        rig.render (1, &out);
}

struct AutoLoopCase
{
    const char* name;
    const char* setup;     // a loop command given at beat 4 (empty: none)
    double atBeats;        // where the play head stands when `command` comes
    const char* command;   // the loop command under test
    bool wait;             // wait mode, else move mode
    double inBeats, outBeats;
    double jumpAtBeats;    // where the play head leaves the straight run (-1: the end of the next block)
    double stepBeats;      // the lattice the landing keeps the phase on
    // How far the landing may miss that phase: a loop entered by moving
    // finds the play head's place in its beat by the grid's whole
    // milliseconds, up to 1 ms off; every other entry is sample-exact.
    double tolerance = 2.0;
};

void runAutoLoopCase (const AutoLoopCase& c)
{
    SCOPED_TRACE (std::string (c.name) + (c.wait ? ", wait mode" : ", move mode"));
    DeckRig rig;
    auto& deck = rig.deck (0);
    rig.loadGridded (0, rig.writeSamples ("clicks.wav", decktest::clickTrack (kLoopClickSpacing, 30.0, 300)), 120.0,
                     60);
    rig.command (std::string ("0 deck1 vinyl off\n0 deck1 quantize on\n0 deck1 qmode ") + (c.wait ? "wait" : "move")
                 + "\n0 deck1 play");
    std::vector<float> out;
    const auto beat = [] (double beats) { return static_cast<int> (std::floor (beats * kQuantBeat)); };
    if (*c.setup != '\0')
    {
        playUntil (rig, beat (4.05), out);
        rig.command (std::string ("0 deck1 ") + c.setup);
        rig.render (1, &out);
        ASSERT_EQ (runningLoop (deck).getInPoint(), beat (4.0));
    }
    playUntil (rig, beat (c.atBeats), out);
    const int commandedAt = position (deck);
    rig.command (std::string ("0 deck1 ") + c.command);
    EXPECT_EQ (runningLoop (deck).getInPoint(), beat (c.inBeats));
    EXPECT_EQ (runningLoop (deck).getOutPoint(), beat (c.outBeats));

    // The play head runs straight on until the jump point, then lands at
    // the same phase on the step lattice counted from the loop's in point.
    const int jumpAt = c.jumpAtBeats < 0.0 ? commandedAt + rig.blockFrames() : beat (c.jumpAtBeats);
    const double step = c.stepBeats * kQuantBeat;
    const int in = runningLoop (deck).getInPoint();
    int straight = commandedAt;
    bool landed = false;
    for (int block = 0; block < 400 && ! landed; ++block)
    {
        rig.render (1, &out);
        straight += rig.blockFrames();
        if (position (deck) == straight)
        {
            ASSERT_LT (straight, jumpAt + rig.blockFrames()) << "no jump by the jump point";
            continue;
        }
        landed = true;
        EXPECT_GE (straight, jumpAt) << "jumped before the jump point";
        EXPECT_LT (straight - rig.blockFrames(), jumpAt) << "jumped after the jump point";
        const double landedPhase = std::fmod (position (deck) - in, step);
        const double straightPhase = std::fmod (straight - in, step);
        const double miss = std::abs (landedPhase - straightPhase);
        EXPECT_LE (std::min (miss, step - miss), c.tolerance)
            << "landed at " << position (deck) << " for " << straight;
    }
    EXPECT_TRUE (landed);
    EXPECT_EQ (deck.getOutputWaitState()->getPendingKind(), 0);

    rig.render (300, &out);
    EXPECT_GE (position (deck), runningLoop (deck).getInPoint());
    EXPECT_LT (position (deck), runningLoop (deck).getOutPoint());
    if (std::fmod (c.outBeats - c.inBeats, 0.1) < 1e-9 || std::fmod (c.outBeats - c.inBeats, 0.1) > 0.1 - 1e-9)
        expectClicksOnLattice (out, decktest::clicksIn (out, 1).front());
}

TEST (DeckQuantize, ANewBeatLoopStartsOnTheNearestBeatAndIsEnteredOnItsOwnLattice)
{
    for (const bool wait : { true, false })
        for (const auto& c : {
                 // The play head inside the new loop: it runs on into the loop's own wrap.
                 AutoLoopCase { "half a beat at 4.3 beats", "", 4.3, "autoloop 0.5", wait, 4.0, 4.5, 4.5, 0.5 },
                 // The nearest beat lies ahead: the play head plays into the loop.
                 AutoLoopCase { "half a beat at 4.6 beats", "", 4.6, "autoloop 0.5", wait, 5.0, 5.5, 5.5, 0.5 },
                 // Two beats from the nearest beat.
                 AutoLoopCase { "two beats at 4.3 beats", "", 4.3, "autoloop 2", wait, 4.0, 6.0, 6.0, 1.0 },
                 // Already past the loop's end: entered at the next quarter
                 // beat (wait) or within the next block (move).
                 AutoLoopCase { "a quarter beat at 4.4 beats", "", 4.4, "autoloop 0.25", wait, 4.0, 4.25,
                                wait ? 4.5 : -1.0, 0.25, wait ? 2.0 : 44.1 },
             })
            runAutoLoopCase (c);
}

TEST (DeckQuantize, AShortenedBeatLoopWhoseEndIsBehindThePlayHeadIsEnteredAtThePlayHeadsPhase)
{
    for (const bool wait : { true, false })
        for (const auto& c : {
                 // Two beats of four, 2.3 beats in: the next beat (wait) or the
                 // next block (move), on the beat lattice.
                 AutoLoopCase { "four to two beats", "autoloop 4", 6.3, "autoloop 2", wait, 4.0, 6.0,
                                wait ? 7.0 : -1.0, 1.0 },
                 // Halving by a loop cut takes the same way.
                 AutoLoopCase { "a loop cut of four beats", "autoloop 4", 6.3, "loopcut", wait, 4.0, 6.0,
                                wait ? 7.0 : -1.0, 1.0 },
                 // Half a beat: on the half-beat lattice.
                 AutoLoopCase { "four beats to half a beat", "autoloop 4", 6.3, "autoloop 0.5", wait, 4.0, 4.5,
                                wait ? 6.5 : -1.0, 0.5 },
                 // A longer loop keeps the play head where it is.
                 AutoLoopCase { "four to eight beats", "autoloop 4", 6.3, "autoloop 8", wait, 4.0, 12.0, 12.0, 1.0 },
             })
            runAutoLoopCase (c);
}

TEST (DeckQuantize, AWaitedLoopChangeHoldsTheOutputWaitStateUntilTheGridPoint)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    rig.loadGridded (0, rig.writeSamples ("clicks.wav", decktest::clickTrack (kLoopClickSpacing, 30.0, 300)), 120.0,
                     60);
    rig.command ("0 deck1 vinyl off\n0 deck1 quantize on\n0 deck1 play");
    std::vector<float> out;
    playUntil (rig, 4 * kQuantBeat + 1000, out);
    rig.command ("0 deck1 autoloop 4");
    playUntil (rig, 6 * kQuantBeat + 6615, out);
    rig.command ("0 deck1 autoloop 2");
    EXPECT_EQ (deck.getOutputWaitState()->getPendingKind(), 3);
    // With quantise's loop entry off the same change is the plain one: it
    // jumps at once to the in point.
    DeckRig plain;
    auto& other = plain.deck (0);
    plain.loadGridded (0, plain.writeSamples ("clicks.wav", decktest::clickTrack (kLoopClickSpacing, 30.0, 300)),
                       120.0, 60);
    plain.command ("0 deck1 vinyl off\n0 deck1 play");
    std::vector<float> ignored;
    while (position (other) < 4 * kQuantBeat + 1000 - 256)
        plain.render (1, &ignored);
    plain.command ("0 deck1 autoloop 4");
    while (position (other) < 6 * kQuantBeat + 6615 - 256)
        plain.render (1, &ignored);
    other.getQuantizePolicy()->quantizeOn = true;
    other.getQuantizePolicy()->targetEnables[2] = false;
    plain.command ("0 deck1 autoloop 2");
    EXPECT_EQ (other.getOutputWaitState()->getPendingKind(), 0);
    plain.render (3, &ignored);
    EXPECT_GE (position (other), 4 * kQuantBeat);
    EXPECT_LT (position (other), 4 * kQuantBeat + 8 * 512);
}

TEST (DeckQuantize, TheLaunchBlockingFlagMakesAQuantisedHotCueLaunchThePlainOne)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    rig.loadGridded (0, rig.writeSamples ("clicks.wav", decktest::clickTrack (kQuantBeat, 30.0)), 120.0, 60);
    const int hot = 20 * kQuantBeat;
    rig.command ("0 deck1 hotcueat 0 10000 -1\n0 deck1 vinyl off\n0 deck1 quantize on\n0 deck1 play");
    std::vector<float> out;
    playUntil (rig, 2 * kQuantBeat + kQuantBeat / 4, out);
    cues (deck).hotCueLaunchBlocked = true;
    ASSERT_EQ (deck.launchHotCue (nullptr, 0, false, vqxfrm::IDjPlayerControl::kNoKeyChange), 1);
    EXPECT_EQ (deck.getOutputWaitState()->getPendingKind(), 0);
    rig.render (3, &out);
    // Straight onto the hot cue, not to the next beat or at the head's phase.
    EXPECT_GE (position (deck), hot);
    EXPECT_LT (position (deck), hot + 3 * 512 + 100);
}

} // namespace

//==============================================================================
// Quantised entries at tempos whose beat is no whole number of milliseconds,
// over block sizes that do not divide a beat. The track clicks on every beat
// of its grid; each entry must land where the play head's place on the grid
// lattice of the entry's step is kept (within 1 sample), and the clicks
// after it stay on the beat the deck played before.
struct GridCase
{
    const char* name;
    const char* setup;   // given at beat 1.05 (empty: none); "{B}" stands for the time of beat B in ms
    double atBeats;      // where the play head stands when `command` comes
    const char* command; // the command under test
    bool wait;           // wait mode, else move mode
    double stepBeats;    // the lattice the landing keeps the play head's phase on
};

// `text` with each "{B}" replaced by the whole milliseconds of beat B.
std::string atBeatTimes (std::string text, double bpm)
{
    for (auto open = text.find ('{'); open != std::string::npos; open = text.find ('{'))
    {
        const auto close = text.find ('}', open);
        const double beats = std::stod (text.substr (open + 1, close - open - 1));
        text.replace (open, close - open + 1, std::to_string (static_cast<long> (std::floor (beats * 60000.0 / bpm))));
    }
    return text;
}

// How far `landed` misses the phase `straight` had on the lattice of
// `stepBeats` beats, in samples of a beat `beat` samples long.
double latticeMiss (int landed, int straight, double beat, double stepBeats)
{
    const double step = stepBeats * beat;
    const double miss = std::fmod (std::fmod (landed - straight, step) + step, step);
    return std::min (miss, step - miss);
}

// Plays `c` on a freshly loaded copy of the track at `path` (clicks on every
// quarter beat, a grid at `bpm`) and answers how far the landing missed.
double runGridCase (DeckRig& rig, const std::string& path, const GridCase& c, double bpm)
{
    const int blockFrames = rig.blockFrames();
    SCOPED_TRACE (std::string (c.name) + " at " + std::to_string (bpm) + " BPM, blocks of "
                  + std::to_string (blockFrames));
    const double beat = 44100.0 * 60.0 / bpm;
    auto& deck = rig.deck (0);
    // The case before may have left a loop running.
    rig.command ("0 deck1 pause");
    rig.loadGridded (0, path, bpm, 10);
    rig.command ("0 deck1 quantize off\n0 deck1 exitloop");
    rig.command (std::string ("0 deck1 vinyl off\n0 deck1 quantize on\n0 deck1 qmode ") + (c.wait ? "wait" : "move")
                 + "\n0 deck1 play");
    std::vector<float> out;
    // Each part is reached by a seek to 0.3 beat before it and played into.
    const auto runTo = [&] (double beats) {
        rig.command (atBeatTimes ("0 deck1 seek {" + std::to_string (beats - 0.3) + "}", bpm));
        while (position (deck) + blockFrames / 2 < beats * beat)
            rig.render (1, &out);
    };
    if (*c.setup != '\0')
    {
        runTo (1.05);
        rig.command (atBeatTimes (c.setup, bpm));
    }
    runTo (c.atBeats);
    const std::size_t commandOutput = out.size();
    int straight = position (deck);
    rig.command (std::string ("0 deck1 ") + atBeatTimes (c.command, bpm));

    double miss = -1.0;
    for (int block = 0; block < static_cast<int> (2.0 * beat) / blockFrames + 2 && miss < 0.0; ++block)
    {
        rig.render (1, &out);
        straight += blockFrames;
        if (position (deck) != straight)
            miss = latticeMiss (position (deck), straight, beat, c.stepBeats);
    }
    EXPECT_GE (miss, 0.0) << "the play head never left its straight run";
    EXPECT_LE (miss, 1.0) << "landed at " << position (deck) << " for " << straight;

    // The clicks after the landing, up to the next wrap of a loop (whose
    // ends given in whole milliseconds need not lie a whole number of beats
    // apart), keep the quarter-beat lattice of the last click before the
    // command.
    std::size_t until = out.size();
    for (int block = 0, last = position (deck); block < static_cast<int> (0.7 * beat) / blockFrames + 1; ++block)
    {
        rig.render (1, &out);
        if (position (deck) < last)
            break;
        last = position (deck);
        until = out.size();
    }
    const auto before = decktest::clicksIn (std::vector<float> (out.begin(), out.begin() + static_cast<long> (commandOutput)), 1);
    if (before.empty())
    {
        ADD_FAILURE() << "no click before the command";
        return miss;
    }
    int checked = 0;
    for (auto at : decktest::clicksIn (out, commandOutput))
        if (at < until)
        {
            EXPECT_LE (latticeMiss (static_cast<int> (at), static_cast<int> (before.back()), beat, 0.25), 2.0)
                << "click at output sample " << at;
            ++checked;
        }
    EXPECT_GE (checked, 1);
    return miss;
}

TEST (DeckQuantize, QuantisedEntriesLandOnTheGridAtAnyTempoAndBlockSize)
{
    const GridCase cases[] = {
        // A manual loop of beats 2..4 halved in its second beat: the shorter
        // loop is entered at once at the play head's phase.
        { "loop halved", "0 deck1 loop {2} {4}", 3.4, "loopcut", false, 1.0 },
        // A beat loop doubled: it runs on to its new end and wraps there.
        { "loop doubled", "0 deck1 autoloop 1", 1.6, "loopdouble", false, 1.0 },
        // A hot cue half a beat off the grid, launched a quarter beat after
        // beat 1: at once (move) or at the next point in phase with it (wait).
        { "hot cue, move mode", "0 deck1 hotcueat 0 {7.5} -1", 1.3, "hotcue 0", false, 1.0 },
        { "hot cue, wait mode", "0 deck1 hotcueat 0 {7.5} -1", 1.3, "hotcue 0", true, 1.0 },
        // A half-beat loop from the nearest beat, the head already past its
        // end: entered at once on the half-beat lattice.
        { "beat loop", "", 2.6, "autoloop 0.5", false, 0.5 },
    };
    for (const double bpm : { 97.0, 131.0, 174.0 })
        for (const int blockFrames : { 300, 441, 1024 })
        {
            DeckRig rig (blockFrames);
            const auto path = rig.writeSamples ("clicks.wav", decktest::beatClicks (4.0 * bpm, 10.0 * 60.0 / bpm));
            for (const auto& c : cases)
            {
                const double miss = runGridCase (rig, path, c, bpm);
                std::printf ("%-20s %6.1f BPM %5d frames: %.1f samples off\n", c.name, bpm, blockFrames, miss);
            }
        }
}
