// The deck's published cue state: the memory cue, the running loop and the
// slip background read from the published state in milliseconds; the track
// record's hot-cue list following the deck's hot cues (never taking the
// previous track's); and other threads reading all of it while the deck
// plays, changes loops and records hot cues. Then the rest of the read side
// on a gridded click track: neutral values without a track, loops and hot
// loops, sync with a master playing (state, phase, policy, the output BPM
// heard in the follower's clicks) and scratching.
#include "DeckTestRig.h"

#include "support/CheckLog.h"
#include "support/RealtimeGuard.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/BeatGridHolder.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/FormattedBeatGrid.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/IGridEditListener.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnitSourceLoader.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Sync/Slave/DjSyncSlaveBehaveDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
using decktest::DeckRig;
using decktest::position;
using vqxfrm::BasicCueInfo;
using vqxfrm::DjPlayerUnit;

// Loads `path` through the deck's loader with a record whose hot cues (ms,
// -1 none) are `hotCuesMs`; an empty list gives a record without one.
vqxfrm::DjPlayerAudioSourceInfoPtr loadWithHotCues (DeckRig& rig, DjPlayerUnit& deck, const std::string& path,
                                                    const std::vector<int>& hotCuesMs)
{
    vqxfrm::DjPlayerAudioSourceInfoPtr info (new vqxfrm::DjPlayerAudioSourceInfo());
    info->location = juce::String::fromUTF8 (path.c_str());
    info->tempo = 120.0f;
    info->beatGridData = new decktest::SteadyBeatGrid (120.0, 40);
    if (! hotCuesMs.empty())
    {
        info->hotCueList = std::make_unique<vqxfrm::CuePointInfoList> (static_cast<int> (hotCuesMs.size()));
        for (std::size_t i = 0; i < hotCuesMs.size(); ++i)
            info->hotCueList->getRecord (static_cast<int> (i))->setPointsMs (hotCuesMs[i], -1);
    }
    EXPECT_EQ (static_cast<vqxfrm::IDjPlayerControl&> (deck).load (nullptr, info.get(), nullptr), 1);
    rig.render (4);
    return info;
}

void expectLoop (const BasicCueInfo& loop, int inMs, int outMs)
{
    EXPECT_EQ (loop.getID(), -1);
    EXPECT_EQ (loop.getInPointMs(), inMs);
    EXPECT_EQ (loop.getOutPointMs(), outMs);
}

TEST (DeckPublishedState, TheMemoryCueAndTheRunningLoopReadInMillisecondsRoundedUp)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    auto* state = deck.refDjPlayerState();
    // Nothing loaded: no loop, and an empty record is written for the cue.
    expectLoop (state->getRunningLoop (false), -1, -1);
    BasicCueInfo cue;
    EXPECT_FALSE (state->getCurrentCueInfo (cue));

    loadWithHotCues (rig, deck, rig.writeSine ("a.wav", 440.0, 10.0), {});
    deck.getCueBehaveDispatcher()->reqSetCurrentCue (nullptr, 66150, -1, false, true, {});
    rig.render (1);
    ASSERT_TRUE (state->getCurrentCueInfo (cue));
    EXPECT_EQ (cue.getInPointMs(), 1500);
    EXPECT_EQ (cue.getOutPointMs(), -1);

    // 44,101 samples read 1001 ms (rounded up).
    deck.getCueBehaveDispatcher()->reqSetCurrentCue (nullptr, 44101, -1, false, true, {});
    rig.render (1);
    ASSERT_TRUE (state->getCurrentCueInfo (cue));
    EXPECT_EQ (cue.getInPointMs(), 1001);

    rig.command ("0 deck1 play\n0 deck1 loop 2000 4000");
    rig.render (2);
    expectLoop (state->getRunningLoop (false), 2000, 4000);
    expectLoop (state->getRunningLoop (true), 2000, 4000);
    rig.command ("0 deck1 loopcut");
    rig.render (2);
    // The cut loop, and the loop as it was started.
    expectLoop (state->getRunningLoop (false), 2000, 3000);
    expectLoop (state->getRunningLoop (true), 2000, 4000);
    rig.command ("0 deck1 exitloop");
    rig.render (2);
    expectLoop (state->getRunningLoop (false), -1, -1);
    expectLoop (state->getRunningLoop (true), -1, -1);
}

TEST (DeckPublishedState, TheSlipBackgroundIsReadWhileItRuns)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    auto* state = deck.refDjPlayerState();
    EXPECT_EQ (state->getBackGroundPosMs(), 0);
    loadWithHotCues (rig, deck, rig.writeSine ("a.wav", 440.0, 20.0), {});
    rig.command ("0 deck1 vinyl off\n0 deck1 slip on\n0 deck1 play");
    rig.render (40);
    EXPECT_TRUE (state->isSlipMode());
    EXPECT_FALSE (state->isBackGroundRunning());
    EXPECT_EQ (state->getBackGroundPosMs(), state->getElapsedTimeMs (false));

    // Scratched backward at half speed: the background runs on at 1.0.
    rig.command ("0 deck1 scratch -0.5");
    const int heldAt = position (deck);
    rig.render (86); // 44,032 samples
    EXPECT_TRUE (state->isBackGroundRunning());
    EXPECT_LT (position (deck), heldAt);
    const int background = state->getBackGroundPosMs();
    EXPECT_NEAR (background, std::ceil ((heldAt + 86 * 512) / 44.1), 30);
    EXPECT_EQ (background, state->getElapsedTimeMs (true));

    rig.command ("0 deck1 stopscratch");
    rig.render (2);
    EXPECT_FALSE (state->isBackGroundRunning());
    EXPECT_EQ (state->getBackGroundPosMs(), state->getElapsedTimeMs (false));
    rig.command ("0 deck1 slip off");
    rig.render (1);
    EXPECT_FALSE (state->isSlipMode());
}

TEST (DeckPublishedState, TheTrackRecordsHotCueListFollowsTheDecksHotCues)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    auto* state = deck.refDjPlayerState();
    EXPECT_EQ (state->getHotCueInfoList().size(), 0);

    const auto first = loadWithHotCues (rig, deck, rig.writeSine ("a.wav", 440.0, 10.0),
                                        { 1000, -1, -1, -1, -1, -1, -1, -1 });
    const auto list = state->getHotCueInfoList();
    ASSERT_EQ (list.size(), 8);
    EXPECT_EQ (list.getRecord (0)->getInPointMs(), 1000);

    struct Edit
    {
        const char* line;
        int number, inMs, outMs;
    };
    for (const auto& e : { Edit { "0 deck1 hotcueat 1 5000 -1", 1, 5000, -1 },
                           Edit { "0 deck1 hotcueat 2 6000 7000", 2, 6000, 7000 },
                           Edit { "0 deck1 hotcueat 1 5001 -1", 1, 5001, -1 },
                           Edit { "0 deck1 delhotcue 0", 0, -1, -1 } })
    {
        SCOPED_TRACE (e.line);
        rig.command (e.line);
        rig.render (2);
        // The record itself, and the copy the published state hands out.
        EXPECT_EQ (first->hotCueList->getRecord (e.number)->getInPointMs(), e.inMs);
        EXPECT_EQ (first->hotCueList->getRecord (e.number)->getOutPointMs(), e.outMs);
        const auto copy = state->getHotCueInfoList();
        EXPECT_EQ (copy.getRecord (e.number)->getInPointMs(), e.inMs);
        EXPECT_EQ (copy.getRecord (e.number)->getOutPointMs(), e.outMs);
    }
    // A set hot cue holds the audio round its in point: the record says so.
    EXPECT_EQ (first->hotCueList->getRecord (1)->getExtendedIntInfo (0, -1), 1);
    EXPECT_EQ (first->hotCueList->getRecord (0)->getExtendedIntInfo (0, -1), 0);

    // A track loaded over it keeps its own hot cues; the old record no longer
    // follows the deck.
    const auto second = loadWithHotCues (rig, deck, rig.writeSine ("b.wav", 330.0, 10.0),
                                         { -1, 2000, -1, -1, -1, -1, -1, -1 });
    rig.render (4);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (second->hotCueList->getRecord (i)->getInPointMs(), i == 1 ? 2000 : -1) << i;
    rig.command ("0 deck1 hotcueat 3 3000 -1");
    rig.render (2);
    EXPECT_EQ (second->hotCueList->getRecord (3)->getInPointMs(), 3000);
    EXPECT_EQ (first->hotCueList->getRecord (3)->getInPointMs(), -1);
    EXPECT_EQ (first->hotCueList->getRecord (1)->getInPointMs(), 5001);

    // A record that came without a list gets one sized to the deck's slots.
    const auto third = loadWithHotCues (rig, deck, rig.writeSine ("c.wav", 550.0, 10.0), {});
    rig.command ("0 deck1 hotcueat 4 4000 -1");
    rig.render (2);
    ASSERT_NE (third->hotCueList, nullptr);
    EXPECT_EQ (third->hotCueList->size(), 8);
    EXPECT_EQ (third->hotCueList->getRecord (4)->getInPointMs(), 4000);
    EXPECT_EQ (third->hotCueList->getRecord (1)->getInPointMs(), -1);
}

TEST (DeckPublishedState, OtherThreadsReadWholeCuesWhileTheDeckChangesThem)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    auto* state = deck.refDjPlayerState();
    loadWithHotCues (rig, deck, rig.writeSine ("a.wav", 440.0, 30.0), { 1000, -1, -1, -1, -1, -1, -1, -1 });
    rig.command ("0 deck1 vinyl off\n0 deck1 slip on\n0 deck1 play");
    rig.render (4);

    std::atomic<bool> done { false };
    std::atomic<int> reads { 0 }, torn { 0 };
    std::thread reader ([&] {
        BasicCueInfo cue;
        while (! done.load())
        {
            // Only the two loops the deck is given, whole, or none.
            const auto loop = state->getRunningLoop (false);
            const int in = loop.getInPointMs(), out = loop.getOutPointMs();
            if (! ((in == -1 && out == -1) || (in == 2000 && out == 4000) || (in == 8000 && out == 9000)))
                torn.fetch_add (1);
            state->getCurrentCueInfo (cue);
            const auto list = state->getHotCueInfoList();
            if (list.size() != 8)
                torn.fetch_add (1);
            state->isBackGroundRunning();
            state->getBackGroundPosMs();
            reads.fetch_add (1);
        }
    });

    auto& renderer = rig.getRenderer();
    auto& runner = rig.getRunner();
    std::vector<float> left (512), right (512);
    testkit::RealtimeGuard::resetViolations();
    const char* lines[] = { "0 deck1 loop 2000 4000", "0 deck1 hotcueat 1 3000 -1", "0 deck1 exitloop",
                            "0 deck1 loop 8000 9000", "0 deck1 scratch 0",         "0 deck1 stopscratch",
                            "0 deck1 exitloop",       "0 deck1 delhotcue 1" };
    for (int b = 0; b < 400; ++b)
    {
        if (b % 25 == 0)
            rig.command (lines[(b / 25) % std::size (lines)]);
        std::string error;
        ASSERT_TRUE (runner.waitForBuffering (error)) << error;
        {
            testkit::RealtimeGuard guard;
            renderer.renderBlock (left.data(), right.data());
        }
        runner.waitForStretchWorkers();
        runner.deliverNotifications();
    }
    done.store (true);
    reader.join();
    EXPECT_GT (reads.load(), 0);
    EXPECT_EQ (torn.load(), 0);
    if (testkit::RealtimeGuard::isAvailable())
    {
        EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    }
}

TEST (DeckPublishedState, AGridEditReachesTheDeckAndForgetsBeatLengthsMeasuredOnTheOldGrid)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    auto* state = deck.refDjPlayerState();
    const auto record = loadWithHotCues (rig, deck, rig.writeSine ("a.wav", 440.0, 20.0), {});
    // The grid editor reaches the deck through the face the deck hands out.
    auto* gridEdits = deck.getControl().getGridEditListener();
    ASSERT_TRUE (vqxfrm::ExistenceConfirmable::confirm (gridEdits));
    EXPECT_EQ (gridEdits, static_cast<vqxfrm::IDjPlayerControl&> (deck).getGridEditListener());
    rig.command ("0 deck1 play\n0 deck1 autoloop 4");
    rig.render (2);
    auto& cueState = decktest::cues (deck);
    ASSERT_TRUE (cueState.autoBeatLoop);
    const auto loop = state->getRunningLoop (false);

    struct Edit
    {
        int kind;
        double bpm;
        bool beatLoopAfter, storesData;
    };
    // Kind 3 forgets the beat lengths: the loop runs on as a plain loop.
    for (const auto& e : { Edit { 1, 100.0, true, false }, Edit { 3, 110.0, false, false },
                           Edit { 0, 125.0, false, true } })
    {
        SCOPED_TRACE (e.kind);
        vqxfrm::RefCountedObjExPtr<vqxfrm::IBeatGrid, vqxfrm::EngineObjectDeleter> data (
            new decktest::SteadyBeatGrid (e.bpm, 40));
        vqxfrm::FormattedBeatGridPtr grid (new vqxfrm::FormattedBeatGrid (data.get()));
        const vqxfrm::BeatGridHolderPtr holder (grid.get());
        // The grid editor works on its own thread.
        std::thread editor ([&] { gridEdits->notifyOfGridEdited (*holder, e.kind, data.get()); });
        editor.join();
        rig.render (2);
        // The deck plays on the edited grid.
        EXPECT_NEAR (state->getPlainBpm (false), e.bpm, 0.01);
        EXPECT_EQ (cueState.autoBeatLoop, e.beatLoopAfter);
        EXPECT_EQ (record->beatGridData.get() == data.get(), e.storesData);
        // The loop keeps its samples either way.
        expectLoop (state->getRunningLoop (false), loop.getInPointMs(), loop.getOutPointMs());
    }

    // A grid settled on without an edit changes nothing.
    testkit::CheckLog log;
    gridEdits->notifyOfGridDetermined();
    rig.render (2);
    EXPECT_TRUE (log.contains ("DjPlayerUnitSourceLoader - notifyOfGridDetermined"));
    EXPECT_NEAR (state->getPlainBpm (false), 125.0, 0.01);
}

//==============================================================================
// Loads a click track with a click on every beat at `bpm` (offset by
// `firstClick` samples) through deck `index`'s loader, with a steady grid.
vqxfrm::DjPlayerAudioSourceInfoPtr loadPublishedClicks (DeckRig& rig, int index, const std::string& name, double bpm,
                                                        double seconds, int firstClick = 0)
{
    auto& deck = rig.deck (index);
    const auto path = rig.writeSamples (
        name, decktest::clickTrack (static_cast<int> (std::lround (44100.0 * 60.0 / bpm)), seconds, firstClick));
    vqxfrm::DjPlayerAudioSourceInfoPtr info (new vqxfrm::DjPlayerAudioSourceInfo());
    info->location = juce::String::fromUTF8 (path.c_str());
    info->tempo = static_cast<float> (bpm);
    info->beatGridData = new decktest::SteadyBeatGrid (bpm, static_cast<int> (seconds * bpm / 60.0));
    EXPECT_EQ (static_cast<vqxfrm::IDjPlayerControl&> (deck).load (nullptr, info.get(), nullptr), 1);
    rig.render (4);
    return info;
}

void expectRecord (const BasicCueInfo& record, int id, int inMs, int outMs)
{
    EXPECT_EQ (record.getID(), id);
    EXPECT_EQ (record.getInPointMs(), inMs);
    EXPECT_EQ (record.getOutPointMs(), outMs);
}

bool sameBeats (vqxfrm::Fraction<unsigned short> a, int numerator, int denominator)
{
    return a.numerator == numerator && a.denominator == denominator;
}

TEST (DeckPublishedState, WithoutATrackEveryLoopSyncAndScratchGetterIsNeutralAndALoadedTrackAnswers)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    auto* state = deck.refDjPlayerState();
    const auto expectNeutralLoops = [&] {
        EXPECT_FALSE (state->isLooping());
        EXPECT_EQ (state->getHotLoopingNo(), -1);
        expectRecord (state->getActiveHotLoop(), -1, -1, -1);
        const auto beats = state->getAutoBeatLoopState();
        EXPECT_TRUE (sameBeats (beats.beats, 0, 1));
        EXPECT_TRUE (sameBeats (beats.previousBeats, 0, 1));
        EXPECT_FALSE (beats.active);
        EXPECT_EQ (state->getSecondCueInfoList().size(), 0);
    };

    // Nothing loaded.
    expectNeutralLoops();
    EXPECT_EQ (state->getSyncState(), 0u);
    EXPECT_EQ (state->getSyncPhase(), 0.0);
    EXPECT_EQ (state->getBeatSyncPolicy(), 0);
    EXPECT_FALSE (state->isScratchingByInertia());
    EXPECT_FALSE (state->isScratchingWithTouching());
    EXPECT_TRUE (state->getOrientedKeyCode() == vqxfrm::IKeyInfo::KeyCode {});
    EXPECT_EQ (state->getDiffSemitoneOnTempoRatio(), 0);
    EXPECT_EQ (state->getActiveLoopInfoList().size(), 0);
    expectRecord (state->getAutoCueInfo(), 0, -1, -1);
    EXPECT_EQ (state->getBufferedRangeMs(), juce::Range<std::int32_t>());
    juce::SparseSet<std::int32_t> ranges;
    ranges.addRange ({ 5, 9 }); // cleared by the call
    state->getBufferedRangesMs (ranges);
    EXPECT_TRUE (ranges.isEmpty());
    EXPECT_EQ (state->getOutputBpm (false), 0.0f);
    EXPECT_EQ (state->refAudioSource().get(), nullptr);
    EXPECT_FALSE (state->doesActiveLoopEnabled());

    // Loaded with auto cue on: the first click is at sample 1000, the cue
    // lands on the 294-sample step below it (882 samples: 20 ms).
    ASSERT_EQ (deck.enableAutoCue (nullptr, 1), 1);
    loadPublishedClicks (rig, 0, "clicks.wav", 120.0, 20.0, 1000);
    rig.command ("0 deck1 key 8A\n0 deck1 tempo 0.06");
    rig.render (2);
    expectNeutralLoops();
    expectRecord (state->getAutoCueInfo(), 0, 20, -1);
    EXPECT_TRUE (state->getOrientedKeyCode() == (vqxfrm::IKeyInfo::KeyCode { 8, 0 }));
    // +6 % raises the pitch by one semitone.
    EXPECT_EQ (state->getDiffSemitoneOnTempoRatio(), deck.getStretchBehavior()->convertSemitoneDiff (0.06f));
    EXPECT_EQ (state->getDiffSemitoneOnTempoRatio(), 1);
    EXPECT_NEAR (state->getOutputBpm (false), 127.2f, 1.0e-3f);
    // The resident audio round the play head is one of the resident ranges.
    const auto around = state->getBufferedRangeMs();
    EXPECT_EQ (around.getStart(), 0);
    EXPECT_GT (around.getEnd(), 0);
    state->getBufferedRangesMs (ranges);
    EXPECT_TRUE (ranges.containsRange (around));
    EXPECT_LE (ranges.getTotalRange().getEnd(), state->getAudioSourceLengthMs());
    // The track's source, held for the reader: 20 s long.
    const auto source = state->refAudioSource();
    ASSERT_NE (source.get(), nullptr);
    EXPECT_EQ (source->getLength(), 20 * 44100);
    ASSERT_EQ (deck.enableActiveLoop (nullptr, 1), 1);
    rig.render (1);
    EXPECT_TRUE (state->doesActiveLoopEnabled());
}

TEST (DeckPublishedState, LoopsAndHotLoopsAreReadAsTheyRunAndTheAudioLoops)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    auto* state = deck.refDjPlayerState();
    loadPublishedClicks (rig, 0, "clicks.wav", 120.0, 20.0);

    struct Case
    {
        const char* lines;
        bool looping;
        int hotLoopingNo;
        int beatsNum, beatsDen;
        bool beatLoopActive;
        int inMs, outMs; // the running loop; the audio repeats with its length
    };
    const Case cases[] = {
        { "0 deck1 play\n0 deck1 loop 2000 4000", true, -1, 0, 1, false, 2000, 4000 },
        { "0 deck1 exitloop", false, -1, 0, 1, false, -1, -1 },
        { "0 deck1 autoloop 2", true, -1, 2, 1, true, -2, -2 },
        { "0 deck1 exitloop\n0 deck1 hotcueat 2 6000 7000\n0 deck1 hotcue 2", true, 2, 0, 1, false, 6000, 7000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lines);
        rig.command (c.lines);
        rig.render (4 * 44100 / 512); // 4 s
        EXPECT_EQ (state->isLooping(), c.looping);
        EXPECT_EQ (state->getHotLoopingNo(), c.hotLoopingNo);
        const auto beats = state->getAutoBeatLoopState();
        EXPECT_TRUE (sameBeats (beats.beats, c.beatsNum, c.beatsDen))
            << beats.beats.numerator << "/" << beats.beats.denominator;
        EXPECT_EQ (beats.active, c.beatLoopActive);

        const auto loop = state->getRunningLoop (false);
        if (c.inMs != -2)
            expectLoop (loop, c.inMs, c.outMs);
        if (c.hotLoopingNo >= 0)
            expectRecord (state->getActiveHotLoop(), c.hotLoopingNo, c.inMs, c.outMs);
        else
            expectRecord (state->getActiveHotLoop(), -1, -1, -1);

        // Four seconds on, the play head is still inside a running loop.
        const int at = position (deck);
        if (c.looping)
        {
            EXPECT_GE (at, static_cast<int> (loop.getInPointMs() * 44.1) - 1);
            EXPECT_LE (at, static_cast<int> (loop.getOutPointMs() * 44.1) + 1);
        }
    }
}

TEST (DeckPublishedState, AFollowerReadsItsSyncStatePhasePolicyAndTheMastersTempoAsItsOwn)
{
    struct Case
    {
        double masterBpm, followerBpm;
        bool multiBpm;
        float outputBpm;
        double phaseTolerance; // the phase is measured in master beats
    };
    for (const auto& c : { Case { 120.0, 124.0, false, 120.0f, 0.01 }, Case { 140.0, 70.0, true, 70.0f, 0.5 } })
    {
        SCOPED_TRACE (testing::Message() << c.masterBpm << " / " << c.followerBpm);
        DeckRig rig;
        auto* state = rig.deck (1).refDjPlayerState();
        loadPublishedClicks (rig, 0, "master.wav", c.masterBpm, 30.0);
        loadPublishedClicks (rig, 1, "follower.wav", c.followerBpm, 30.0);
        rig.command ("0 deck1 play");
        std::vector<float> master, follower;
        rig.renderEach (8, master, follower);
        // Sync off: the track's own tempo.
        EXPECT_EQ (state->getSyncState(), 0u);
        EXPECT_NEAR (state->getOutputBpm (false), c.followerBpm, 1.0e-3);

        rig.command (std::string (c.multiBpm ? "0 deck2 multibpm on\n" : "") + "0 deck2 sync on\n0 deck2 play");
        const std::size_t from = follower.size();
        rig.renderEach (10 * 44100 / 512, master, follower);

        const auto word = static_cast<std::uint64_t> (vqxfrm::DjSyncSlaveBehaveDispatcher::kStateSwitchOn
                                                      + vqxfrm::DjSyncSlaveBehaveDispatcher::kStateBeatSync);
        EXPECT_EQ (state->getSyncState(), word << 32);
        EXPECT_NEAR (state->getSyncPhase(), 0.0, c.phaseTolerance);
        EXPECT_GT (state->getSyncPhase(), -0.5);
        EXPECT_NEAR (state->getOutputBpm (false), c.outputBpm, 1.0e-3);
        // The plain BPM stays the track's.
        EXPECT_NEAR (state->getPlainBpm (false), c.followerBpm, 1.0e-3);

        // Heard: the follower's clicks come at the published output tempo.
        std::vector<std::size_t> clicks;
        for (const auto at : decktest::clicksIn (follower, from + 44100 * 4))
            if (clicks.empty() || at - clicks.back() > 2000) // a click rings for a few samples
                clicks.push_back (at);
        ASSERT_GE (clicks.size(), 4u);
        const double spacing = static_cast<double> (clicks.back() - clicks.front()) / (clicks.size() - 1);
        EXPECT_NEAR (60.0 * 44100.0 / spacing, state->getOutputBpm (false), 0.05);

        // The policy reads back as set; sync off leaves the track's tempo.
        rig.command ("0 deck2 syncpolicy 1");
        rig.renderEach (2, master, follower);
        EXPECT_EQ (state->getBeatSyncPolicy(), 1);
        rig.command ("0 deck2 sync off");
        rig.renderEach (2, master, follower);
        EXPECT_EQ (state->getSyncState(), 0u);
        rig.command ("0 deck2 tempo 0");
        rig.renderEach (2, master, follower);
        EXPECT_NEAR (state->getOutputBpm (false), c.followerBpm, 1.0e-3);
    }
}

TEST (DeckPublishedState, AScratchReadsAsTouchedWhileHeldAndAsInertiaWhenItRunsOnAfterRelease)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    auto* state = deck.refDjPlayerState();
    loadPublishedClicks (rig, 0, "clicks.wav", 120.0, 20.0);
    rig.command ("0 deck1 vinyl off\n0 deck1 seek 5000\n0 deck1 play");
    rig.render (8);

    struct Step
    {
        bool stop, touching;
        float speed;
        bool scratching, withTouching, byInertia;
        int direction; // of the play head over the next blocks
    };
    for (const auto& s : { Step { false, true, -0.5f, true, true, false, -1 },
                           Step { false, false, 0.5f, true, false, true, 1 },
                           Step { false, true, 0.0f, true, true, false, 0 },
                           Step { true, false, 0.0f, false, false, false, 1 } })
    {
        SCOPED_TRACE (testing::Message() << s.stop << " " << s.touching << " " << s.speed);
        if (s.stop)
            ASSERT_EQ (deck.stopScratch (nullptr, true), 1);
        else
            ASSERT_EQ (deck.scratch (nullptr, s.touching, s.speed, true), 1);
        rig.render (2);
        const int before = position (deck);
        rig.render (8);
        const int moved = position (deck) - before;
        EXPECT_EQ (state->isScratching(), s.scratching);
        EXPECT_EQ (state->isScratchingWithTouching(), s.withTouching);
        EXPECT_EQ (state->isScratchingByInertia(), s.byInertia);
        EXPECT_EQ ((moved > 100) - (moved < -100), s.direction) << moved;
    }
}

// A touch on a paused deck (the brake scratch, whose stop ramp runs in the
// next block) and its first move: the deck follows the move whether the move
// comes after the ramp's block or before it (a busy thread hands both over
// at once). Before, a move ahead of the ramp's block aborted the ramp but
// left its completion pending, and the deck then ignored the whole touch.
// A deck holds still over audio not yet paged in (it moved only some blocks
// of the ten, or none, when the touch came before the pages), so the test
// waits for them first.
TEST (DeckPublishedState, AMoveFollowsATouchOnAPausedDeckWithOrWithoutABlockBetween)
{
    for (const int blocksBetween : { 1, 0 })
    {
        SCOPED_TRACE (blocksBetween);
        DeckRig rig;
        auto& deck = rig.deck (0);
        auto* state = deck.refDjPlayerState();
        loadPublishedClicks (rig, 0, "clicks.wav", 120.0, 20.0);
        rig.command ("0 deck1 seek 5000");
        rig.render (8);
        // The audio the move plays over is paged in first, so that the deck
        // has something to move through when the touch comes.
        for (int i = 0; i < 4000 && ! state->getBufferedRangeMs().contains (juce::Range<std::int32_t> (5000, 6000)); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        ASSERT_TRUE (state->getBufferedRangeMs().contains (juce::Range<std::int32_t> (5000, 6000)));
        const int before = position (deck);
        ASSERT_EQ (deck.scratch (nullptr, true, std::numeric_limits<float>::max(), true), 1);
        rig.render (blocksBetween);
        ASSERT_EQ (deck.scratch (nullptr, true, 2.0f, true), 1);
        rig.render (10);
        EXPECT_TRUE (state->isScratchingWithTouching());
        // Forward at twice the play speed for the ten blocks, less the half
        // block the speed's ramp from rest takes, whichever block the move
        // came in.
        EXPECT_NEAR (position (deck) - before, 19 * 512, 64);
    }
}

// The back cue, the hot-cue sampler's number and switch, the auto beat
// loop's start mode, the tempo and bend ratios, the scratch and the vinyl
// ramp, read on another thread
// while the deck plays and commands change them: every value read is one
// the deck was given, and each reads back at once after its change.
TEST (DeckPublishedState, AnotherThreadReadsTheDecksSwitchesAndRatiosWhileCommandsChangeThem)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    auto& control = static_cast<vqxfrm::IDjPlayerControl&> (deck);
    auto* state = deck.refDjPlayerState();
    loadPublishedClicks (rig, 0, "clicks.wav", 120.0, 30.0);
    rig.command ("0 deck1 vinyl off");

    constexpr std::uint32_t kStopped = 0x10, kPlaying = 0x110, kBackCueStopped = 0x1010, kBackCuePlaying = 0x1110,
                            kSampler = 0x10110;
    std::atomic<bool> done { false };
    std::atomic<int> reads { 0 }, strange { 0 };
    std::atomic<int> backCueSeen { 0 }, samplerSeen { 0 };
    std::thread reader ([&] {
        while (! done.load())
        {
            const float tempo = state->getTempoRatioDiffPercent();
            const float bend = state->getBendRatioDiff();
            const float bpm = state->getOutputBpm (false);
            const auto mode = state->getPlayMode();
            if (tempo != 0.0f && tempo != 0.05f)
                strange.fetch_add (1);
            if (bend != 0.0f && bend != 0.02f)
                strange.fetch_add (1);
            if (std::abs (bpm - 120.0f) > 1.0e-3f && std::abs (bpm - 126.0f) > 1.0e-3f)
                strange.fetch_add (1);
            if (mode != kStopped && mode != kPlaying && mode != kBackCueStopped && mode != kBackCuePlaying
                && mode != kSampler)
                strange.fetch_add (1);
            backCueSeen.fetch_add (state->isNeedToBackCue() ? 1 : 0);
            samplerSeen.fetch_add (mode == kSampler ? 1 : 0);
            state->doesHotCueSamplerEnabled();
            state->doesAutoBeatLoopStartModeEnabled();
            state->isScratching();
            state->isVinylSpeedAdjusting();
            reads.fetch_add (1);
        }
    });

    struct Step
    {
        std::function<void()> command;
        float tempo, bend;
        bool backCue;
        std::uint32_t playMode;
        bool samplerEnabled, beatLoopStartMode;
    };
    const auto lines = [&] (const char* text) { return [&rig, text] { rig.command (text); }; };
    const Step steps[] = {
        { lines ("0 deck1 tempo 0\n0 deck1 play"), 0.0f, 0.0f, false, kPlaying, true, false },
        { lines ("0 deck1 tempo 0.05"), 0.05f, 0.0f, false, kPlaying, true, false },
        { lines ("0 deck1 bend 0.02"), 0.05f, 0.02f, false, kPlaying, true, false },
        { lines ("0 deck1 bend 0"), 0.05f, 0.0f, false, kPlaying, true, false },
        // Back to a memory cue set while playing: the deck parks on it.
        { [&] {
             ASSERT_EQ (control.setCurrentCue (nullptr, false), 1);
             rig.render (1);
             rig.command ("0 deck1 cue");
         },
          0.05f, 0.0f, true, kBackCueStopped, true, false },
        { lines ("0 deck1 play"), 0.05f, 0.0f, false, kPlaying, true, false },
        // A hot cue launched while stopped plays as a sampler until released.
        { [&] {
             rig.command ("0 deck1 hotcueat 2 3000 -1\n0 deck1 pause");
             for (int i = 0; i < 400 && ! decktest::cues (deck).hotCues.getCuePoint (2).isInBufferEnsured(); ++i)
                 rig.render (1);
         },
          0.05f, 0.0f, false, kStopped, true, false },
        { lines ("0 deck1 hotcue 2"), 0.05f, 0.0f, false, kSampler, true, false },
        { lines ("0 deck1 stophotcue 2"), 0.05f, 0.0f, false, kStopped, true, false },
        { [&] { ASSERT_EQ (control.enableHotCueSampler (0), 1); }, 0.05f, 0.0f, false, kStopped, false, false },
        { [&] { ASSERT_EQ (control.enableHotCueSampler (2), 1); }, 0.05f, 0.0f, false, kStopped, true, false },
        { [&] { ASSERT_EQ (control.enableAutoBeatLoopStartMode (1), 1); }, 0.05f, 0.0f, false, kStopped, true, true },
        { [&] { ASSERT_EQ (control.enableAutoBeatLoopStartMode (2), 1); }, 0.05f, 0.0f, false, kStopped, true, false },
    };

    auto& renderer = rig.getRenderer();
    auto& runner = rig.getRunner();
    std::vector<float> left (512), right (512);
    testkit::RealtimeGuard::resetViolations();
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < std::size (steps); ++i)
        {
            SCOPED_TRACE (testing::Message() << "round " << round << ", step " << i);
            const auto& step = steps[i];
            step.command();
            for (int b = 0; b < 8; ++b)
            {
                std::string error;
                ASSERT_TRUE (runner.waitForBuffering (error)) << error;
                {
                    testkit::RealtimeGuard guard;
                    renderer.renderBlock (left.data(), right.data());
                }
                runner.waitForStretchWorkers();
                runner.deliverNotifications();
            }
            EXPECT_EQ (state->getTempoRatioDiffPercent(), step.tempo);
            EXPECT_EQ (state->getBendRatioDiff(), step.bend);
            EXPECT_NEAR (state->getOutputBpm (false), 120.0f * (1.0f + step.tempo), 1.0e-3f);
            EXPECT_EQ (state->isNeedToBackCue(), step.backCue);
            EXPECT_EQ (state->getPlayMode(), step.playMode);
            EXPECT_EQ (state->doesHotCueSamplerEnabled(), step.samplerEnabled);
            EXPECT_EQ (state->doesAutoBeatLoopStartModeEnabled(), step.beatLoopStartMode);
            // Without the vinyl switch a ramp ends within its block.
            EXPECT_FALSE (state->isVinylSpeedAdjusting());
            EXPECT_FALSE (state->isScratching());
        }
    done.store (true);
    reader.join();
    EXPECT_GT (reads.load(), 0);
    EXPECT_EQ (strange.load(), 0);
    std::cout << "[ measured ] " << reads.load() << " reads, " << backCueSeen.load() << " with the back cue held, "
              << samplerSeen.load() << " with the sampler playing\n";
    if (testkit::RealtimeGuard::isAvailable())
    {
        EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    }
}

} // namespace
