// Beat loops on a deck: an auto beat loop of four beats at 120 BPM spans
// 88200 samples and repeats a click track sample-exactly, a new length moves
// only the out point (and jumps back when the new end lies behind the play
// head, also when the jump is made at once), loop cut and double of a beat
// loop, the slip beat loop's quarter-beat start, its phase-keeping entry and
// the registry of lengths it reports, and the jump to the loop's in point.
#include "DeckTestRig.h"

#include "support/RealtimeGuard.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
using decktest::DeckRig;
using decktest::clickTrack;
using decktest::clicksIn;
using decktest::position;
using decktest::cues;
using vqxfrm::DjPlayerUnit;
using Beats = vqxfrm::Fraction<unsigned short>;

constexpr int kBeat = 22050; // one beat at 120 BPM

// Loads `path` at `bpm`, with a steady grid of `beats` beats (0: a track
// without beats, measured at `bpm`).
void loadAt (DeckRig& rig, DjPlayerUnit& deck, const std::string& path, double bpm, int beats)
{
    const auto& config = deck.getConfig();
    vqxfrm::StereoAudioSourcePtr<vqxfrm::PagingAudioSource> source (
        config.createAudioSource (deck.getCore().getOutputSampleRate(), -1));
    ASSERT_NE (source.get(), nullptr);
    ASSERT_TRUE (source->load (juce::String::fromUTF8 (path.c_str()), &vqxfrm::AudioReaderFactory::getInstance(), nullptr));
    vqxfrm::DjPlayerAudioSourceInfo info;
    info.location = juce::String::fromUTF8 (path.c_str());
    info.tempo = static_cast<float> (bpm);
    if (beats > 0)
        info.beatGridData = new decktest::SteadyBeatGrid (bpm, beats);
    deck.getCore().reqSetAudioSource (nullptr, source.get(), info, true, nullptr);
    rig.render (2);
}

TEST (DeckBeatLoop, AFourBeatLoopSpansFourBeatsAndRepeatsTheClicksSampleExactly)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    loadAt (rig, deck, rig.writeSamples ("clicks.wav", clickTrack (kBeat, 20.0)), 120.0, 40);
    // The in point lies between clicks: 1100 ms is 48510, 4410 into a beat.
    rig.command ("0 deck1 seek 1100\n0 deck1 play\n0 deck1 autoloop 4\n");
    std::vector<float> left;
    rig.render (static_cast<int> (60.0 * 44100 / rig.blockFrames()), &left);

    EXPECT_EQ (cues (deck).currentLoop.getInPoint(), 48510);
    EXPECT_EQ (cues (deck).currentLoop.getOutPoint(), 48510 + 88200);
    EXPECT_EQ (cues (deck).currentCue.getInPoint(), 48510);
    EXPECT_EQ (cues (deck).currentCue.getOutPoint(), 48510 + 88200);
    EXPECT_TRUE (cues (deck).autoBeatLoop);
    EXPECT_EQ (cues (deck).loopBeatsOfLoop.numerator, 4);
    EXPECT_GE (position (deck), 48510);
    EXPECT_LT (position (deck), 48510 + 88200);

    // Over 60 s (about 30 passes) every click follows the last by a beat.
    const auto clicks = clicksIn (left, 2048);
    ASSERT_GT (clicks.size(), 110u);
    for (std::size_t i = 1; i < clicks.size(); ++i)
        ASSERT_EQ (clicks[i] - clicks[i - 1], static_cast<std::size_t> (kBeat)) << "click " << i << " at " << clicks[i];
}

TEST (DeckBeatLoop, TheWrapOfAFourBeatLoopAddsNoStepAboveTheSignals)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    // 441 Hz: 100 samples a period, so 88200 samples hold whole periods.
    loadAt (rig, deck, rig.writeSine ("sine.wav", 441.0, 20.0), 120.0, 0);
    rig.command ("0 deck1 seek 1000\n0 deck1 play\n");
    rig.render (4);
    rig.command ("0 deck1 autoloop 4");
    std::vector<float> left;
    rig.render (static_cast<int> (10.0 * 44100 / rig.blockFrames()), &left);

    const int in = cues (deck).currentLoop.getInPoint();
    EXPECT_EQ (cues (deck).currentLoop.getOutPoint() - in, 88200);
    float largest = 0.0f;
    for (std::size_t i = 1; i < left.size(); ++i)
        largest = std::max (largest, std::abs (left[i] - left[i - 1]));
    // A 441 Hz sine at 0.5 steps at most 0.0314 a sample.
    EXPECT_LT (largest, 0.033f);
}

TEST (DeckBeatLoop, ANewLengthMovesOnlyTheOutPointAndJumpsBackWhenTheEndIsBehindThePlayHead)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    loadAt (rig, deck, rig.writeSamples ("clicks.wav", clickTrack (kBeat, 20.0)), 120.0, 40);
    rig.command ("0 deck1 seek 1000\n0 deck1 play\n0 deck1 autoloop 4\n");
    rig.render (static_cast<int> (2 * kBeat / rig.blockFrames())); // 2 beats into the loop
    ASSERT_GT (position (deck), 44100 + kBeat);

    // 8 beats: the end moves on, the play head stays.
    const int head = position (deck);
    rig.command ("0 deck1 autoloop 8");
    EXPECT_EQ (cues (deck).currentLoop.getInPoint(), 44100);
    EXPECT_EQ (cues (deck).currentLoop.getOutPoint(), 44100 + 8 * kBeat);
    EXPECT_EQ (position (deck), head);
    EXPECT_EQ (cues (deck).loopBeatsOfLoop.numerator, 8);
    // The memory cue keeps the loop as started.
    EXPECT_EQ (cues (deck).currentCue.getOutPoint(), 44100 + 4 * kBeat);

    // 1 beat: the new end lies behind the play head, which goes back in.
    rig.command ("0 deck1 autoloop 1");
    rig.render (40);
    EXPECT_EQ (cues (deck).currentLoop.getOutPoint(), 44100 + kBeat);
    EXPECT_GE (position (deck), 44100);
    EXPECT_LT (position (deck), 44100 + kBeat);

    // Pressing the running length again keeps the loop.
    rig.command ("0 deck1 autoloop 1");
    rig.render (40);
    EXPECT_TRUE (cues (deck).currentLoop.isValidLoop());
    EXPECT_EQ (cues (deck).currentLoop.getOutPoint(), 44100 + kBeat);
}

// A resize whose jump the core makes at once (no fade to run: the deck has
// just started) leaves the warp pair to the resize, which must set it.
TEST (DeckBeatLoop, AResizeJumpedAtOnceLoopsTheNewLength)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    loadAt (rig, deck, rig.writeSamples ("clicks.wav", clickTrack (kBeat, 20.0)), 120.0, 40);
    rig.command ("0 deck1 seek 1000\n0 deck1 autoloop 4\n");
    rig.render (1);
    ASSERT_EQ (cues (deck).currentLoop.getOutPoint(), 44100 + 4 * kBeat);
    rig.command ("0 deck1 seek 2000");
    rig.render (1);
    ASSERT_EQ (position (deck), 88200);

    rig.command ("0 deck1 play\n0 deck1 autoloop 1\n");
    ASSERT_EQ (cues (deck).currentLoop.getOutPoint(), 44100 + kBeat);
    for (int i = 0; i < 5; ++i)
    {
        rig.render (static_cast<int> (kBeat / rig.blockFrames()));
        EXPECT_GE (position (deck), 44100);
        EXPECT_LT (position (deck), 44100 + kBeat) << "pass " << i;
    }
}

TEST (DeckBeatLoop, CutAndDoubleOfABeatLoopChangeItsBeats)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    loadAt (rig, deck, rig.writeSamples ("clicks.wav", clickTrack (kBeat, 20.0)), 120.0, 40);
    rig.command ("0 deck1 seek 1000\n0 deck1 play\n0 deck1 autoloop 4\n");
    rig.render (4);

    const struct
    {
        const char* command;
        int beats;
    } steps[] = { { "loopcut", 2 }, { "loopcut", 1 }, { "loopdouble", 2 }, { "loopdouble", 4 } };
    for (const auto& step : steps)
    {
        rig.command (std::string ("0 deck1 ") + step.command);
        rig.render (2);
        EXPECT_EQ (cues (deck).currentLoop.getInPoint(), 44100) << step.command;
        EXPECT_EQ (cues (deck).currentLoop.getOutPoint(), 44100 + step.beats * kBeat) << step.command;
        EXPECT_EQ (cues (deck).loopBeatsOfLoop.numerator, step.beats) << step.command;
    }
}

TEST (DeckBeatLoop, ATrackWithoutBeatsMeasuresAtItsTempo)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    loadAt (rig, deck, rig.writeSine ("sine.wav", 440.0, 20.0), 130.0, 0);
    rig.command ("0 deck1 seek 1000\n0 deck1 autoloop 1\n");
    rig.render (1);
    // floor (44.1 x 60000 / 130)
    EXPECT_EQ (cues (deck).currentLoop.getOutPoint() - cues (deck).currentLoop.getInPoint(), 20353);
}

TEST (DeckBeatLoop, ASlipBeatLoopStartsOnTheNearestQuarterBeat)
{
    const struct
    {
        int offset; // into beat 4
        int in;
    } cases[] = { { 6615 /* 0.3 */, 4 * kBeat + 5512 }, { 8269 /* just past 0.375 */, 4 * kBeat + 11025 },
                  { 8268 /* just before */, 4 * kBeat + 5512 }, { 2000, 4 * kBeat }, { 19000, 4 * kBeat + 16537 } };
    for (const auto& c : cases)
    {
        DeckRig rig;
        auto& deck = rig.deck (0);
        loadAt (rig, deck, rig.writeSamples ("clicks.wav", clickTrack (kBeat, 20.0)), 120.0, 40);
        deck.getCore().reqMovePlayingPosAndExitCueStandby (nullptr, 4 * kBeat + c.offset, false);
        rig.render (1);
        ASSERT_EQ (position (deck), 4 * kBeat + c.offset);
        rig.command ("0 deck1 slipbeatloop 1");
        EXPECT_EQ (cues (deck).currentLoop.getInPoint(), c.in) << c.offset;
        EXPECT_EQ (cues (deck).currentLoop.getOutPoint(), c.in + kBeat) << c.offset;
        // The memory cue stays as it was.
        EXPECT_EQ (cues (deck).currentCue.getOutPoint(), -1);
    }
}

TEST (DeckBeatLoop, OnlyARegisteredLengthIsReportedAsTheLoopsBeats)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    loadAt (rig, deck, rig.writeSamples ("clicks.wav", clickTrack (kBeat, 20.0)), 120.0, 40);
    rig.command ("0 deck1 seek 2000\n0 deck1 slipbeatloop 2\n");
    EXPECT_TRUE (cues (deck).currentLoop.isValidLoop());
    EXPECT_FALSE (cues (deck).autoBeatLoop);
    EXPECT_EQ (cues (deck).loopBeatsOfLoop.numerator, 0);

    rig.command ("0 deck1 exitloop\n0 deck1 loopbeats 0.5 1 2 4\n0 deck1 slipbeatloop 2\n");
    EXPECT_TRUE (cues (deck).autoBeatLoop);
    EXPECT_EQ (cues (deck).loopBeatsOfLoop.numerator, 2);
    EXPECT_EQ (cues (deck).loopBeatsOfLoop.denominator, 1);
    // 2/4 is not 1/2.
    EXPECT_TRUE (cues (deck).validAutoLoopBeats->contains (Beats (1, 2)));
    EXPECT_FALSE (cues (deck).validAutoLoopBeats->contains (Beats (2, 4)));

    // An empty list keeps the registry; the registry outlives a load.
    EXPECT_EQ (deck.registValidAutoLoopBeats (nullptr, {}), 1);
    rig.command ("0 deck1 load " + rig.writeSine ("b.wav", 440.0, 5.0));
    rig.render (4);
    ASSERT_NE (cues (deck).validAutoLoopBeats.get(), nullptr);
    EXPECT_EQ (cues (deck).validAutoLoopBeats->getLengths().size(), 4u);

    // A list with a bad length is refused when the script is read.
    EXPECT_FALSE (vqxfrm::parseMixScript ("0 deck1 loopbeats 1 x").ok());
    EXPECT_FALSE (vqxfrm::parseMixScript ("0 deck1 loopbeats").ok());
}

// A 4-beat loop whose in point lies on a beat, the play head 1.3 beats past
// it: a 1-beat slip beat loop shortens the loop and the play head goes on
// one loop length earlier, at the same phase, without a gap.
TEST (DeckBeatLoop, AShorterSlipBeatLoopKeepsThePlayHeadsPhase)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    // Clicks 5000 samples into every beat, so none lies on a wrap.
    loadAt (rig, deck, rig.writeSamples ("clicks.wav", clickTrack (kBeat, 20.0, 5000)), 120.0, 40);
    rig.command ("0 deck1 loopbeats 1 4\n0 deck1 seek 1000\n0 deck1 play\n0 deck1 autoloop 4\n");
    std::vector<float> left;
    rig.render (static_cast<int> (1.3 * kBeat / rig.blockFrames()), &left);
    const int head = position (deck);
    ASSERT_GT (head, 44100 + kBeat);
    ASSERT_LT (head, 44100 + 2 * kBeat);

    rig.command ("0 deck1 slipbeatloop 1");
    EXPECT_EQ (cues (deck).currentLoop.getOutPoint(), 44100 + kBeat);
    EXPECT_EQ (cues (deck).pendingLoopBeats.numerator, 4);
    const int blocks = 200;
    rig.render (blocks, &left);
    // As if the head had played on: whole beats earlier, same phase.
    const int expected = 44100 + (head - 44100 + blocks * rig.blockFrames()) % kBeat;
    EXPECT_EQ (position (deck), expected);

    // The clicks keep their beat spacing through the change.
    const auto clicks = clicksIn (left, 2048);
    ASSERT_GE (clicks.size(), 5u); // about 6 beats were rendered
    for (std::size_t i = 1; i < clicks.size(); ++i)
        ASSERT_EQ (clicks[i] - clicks[i - 1], static_cast<std::size_t> (kBeat)) << "click " << i;
}

// After the grid was edited every remembered beat length is forgotten; the
// running loop keeps its samples as a plain loop.
TEST (DeckBeatLoop, ForgettingTheBeatLengthsKeepsTheLoop)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    loadAt (rig, deck, rig.writeSamples ("clicks.wav", clickTrack (kBeat, 20.0)), 120.0, 40);
    rig.command ("0 deck1 hotcueat 1 5000 6000\n0 deck1 seek 1000\n0 deck1 play\n0 deck1 autoloop 2\n");
    deck.getCueBehaveDispatcher()->getCueState().hotCues.setLoopBeat (1, Beats (2, 1));
    ASSERT_TRUE (cues (deck).autoBeatLoop);

    EXPECT_TRUE (deck.getCueBehaveDispatcher()->reqClearAutoBeatLoopInfo (nullptr));
    EXPECT_FALSE (cues (deck).autoBeatLoop);
    EXPECT_EQ (cues (deck).loopBeatsOfLoop.numerator, 0);
    EXPECT_EQ (cues (deck).loopBeatsOfCue.numerator, 0);
    EXPECT_EQ (cues (deck).hotCues.getLoopBeat (1).numerator, 0);
    EXPECT_EQ (cues (deck).currentLoop.getInPoint(), 44100);
    EXPECT_EQ (cues (deck).currentLoop.getOutPoint(), 44100 + 2 * kBeat);
    rig.render (static_cast<int> (3 * kBeat / rig.blockFrames()));
    EXPECT_GE (position (deck), 44100);
    EXPECT_LT (position (deck), 44100 + 2 * kBeat);
}

TEST (DeckBeatLoop, TheJumpToTheInPointNeedsARunningLoop)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    loadAt (rig, deck, rig.writeSamples ("clicks.wav", clickTrack (kBeat, 20.0)), 120.0, 40);
    rig.command ("0 deck1 seek 3000");
    rig.render (1);
    EXPECT_EQ (deck.jumpToLoopInPoint (nullptr), 1);
    rig.render (4);
    EXPECT_EQ (position (deck), 132300);

    rig.command ("0 deck1 loop 1000 2000");
    rig.render (1);
    rig.command ("0 deck1 seek 1500");
    rig.render (1);
    EXPECT_EQ (deck.jumpToLoopInPoint (nullptr), 1);
    rig.render (4);
    EXPECT_EQ (position (deck), 44100);
}

TEST (DeckBeatLoop, TheAutoBeatLoopCommandStartsTogglesAndLeaves)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    loadAt (rig, deck, rig.writeSamples ("clicks.wav", clickTrack (kBeat, 20.0)), 120.0, 40);
    rig.command ("0 deck1 seek 1000\n0 deck1 play\n");
    rig.render (2);

    // Mode 0 with no loop: nothing. Mode 2: starts, then leaves.
    EXPECT_EQ (deck.autoBeatLoop (nullptr, 0, Beats (4, 1), false, false), 1);
    EXPECT_FALSE (cues (deck).currentLoop.isValidLoop());
    EXPECT_EQ (deck.autoBeatLoop (nullptr, 2, Beats (4, 1), false, false), 1);
    EXPECT_TRUE (cues (deck).autoBeatLoop);
    EXPECT_EQ (deck.autoBeatLoop (nullptr, 2, Beats (4, 1), false, false), 1);
    EXPECT_FALSE (cues (deck).currentLoop.isValidLoop());

    // From the memory cue: refused while a loop runs, else from the cue.
    rig.command ("0 deck1 seek 3000");
    rig.render (2);
    EXPECT_EQ (deck.setCurrentCue (nullptr, false), 1);
    const int cue = cues (deck).currentCue.getInPoint();
    ASSERT_GE (cue, 132300);
    EXPECT_EQ (deck.autoBeatLoop (nullptr, 1, Beats (2, 1), false, true), 1);
    EXPECT_EQ (cues (deck).currentLoop.getInPoint(), cue);
    EXPECT_EQ (cues (deck).currentLoop.getOutPoint(), cue + 2 * kBeat);
    EXPECT_EQ (deck.autoBeatLoop (nullptr, 1, Beats (1, 1), false, true), 1);
    EXPECT_EQ (cues (deck).currentLoop.getOutPoint(), cue + 2 * kBeat);

    std::string error;
    const auto zero = vqxfrm::parseMixScript ("0 deck1 autoloop 0");
    ASSERT_TRUE (zero.ok());
    EXPECT_FALSE (vqxfrm::applyMixCommand (zero.commands.front(), deck, error));
}

} // namespace

namespace
{
// Every beat-loop, loop and active-loop command given from another thread
// is carried out on the audio thread without allocating, locking or
// freeing there: the registry and the active-loop list are built by the
// commanding thread, and the ones they replace leave through the engine's
// deleter.
TEST (DeckBeatLoop, TheCommandsPassTheRealtimeGuard)
{
    if (! testkit::RealtimeGuard::isAvailable())
        GTEST_SKIP() << "the real-time guard is not available in this build";

    DeckRig rig;
    auto& deck = rig.deck (0);
    loadAt (rig, deck, rig.writeSamples ("clicks.wav", clickTrack (kBeat, 60.0)), 120.0, 120);
    rig.command ("0 deck1 seek 1000\n0 deck1 play\n");
    rig.render (8);

    const char* steps[] = { "loopbeats 1 2 4", "autoloop 4", "autoloop 8", "autoloop 1", "loopdouble", "loopcut",
                            "loopbeats 0.5 1 2 4 8", "slipbeatloop 2", "slipbeatloop 0.5", "exitloop",
                            "activeloops 20000-22000 30000-31000", "activeloops 25000-26000", "seek 24000",
                            "autoloop 2", "exitloop", "loopbeats 4" };
    std::vector<float> left (static_cast<std::size_t> (rig.blockFrames())), right (left.size());
    testkit::RealtimeGuard::resetViolations();
    for (const char* step : steps)
    {
        std::thread commander ([&] { rig.command (std::string ("0 deck1 ") + step); });
        commander.join();
        for (int b = 0; b < 30; ++b)
        {
            std::string error;
            ASSERT_TRUE (rig.getRunner().waitForBuffering (error)) << error;
            {
                testkit::RealtimeGuard guard;
                rig.getRenderer().renderBlock (left.data(), right.data());
            }
            rig.getRunner().waitForStretchWorkers();
            rig.getRunner().deliverNotifications();
        }
    }
    // The deck's own commands without a djmix word.
    const std::function<void()> calls[] = {
        [&] { deck.setCurrentCue (nullptr, false); },
        [&] { deck.setLoopOutPoint (nullptr, false, true, false); },
        [&] { deck.jumpToLoopInPoint (nullptr); },
        [&] { deck.autoBeatLoop (nullptr, 2, Beats (1, 2), true, false); },
        [&] { deck.instantSlipLoop (nullptr, Beats (1, 4), false); },
        [&] { deck.enableActiveLoop (nullptr, 2); },
        [&] { deck.autoBeatLoop (nullptr, 0, Beats (1, 1), false, false); },
    };
    for (const auto& call : calls)
    {
        std::thread commander (call);
        commander.join();
        for (int b = 0; b < 30; ++b)
        {
            std::string error;
            ASSERT_TRUE (rig.getRunner().waitForBuffering (error)) << error;
            {
                testkit::RealtimeGuard guard;
                rig.getRenderer().renderBlock (left.data(), right.data());
            }
            rig.getRunner().waitForStretchWorkers();
            rig.getRunner().deliverNotifications();
        }
    }
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    // The last registry replaced the ones before it.
    EXPECT_TRUE (cues (deck).validAutoLoopBeats->contains (Beats (4, 1)));
    EXPECT_FALSE (cues (deck).validAutoLoopBeats->contains (Beats (8, 1)));
}
} // namespace
