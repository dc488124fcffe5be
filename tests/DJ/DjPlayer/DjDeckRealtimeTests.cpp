// The decks on the audio thread: nothing allocated, locked or written once
// they play, also when a track is loaded from another thread meanwhile, and
// blocks larger than prepared render in pieces.
#include "DeckTestRig.h"

#include "support/RealtimeGuard.h"

#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Slicer/SlicerBehavior.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using decktest::DeckRig;
using testkit::RealtimeGuard;

TEST (DeckRealtime, TwoDecksPlayAMinuteWithoutAllocatingLockingOrWriting)
{
    if (! RealtimeGuard::isAvailable())
        GTEST_SKIP() << "the real-time guard is not available in this build";

    DeckRig rig;
    const auto first = rig.writeSine ("a.wav", 440.0, 70.0);
    const auto second = rig.writeSine ("b.wav", 660.0, 70.0);
    const auto third = rig.writeSine ("c.wav", 550.0, 40.0);
    rig.command ("0 deck1 load " + first + "\n0 deck2 load " + second
                 + "\n0 deck2 mastertempo on\n0 deck2 tempo 0.03\n0 deck1 play\n0 deck2 play\n");

    auto& renderer = rig.getRenderer();
    auto& runner = rig.getRunner();
    std::vector<float> left (512), right (512);
    renderer.renderBlock (left.data(), right.data()); // block 1 may set things up

    const int blocks = static_cast<int> (60.0 * 44100.0 / 512.0);
    RealtimeGuard::resetViolations();
    float loudest = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        if (b == blocks / 2)
        {
            // A load from another thread is carried out on the audio thread;
            // the deck stops for it and is started again from there too.
            std::thread loader ([&] {
                std::string error;
                const auto script = vqxfrm::parseMixScript ("0 deck1 load " + third);
                ASSERT_TRUE (vqxfrm::applyMixCommand (script.commands.front(), rig.deck (0), error)) << error;
            });
            loader.join();
        }
        if (b == blocks / 2 + 20)
        {
            std::thread player ([&] {
                rig.deck (0).getSlipBehavior()->triggerPlay (nullptr, vqxfrm::DjPlayerCore::kNoPlayPosition);
            });
            player.join();
        }

        if (b == blocks * 3 / 4)
            // A vinyl stop: its completion fades out on the audio thread.
            rig.command ("0 deck2 vinylrates 0.001 0.001\n0 deck2 pause\n");

        std::string error;
        ASSERT_TRUE (runner.waitForBuffering (error)) << error;
        {
            RealtimeGuard guard;
            renderer.renderBlock (left.data(), right.data());
        }
        runner.waitForStretchWorkers();
        // The engine's message timer: a load onto a deck with a track goes on
        // once the old track has left.
        runner.deliverNotifications();
        for (float x : left)
            loudest = std::max (loudest, std::abs (x));
    }

    EXPECT_EQ (RealtimeGuard::violationCount(), 0u) << RealtimeGuard::describeViolations();
    EXPECT_GT (loudest, 0.5f);
    EXPECT_TRUE (rig.deck (0).getPlayState()->playing.load());
    EXPECT_FALSE (rig.deck (1).getPlayState()->playing.load());
    EXPECT_EQ (rig.deck (1).getCore().getFaderLevel(), 0);
}

TEST (DeckRealtime, SlipQuantiseAndSlicerCommandsFromAnotherThreadRunWithoutAllocatingLockingOrWriting)
{
    if (! RealtimeGuard::isAvailable())
        GTEST_SKIP() << "the real-time guard is not available in this build";

    DeckRig rig;
    rig.loadGridded (0, rig.writeSamples ("clicks.wav", decktest::clickTrack (22050, 40.0)), 120.0, 80);
    rig.command ("0 deck1 vinyl off\n0 deck1 hotcueat 0 10000 -1\n0 deck1 play");
    rig.render (4);

    // Each line is given from a thread of its own while the deck plays.
    const std::vector<std::pair<int, std::string>> lines {
        { 10, "0 deck1 slip on" },         { 20, "0 deck1 scratch -1" },      { 60, "0 deck1 stopscratch" },
        { 80, "0 deck1 quantize on" },     { 90, "0 deck1 hotcue 0" },        { 150, "0 deck1 stophotcue 0" },
        { 200, "0 deck1 qmode move" },     { 210, "0 deck1 loop 20000 22000" }, { 260, "0 deck1 loopcut" },
        { 300, "0 deck1 exitloop" },       { 320, "0 deck1 slipreverse" },    { 360, "0 deck1 forward" },
        { 400, "0 deck1 slicer on" },      { 410, "0 deck1 slice 3" },        { 470, "0 deck1 release" },
        { 520, "0 deck1 slicermode loop" }, { 530, "0 deck1 slice 5" },      { 560, "0 deck1 slicer off" },
        // Quantised beat loops: placed, shortened behind the play head by
        // moving and by waiting, and left.
        { 580, "0 deck1 autoloop 4" },     { 640, "0 deck1 autoloop 0.5" },   { 650, "0 deck1 qmode wait" },
        { 655, "0 deck1 exitloop" },       { 660, "0 deck1 autoloop 4" },     { 710, "0 deck1 autoloop 1" },
        { 740, "0 deck1 exitloop" },
    };
    auto& renderer = rig.getRenderer();
    auto& runner = rig.getRunner();
    std::vector<float> left (512), right (512);
    RealtimeGuard::resetViolations();
    std::size_t next = 0;
    vqxfrm::IDjPlayerSlicer::Stat seen;
    for (int b = 0; b < 760; ++b)
    {
        if (next < lines.size() && lines[next].first == b)
        {
            std::thread commander ([&] {
                const auto script = vqxfrm::parseMixScript (lines[next].second);
                ASSERT_TRUE (script.ok()) << script.error;
                std::string error;
                EXPECT_TRUE (vqxfrm::applyMixCommand (script.commands.front(), rig.deck (0), error)) << error;
                seen = rig.deck (0).getSlicer()->getStat();
            });
            commander.join();
            ++next;
        }
        std::string error;
        ASSERT_TRUE (runner.waitForBuffering (error)) << error;
        {
            RealtimeGuard guard;
            renderer.renderBlock (left.data(), right.data());
        }
        runner.waitForStretchWorkers();
        runner.deliverNotifications();
    }
    EXPECT_EQ (next, lines.size());
    EXPECT_EQ (RealtimeGuard::violationCount(), 0u) << RealtimeGuard::describeViolations();
    EXPECT_FALSE (rig.deck (0).getSlicerBehavior()->isActive());
    EXPECT_EQ (seen.unitNum, 8);
}

TEST (DeckRealtime, ABlockLargerThanPreparedRendersInPiecesWithoutAllocating)
{
    if (! RealtimeGuard::isAvailable())
        GTEST_SKIP() << "the real-time guard is not available in this build";

    DeckRig rig (256);
    const auto track = rig.writeSine ("a.wav", 440.0, 5.0);
    rig.command ("0 deck1 load " + track + "\n0 deck1 play\n");
    rig.render (20);

    std::string error;
    ASSERT_TRUE (rig.getRunner().waitForBuffering (error)) << error;
    juce::AudioBuffer<float> big (4, 1024);
    big.clear();
    big.setSample (2, 7, 0.25f);
    juce::MidiBuffer midi;
    RealtimeGuard::resetViolations();
    {
        RealtimeGuard guard;
        rig.deck (0).processBlock (big, midi);
    }
    EXPECT_EQ (RealtimeGuard::violationCount(), 0u) << RealtimeGuard::describeViolations();

    float largestStep = 0.0f, loudest = 0.0f;
    for (int i = 1; i < 1024; ++i)
    {
        largestStep = std::max (largestStep, std::abs (big.getSample (0, i) - big.getSample (0, i - 1)));
        loudest = std::max (loudest, std::abs (big.getSample (0, i)));
    }
    EXPECT_GT (loudest, 0.4f);
    EXPECT_LT (largestStep, 0.07f); // a 440 Hz sine at 0.5 steps at most 0.031
    EXPECT_EQ (big.getSample (2, 7), 0.25f); // channels past the pair are left alone
}

} // namespace
