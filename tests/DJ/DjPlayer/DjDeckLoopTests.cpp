// Manual loops on a deck: a loop of a whole number of beats repeats a click
// track's clicks sample-exactly across the wrap, halving and doubling come
// back to the loop as started, the minimum length and the track's end bound
// a cut and a double, and exit and reloop.
#include "DeckTestRig.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <iterator>
#include <thread>

namespace
{
using decktest::DeckRig;
using decktest::clickTrack;
using decktest::clicksIn;
using decktest::position;
using decktest::runningLoop;
using vqxfrm::CueBehavior;
using vqxfrm::DjPlayerUnit;
using Beats = vqxfrm::Fraction<unsigned short>;

// Sets the memory cue with a loop given in samples and runs it.
void setLoop (DeckRig& rig, int in, int out)
{
    rig.deck (0).getCueBehaveDispatcher()->reqSetCurrentCue (nullptr, in, out, false, true, { true, Beats (0, 1) });
    rig.render (1);
}

TEST (DeckLoop, AFourBeatLoopRepeatsTheClicksSampleExactly)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    // 120 BPM: a beat is 22050 samples, four beats 88200.
    rig.command ("0 deck1 load " + rig.writeSamples ("clicks.wav", clickTrack (22050, 30.0)));
    rig.render (2);
    rig.command ("0 deck1 loop 1000 3000\n0 deck1 play\n");
    std::vector<float> left;
    rig.render (static_cast<int> (60.0 * 44100 / rig.blockFrames()), &left);

    EXPECT_EQ (runningLoop (deck).getInPoint(), 44100);
    EXPECT_EQ (runningLoop (deck).getOutPoint(), 44100 + 88200);
    EXPECT_GE (position (deck), 44100);
    EXPECT_LT (position (deck), 132300);

    // The loop's in point is a click, and the wrap's crossfade starts from
    // silence at the wrap, so that click is silenced; the out point's click
    // (132300) is never played. Every other click is heard, a whole number
    // of beats after the first, and each pass repeats the one before it
    // 88200 samples later: 60 s hold about 30 passes of 3 clicks.
    const auto clicks = clicksIn (left, 44100);
    ASSERT_GT (clicks.size(), 80u);
    for (std::size_t i = 1; i < clicks.size(); ++i)
    {
        const auto gap = clicks[i] - clicks[i - 1];
        ASSERT_TRUE (gap == 22050u || gap == 44100u) << "click " << i << " at " << clicks[i] << " after " << gap;
    }
    for (std::size_t i = 0; i + 3 < clicks.size(); ++i)
        ASSERT_EQ (clicks[i + 3] - clicks[i], 88200u) << "click " << i << " at " << clicks[i];
}

TEST (DeckLoop, HalvingAndDoublingReturnToTheLoopAsStarted)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    rig.command ("0 deck1 load " + rig.writeSine ("a.wav", 440.0, 20.0) + "\n0 deck1 play\n");
    rig.render (4);
    setLoop (rig, 100000, 100000 + 88199);

    const struct
    {
        bool cut;
        int out;
    } steps[] = { { true, 100000 + 44099 }, { true, 100000 + 22049 }, { false, 100000 + 44099 }, { false, 188199 } };
    for (const auto& step : steps)
    {
        EXPECT_EQ (step.cut ? deck.loopCut (nullptr, false) : deck.loopDouble (nullptr, false), 1);
        rig.render (1);
        EXPECT_EQ (runningLoop (deck).getInPoint(), 100000);
        EXPECT_EQ (runningLoop (deck).getOutPoint(), step.out);
    }
}

TEST (DeckLoop, ACutStopsAboveTheMinimumAndADoubleAtTheTracksEnd)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    rig.command ("0 deck1 load " + rig.writeSine ("a.wav", 440.0, 10.0));
    rig.render (2);
    const int minimum = deck.getCueBehavior()->getMinimumLoopLength();
    EXPECT_EQ (minimum, 294); // 6.667 ms at 44.1 kHz

    setLoop (rig, 50000, 50000 + 2 * minimum + 1);
    deck.loopCut (nullptr, false);
    rig.render (1);
    EXPECT_EQ (runningLoop (deck).getOutPoint(), 50000 + 2 * minimum + 1);

    deck.exitLoop (nullptr, true);
    rig.render (1);
    EXPECT_FALSE (runningLoop (deck).isValidLoop());
    setLoop (rig, 50000, 50000 + 2 * minimum + 2);
    deck.loopCut (nullptr, false);
    rig.render (1);
    EXPECT_EQ (runningLoop (deck).getOutPoint() - runningLoop (deck).getInPoint(), 295);

    // A loop of 3 s from 6 s in a 10 s track doubles to the track's end.
    const int length = deck.getPlayState()->getTotalLengthInSample();
    deck.exitLoop (nullptr, true);
    rig.render (1);
    setLoop (rig, 6 * 44100, 9 * 44100);
    deck.loopDouble (nullptr, false);
    rig.render (1);
    EXPECT_EQ (runningLoop (deck).getOutPoint(), length);
    // Ending at the track's end, it doubles no further.
    deck.loopDouble (nullptr, false);
    rig.render (1);
    EXPECT_EQ (runningLoop (deck).getOutPoint(), length);
}

TEST (DeckLoop, RatiosAreMultipliedInThirtyTwoBitsAndReduced)
{
    Beats result;
    // 2^15 halvings wrapped a 16-bit product back to 1/1 (0/0 read as 1).
    EXPECT_FALSE (CueBehavior::multiplyBeats (Beats (1, 32768), Beats (1, 2), result));
    ASSERT_TRUE (CueBehavior::multiplyBeats (Beats (1, 16384), Beats (1, 2), result));
    EXPECT_EQ (result.numerator, 1);
    EXPECT_EQ (result.denominator, 32768);
    ASSERT_TRUE (CueBehavior::multiplyBeats (Beats (4, 9), Beats (3, 6), result));
    EXPECT_EQ (result.numerator, 2);
    EXPECT_EQ (result.denominator, 9);
    ASSERT_TRUE (CueBehavior::multiplyBeats (Beats (1, 4), Beats (2, 1), result));
    EXPECT_EQ (result.numerator, 1);
    EXPECT_EQ (result.denominator, 2);
}

TEST (DeckLoop, ExitLeavesTheLoopAndReloopReturnsToIt)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    rig.command ("0 deck1 load " + rig.writeSine ("a.wav", 440.0, 20.0));
    rig.render (2);
    rig.command ("0 deck1 play\n0 deck1 loop 1000 1500\n");
    rig.render (100);
    ASSERT_TRUE (runningLoop (deck).isValidLoop());
    EXPECT_LT (position (deck), 66150);

    rig.command ("0 deck1 exitloop");
    rig.render (100);
    EXPECT_FALSE (runningLoop (deck).isValidLoop());
    EXPECT_GT (position (deck), 66150);

    rig.command ("0 deck1 reloop");
    rig.render (50);
    EXPECT_EQ (runningLoop (deck).getInPoint(), 44100);
    EXPECT_GE (position (deck), 44100);
    EXPECT_LT (position (deck), 66150);
}

// Loads `path` with `grid` (the track's information takes it) at `bpm`.
void loadWithGrid (DjPlayerUnit& deck, const std::string& path, double bpm, vqxfrm::IBeatGrid* grid)
{
    const auto& config = deck.getConfig();
    vqxfrm::StereoAudioSourcePtr<vqxfrm::PagingAudioSource> source (
        config.createAudioSource (deck.getCore().getOutputSampleRate(), -1));
    ASSERT_NE (source.get(), nullptr);
    ASSERT_TRUE (source->load (juce::String::fromUTF8 (path.c_str()), &vqxfrm::AudioReaderFactory::getInstance(), nullptr));
    vqxfrm::DjPlayerAudioSourceInfo info;
    info.location = juce::String::fromUTF8 (path.c_str());
    info.tempo = static_cast<float> (bpm);
    info.beatGridData = grid;
    deck.getCore().reqSetAudioSource (nullptr, source.get(), info, true, nullptr);
}

TEST (DeckLoop, AMoveShiftsByWholeLengthsInsideTheTrack)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    rig.command ("0 deck1 load " + rig.writeSine ("a.wav", 440.0, 20.0));
    rig.render (2);
    setLoop (rig, 44100, 132300);

    const int length = deck.getPlayState()->getTotalLengthInSample();
    const struct
    {
        int count, in, out;
    } moves[] = { { 1, 132300, 220500 }, { -5, 0, 88200 }, { 1000, length - 2 - 88200, length - 2 }, { -1, length - 2 - 176400, length - 2 - 88200 } };
    for (const auto& move : moves)
    {
        rig.command ("0 deck1 loopmove " + std::to_string (move.count));
        rig.render (1);
        EXPECT_EQ (runningLoop (deck).getInPoint(), move.in) << move.count;
        EXPECT_EQ (runningLoop (deck).getOutPoint(), move.out) << move.count;
    }
}

TEST (DeckLoop, AdjustmentsBeforeABlockAddUpAndALengthFollowsTheGrid)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    loadWithGrid (deck, rig.writeSamples ("clicks.wav", clickTrack (22050, 20.0)), 120.0,
                  new decktest::SteadyBeatGrid (120.0, 40));
    rig.render (2);
    setLoop (rig, 44100, 44100 + 50000);

    // Two +10 ms shifts of the in point before the audio thread runs: one
    // move of 2 x 441 samples.
    EXPECT_EQ (deck.adjustLoopPoint (nullptr, true, 10), 1);
    EXPECT_EQ (deck.adjustLoopPoint (nullptr, true, 10), 1);
    rig.render (1);
    EXPECT_EQ (runningLoop (deck).getInPoint(), 44100 + 882);
    EXPECT_EQ (runningLoop (deck).getOutPoint(), 94100);

    // The out point stops at the minimum length above the in point.
    deck.adjustLoopPoint (nullptr, false, -100000);
    rig.render (1);
    EXPECT_EQ (runningLoop (deck).getOutPoint(), 44982 + 294);

    // Four beats at 120 BPM: out = in + 44.1 x 4 x 500.
    EXPECT_EQ (deck.adjustLoopLength (nullptr, 4.0), 1);
    rig.render (1);
    EXPECT_EQ (runningLoop (deck).getOutPoint(), runningLoop (deck).getInPoint() + 88200);
    // 0 beats change no length.
    deck.adjustLoopLength (nullptr, 0.0);
    rig.render (1);
    EXPECT_EQ (runningLoop (deck).getOutPoint(), runningLoop (deck).getInPoint() + 88200);
}

TEST (DeckBeatSearch, MovesThePlayHeadAndARunningLoopByBeats)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    loadWithGrid (deck, rig.writeSamples ("clicks.wav", clickTrack (22050, 20.0)), 120.0,
                  new decktest::SteadyBeatGrid (120.0, 40));
    rig.render (2);
    rig.command ("0 deck1 seek 2000");
    rig.render (1);
    ASSERT_EQ (position (deck), 88200);

    // Four beats at 120 BPM: 88200 samples; 0 beats: a 5 ms nudge.
    rig.command ("0 deck1 beatsearch fwd 4");
    rig.render (1);
    EXPECT_EQ (position (deck), 176400);
    rig.command ("0 deck1 beatsearch back 0");
    rig.render (1);
    EXPECT_EQ (position (deck), 176400 - 220);
    // Backward past the start lands at 0.
    rig.command ("0 deck1 beatsearch back 16");
    rig.render (1);
    EXPECT_EQ (position (deck), 0);

    // A running loop moves with the head, keeping its length.
    setLoop (rig, 44100, 132300);
    const int head = position (deck);
    rig.command ("0 deck1 beatsearch fwd 4");
    rig.render (1);
    EXPECT_EQ (runningLoop (deck).getInPoint(), 44100 + 88200);
    EXPECT_EQ (runningLoop (deck).getOutPoint(), 132300 + 88200);
    EXPECT_EQ (position (deck), head + 88200);

    // The direction is fwd or back.
    const auto script = vqxfrm::parseMixScript ("0 deck1 beatsearch up 4");
    EXPECT_FALSE (script.ok());
}

} // namespace

namespace
{
// Loop and quantise commands given from another thread while the deck
// renders: the commands read the deck's cue points from their published
// copy and write the quantise settings as atomics, so nothing they touch is
// shared unsynchronised with the audio thread (run under ThreadSanitizer).
// One command per block, each different from the last.
TEST (DeckLoop, LoopAndQuantiseCommandsFromAnotherThreadShareNothingUnsynchronisedWithTheAudioThread)
{
    DeckRig rig (300);
    auto& deck = rig.deck (0);
    rig.loadGridded (0, rig.writeSamples ("clicks.wav", decktest::beatClicks (131.0, 12.0)), 131.0, 26);
    rig.command ("0 deck1 vinyl off\n0 deck1 play");
    rig.render (4);

    const std::function<void (int)> commands[] = {
        [&] (int i) { deck.setPointsAsCurrentLoop (nullptr, 1000 + 10 * (i % 7), 2800, false, Beats (0, 1)); },
        [&] (int) { deck.loopCut (nullptr, false); },
        [&] (int) { deck.loopDouble (nullptr, false); },
        [&] (int i) { deck.loopMove (nullptr, i % 2 == 0 ? 1 : -1, 0); },
        [&] (int i) { deck.autoBeatLoop (nullptr, 1, Beats (1, static_cast<unsigned short> (1 + i % 4)), false, false); },
        [&] (int) { deck.exitLoop (nullptr, false); },
        [&] (int) { deck.reloop (nullptr); },
        [&] (int i) { deck.setQuantizeMode (static_cast<std::uint8_t> (i % 2), true); },
        [&] (int i) { deck.setQuantizeUnit (2, Beats (1, static_cast<unsigned short> (1 << (i % 3))), true); },
        [&] (int i) { deck.enableQuantize (i % 3 == 0 ? 0 : 1); },
        [&] (int) { deck.autoBeatLoop (nullptr, 0, Beats (1, 1), false, false); },
    };
    constexpr int kRounds = 3 * static_cast<int> (std::size (commands));
    std::atomic<int> rendered { 0 };
    std::atomic<bool> done { false };
    std::thread commander ([&] {
        for (int i = 0; i < kRounds; ++i)
        {
            while (rendered.load() <= i)
                std::this_thread::yield();
            commands[static_cast<std::size_t> (i) % std::size (commands)](i);
        }
        done = true;
    });
    while (! done.load())
    {
        rig.render (1);
        ++rendered;
    }
    commander.join();
    rig.render (4);
    EXPECT_TRUE (decktest::playing (deck));
    EXPECT_GE (position (deck), 0);
    EXPECT_LT (position (deck), static_cast<int> (12.0 * 44100.0));
}
} // namespace
