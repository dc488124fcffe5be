// Beat sync between two decks and the engine's sync manager: a deck that
// follows a master locks its tempo and beat phase to it, starts in phase,
// runs out of range at the top of its tempo range, follows half the
// master's tempo with multi-BPM sync, and a deck that jumped sits out one
// election. Tested on click tracks whose clicks fall on their beat grids.
#include "DeckTestRig.h"
#include "HeldTrackReader.h"

#include "Audio/AudioSource/paging/PagingTestSupport.h"
#include "support/CheckLog.h"
#include "support/LivenessDamage.h"
#include "support/MessageThread.h"
#include "support/RealtimeGuard.h"
#include "support/Signals.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Audio/Sync/SyncManager.h"
#include "Source/DJ/DjPlayer/LoadParam.h"
#include "Source/DJ/DjPlayer/IControlClient.h"
#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnitSourceLoader.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Sync/Master/DjSyncMasterBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Sync/Slave/DjSyncSlaveBehaveDispatcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

namespace
{
using decktest::DeckRig;
using vqxfrm::DjSyncSlaveBehaveDispatcher;

constexpr double kSyncRate = 44100.0;

// The onsets of clicks in a rendered channel: the first sample of each
// burst above the threshold, bursts closer than `gap` samples counted once
// (a click through the resampler rings for a few samples).
std::vector<long> syncOnsets (const std::vector<float>& x, long gap = 2000)
{
    std::vector<long> at;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (std::abs (x[i]) > 0.1f && std::abs (x[i - 1]) <= 0.1f
            && (at.empty() || static_cast<long> (i) - at.back() > gap))
            at.push_back (static_cast<long> (i));
    return at;
}

// Distance from `t` to the nearest of `clicks` (sorted).
long syncDistance (const std::vector<long>& clicks, long t)
{
    long best = 1L << 40;
    const auto it = std::lower_bound (clicks.begin(), clicks.end(), t);
    if (it != clicks.end())
        best = std::min (best, std::abs (*it - t));
    if (it != clicks.begin())
        best = std::min (best, std::abs (*(it - 1) - t));
    return best;
}

DjSyncSlaveBehaveDispatcher& follower (vqxfrm::DjPlayerUnit& deck)
{
    return *deck.getSyncSlaveDispatcher();
}

float tempoOf (vqxfrm::DjPlayerUnit& deck)
{
    return deck.getStretchBehavior()->getBaseTempoRatioDiff();
}

// Two gridded click tracks, deck 1 playing (it leads), deck 2 loaded.
struct SyncPair
{
    SyncPair (double masterBpm, double slaveBpm, double seconds = 80.0)
    {
        const auto first = rig.writeSamples ("master.wav", decktest::beatClicks (masterBpm, seconds));
        const auto second = rig.writeSamples ("slave.wav", decktest::beatClicks (slaveBpm, seconds));
        rig.loadGridded (0, first, masterBpm, static_cast<int> (seconds * masterBpm / 60.0));
        rig.loadGridded (1, second, slaveBpm, static_cast<int> (seconds * slaveBpm / 60.0));
        rig.command ("0 deck1 play\n");
        render (8);
    }

    void render (int blocks)
    {
        rig.renderEach (blocks, master, slave);
    }

    DeckRig rig;
    std::vector<float> master, slave;
};

//==============================================================================
TEST (DeckSync, FollowerOfADifferentTempoKeepsEveryClickOnTheMastersBeatForAMinute)
{
    SyncPair pair (120.0, 124.0);
    auto& slaveDeck = pair.rig.deck (1);
    pair.rig.command ("0 deck2 sync on\n0 deck2 play\n");
    const std::size_t from = pair.slave.size();
    pair.render (static_cast<int> (60.0 * kSyncRate / 512.0));

    // Locked: beat sync, at the master's tempo.
    EXPECT_EQ (follower (slaveDeck).getCurrentState(),
               DjSyncSlaveBehaveDispatcher::kStateSwitchOn + DjSyncSlaveBehaveDispatcher::kStateBeatSync);
    EXPECT_NEAR (tempoOf (slaveDeck), 120.0 / 124.0 - 1.0, 1.0e-6);

    const auto masterClicks = syncOnsets (pair.master);
    std::vector<float> followed (pair.slave.begin() + static_cast<long> (from), pair.slave.end());
    const auto slaveClicks = syncOnsets (followed);
    ASSERT_GT (slaveClicks.size(), 110u); // 120 beats in the minute
    long worst = 0;
    for (long t : slaveClicks)
        worst = std::max (worst, syncDistance (masterClicks, t + static_cast<long> (from)));
    // 0.01 beat at 120 BPM.
    EXPECT_LE (worst, 220) << "worst click distance " << worst << " samples";
    std::cout << "[ measured ] worst deck-2 click off deck 1's over 60 s: " << worst << " samples\n";

    // A bend loses the phase lock: BPM sync from the next block on, also once
    // the bend is back at 0, until the deck passes through unsyncable.
    pair.rig.command ("0 deck2 bend 0.02\n");
    pair.render (2);
    const auto bpmSyncLost = DjSyncSlaveBehaveDispatcher::kStateSwitchOn + DjSyncSlaveBehaveDispatcher::kStateBpmSync
                           + DjSyncSlaveBehaveDispatcher::kStateResyncRequired;
    EXPECT_EQ (follower (slaveDeck).getCurrentState(), bpmSyncLost);
    pair.rig.command ("0 deck2 bend 0\n");
    pair.render (20);
    EXPECT_EQ (follower (slaveDeck).getCurrentState(), bpmSyncLost);
    pair.rig.command ("0 deck2 sync off\n");
    pair.render (2);
    EXPECT_EQ (follower (slaveDeck).getCurrentState(), 0u);
    pair.rig.command ("0 deck2 sync on\n");
    pair.render (2);
    EXPECT_EQ (follower (slaveDeck).getCurrentState(),
               DjSyncSlaveBehaveDispatcher::kStateSwitchOn + DjSyncSlaveBehaveDispatcher::kStateBeatSync);
}

// A play with sync from a paused deck standing off the beat sounds its next
// beat on the master's beat (it starts at an offset into the track that
// allows for its vinyl start, and beat sync holds the phase from there).
TEST (DeckSync, PlayWithSyncFromAnOffBeatPauseLandsOnTheMastersBeat)
{
    struct Case
    {
        double masterBpm, slaveBpm, offBeat;
    };
    for (const Case c : { Case { 120.0, 120.0, 0.3 }, Case { 120.0, 120.0, 0.8 }, Case { 120.0, 124.0, 0.3 } })
    {
        SCOPED_TRACE (testing::Message() << c.slaveBpm << " BPM after " << c.masterBpm << ", " << c.offBeat);
        SyncPair pair (c.masterBpm, c.slaveBpm, 30.0);
        const double slaveBeat = kSyncRate * 60.0 / c.slaveBpm;
        const int offBeat = static_cast<int> ((10.0 + c.offBeat) * slaveBeat);
        pair.rig.command ("0 deck2 sync on\n0 deck2 seek " + std::to_string (offBeat * 1000 / 44100) + "\n");
        pair.render (3);
        pair.rig.command ("0 deck2 play\n");
        const std::size_t from = pair.slave.size();
        // The phase the start lands at, measured at the start of the first
        // whole block of play, before any correction.
        double startPhase = 1.0;
        int playingBlocks = 0;
        pair.rig.renderEach (4, pair.master, pair.slave, [&] (int) {
            if (decktest::playing (pair.rig.deck (1)) && ++playingBlocks == 2)
                startPhase = follower (pair.rig.deck (1)).getSyncPhase();
        });
        std::cout << "[ measured ] phase error in the first whole block of the synced play: " << startPhase
                  << " beat\n";
        pair.render (196);

        EXPECT_TRUE (decktest::playing (pair.rig.deck (1)));
        std::vector<float> followed (pair.slave.begin() + static_cast<long> (from), pair.slave.end());
        const auto slaveClicks = syncOnsets (followed);
        ASSERT_FALSE (slaveClicks.empty());
        const long first = slaveClicks.front() + static_cast<long> (from);
        const long distance = syncDistance (syncOnsets (pair.master), first);
        std::cout << "[ measured ] first click " << c.slaveBpm << " BPM off " << c.offBeat << ": " << distance
                  << " samples from the master's\n";
        // 1 ms.
        EXPECT_LE (distance, 44);
    }
}

//==============================================================================
TEST (DeckSync, AMasterTooFastPushesTheFollowerToTheTopOfItsRangeAndKeepsItThere)
{
    SyncPair pair (180.0, 80.0, 20.0);
    auto& slaveDeck = pair.rig.deck (1);
    pair.rig.command ("0 deck2 sync on\n");
    for (int i = 0; i < 10; ++i)
    {
        pair.render (1);
        // 180 / 80 = 2.25 is beyond 2.0: the deck runs at +1.0 (160 BPM).
        EXPECT_EQ (follower (slaveDeck).getCurrentState(),
                   DjSyncSlaveBehaveDispatcher::kStateSwitchOn + DjSyncSlaveBehaveDispatcher::kStateOutOfRange);
        EXPECT_FLOAT_EQ (tempoOf (slaveDeck), 1.0f);
    }
    pair.rig.command ("0 deck2 play\n");
    pair.render (20);
    EXPECT_FLOAT_EQ (tempoOf (slaveDeck), 1.0f);
}

TEST (DeckSync, MultiBpmSyncFollowsHalfTheMastersTempoOnItsBeats)
{
    SyncPair pair (140.0, 70.0, 40.0);
    auto& slaveDeck = pair.rig.deck (1);
    pair.rig.command ("0 deck2 multibpm on\n0 deck2 sync on\n0 deck2 play\n");
    const std::size_t from = pair.slave.size();
    pair.render (static_cast<int> (20.0 * kSyncRate / 512.0));

    EXPECT_DOUBLE_EQ (follower (slaveDeck).getCurrentSyncRate(), 0.5);
    EXPECT_NEAR (tempoOf (slaveDeck), 0.0f, 1.0e-6f); // 70 BPM as it is
    EXPECT_EQ (follower (slaveDeck).getCurrentState(),
               DjSyncSlaveBehaveDispatcher::kStateSwitchOn + DjSyncSlaveBehaveDispatcher::kStateBeatSync);

    const auto masterClicks = syncOnsets (pair.master);
    std::vector<float> followed (pair.slave.begin() + static_cast<long> (from), pair.slave.end());
    const auto slaveClicks = syncOnsets (followed);
    ASSERT_GT (slaveClicks.size(), 20u);
    for (long t : slaveClicks)
        EXPECT_LE (syncDistance (masterClicks, t + static_cast<long> (from)), 189); // 0.01 beat at 140 BPM
}

//==============================================================================
TEST (DeckSync, ADeckThatJumpedSitsOutOneElectionAndAReversedOrGridlessDeckNeverLeads)
{
    SyncPair pair (120.0, 120.0, 20.0);
    auto& leader = pair.rig.deck (0);
    vqxfrm::ISyncMaster* master = static_cast<vqxfrm::ISyncMaster*> (leader);
    ASSERT_NE (master, nullptr);
    EXPECT_TRUE (master->isCurrentSyncMaster());
    EXPECT_EQ (master->getSubPriorityAsSyncMaster (0, true, false, false), 0);

    // A hot cue off the beat, with sync off: the play head jumps.
    pair.rig.command ("0 deck1 hotcueat 0 1234 -1\n");
    pair.render (2);
    pair.rig.command ("0 deck1 hotcue 0\n");
    EXPECT_EQ (master->getSubPriorityAsSyncMaster (0, true, false, false), -1);
    pair.render (1);
    EXPECT_FALSE (master->getPlayHead()->masterRunning); // published in the block of the election
    EXPECT_EQ (master->getSubPriorityAsSyncMaster (0, true, false, false), 0);
    pair.render (1);
    EXPECT_TRUE (master->getPlayHead()->masterRunning);

    pair.rig.command ("0 deck1 reverse\n");
    pair.render (4);
    EXPECT_EQ (master->getSubPriorityAsSyncMaster (0, true, false, false), -1);
    pair.rig.command ("0 deck1 forward\n");
    pair.render (4);
    EXPECT_EQ (master->getSubPriorityAsSyncMaster (0, true, false, false), 0);

    // No grid: no play head, never a candidate.
    const auto plain = pair.rig.writeSamples ("plain.wav", decktest::beatClicks (120.0, 10.0));
    pair.rig.loadGridded (1, plain, 120.0, 0);
    pair.rig.command ("0 deck2 play\n");
    pair.render (4);
    auto* gridless = static_cast<vqxfrm::ISyncMaster*> (pair.rig.deck (1));
    EXPECT_EQ (gridless->getSubPriorityAsSyncMaster (0, false, false, false), -1);
    EXPECT_EQ (gridless->getPlayHead(), nullptr);
}

TEST (DeckSync, AFollowerSeesNoMasterWhenItLeadsAndMeasuresItsPhaseOtherwise)
{
    SyncPair pair (120.0, 120.0, 20.0);
    pair.rig.command ("0 deck1 sync on\n0 deck2 sync on\n");
    pair.render (2);
    // The leader is unsyncable with its switch on; its phase is 0.
    EXPECT_EQ (follower (pair.rig.deck (0)).getCurrentState(), DjSyncSlaveBehaveDispatcher::kStateSwitchOn);
    EXPECT_EQ (follower (pair.rig.deck (0)).getSyncPhase(), 0.0);

    // The stopped follower a quarter beat behind: phase +0.25, half a beat:
    // +0.5 (never -0.5).
    for (const double behind : { 0.25, 0.5 })
    {
        SCOPED_TRACE (behind);
        auto* head = static_cast<vqxfrm::ISyncMaster*> (pair.rig.deck (0))->getPlayHead();
        ASSERT_NE (head, nullptr);
        const double masterPhase = head->ppqPosition - std::floor (head->ppqPosition);
        double own = masterPhase - behind;
        own -= std::floor (own);
        const int ms = static_cast<int> ((5.0 + own) * 500.0);
        pair.rig.command ("0 deck2 seek " + std::to_string (ms) + "\n");
        pair.render (1);
        // One block later the master moved on by 512 samples.
        const double expected = behind + 512.0 / 22050.0 - (ms * 44.1 - std::floor (ms * 44.1)) / 22050.0;
        const double phase = follower (pair.rig.deck (1)).getSyncPhase();
        EXPECT_GT (phase, -0.5);
        EXPECT_NEAR (phase, expected - std::round (expected - 1e-9), 0.002);
    }
}

//==============================================================================
TEST (DeckSync, TheSameReservationTwiceKeepsTheFirstAndPolicyChangesAreToldOnce)
{
    SyncPair pair (120.0, 120.0, 20.0);
    auto& slaveDeck = pair.rig.deck (1);
    auto& dispatcher = follower (slaveDeck);
    pair.rig.command ("0 deck2 sync on\n");
    pair.render (2);

    struct First : vqxfrm::IControlClient
    {
        const char* getClientName() const override { return "first"; }
    } first;
    struct Second : vqxfrm::IControlClient
    {
        const char* getClientName() const override { return "second"; }
    } second;
    dispatcher.onPlayWithSyncReq (&first);
    dispatcher.onPlayWithSyncReq (&second);
    EXPECT_GE (dispatcher.getPlayReservation().requestedAt, 0.0);
    EXPECT_EQ (dispatcher.getPlayReservation().client, &first);

    int told = 0;
    struct PolicyListener : vqxfrm::IDjPlayerStatListener
    {
        int* count;
        explicit PolicyListener (int* c) : count (c) {}
        void onBeatSyncPolicyChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { ++*count; }
    } listener (&told);
    slaveDeck.addDjPlayerStatListener (&listener);
    EXPECT_EQ (slaveDeck.setBeatSyncPolicy (2), 1);
    EXPECT_EQ (slaveDeck.setBeatSyncPolicy (2), 1);
    testkit::pumpMessages (50);
    pair.render (1);
    EXPECT_EQ (told, 1);
    EXPECT_EQ (dispatcher.getSyncPolicy(), 2);
    slaveDeck.removeDjPlayerStatListener (&listener);
}

// A position sync reserved against a play head that then goes is dropped
// (reported once), not tried every block.
TEST (DeckSync, APlayPositionReservationWhoseMasterIsGoneIsDropped)
{
    SyncPair pair (120.0, 120.0, 20.0);
    auto& dispatcher = follower (pair.rig.deck (1));
    vqxfrm::PlayHeadInfo gone;
    gone.bpm = 120.0;
    gone.deckPosition = 0;
    testkit::CheckLog log;
    dispatcher.onSyncPlayPositionMsAtReq (nullptr, 5000, &gone, 5000, false);
    testkit::damageLivenessWord (&gone);
    pair.render (20);
    EXPECT_EQ (log.count ("DjSyncSlaveBehavior - onSyncPlayPositionAtReq"), 1);
}

//==============================================================================
TEST (DeckSync, ElectionBroadcastAndEveryFollowersStepRunWithoutAllocatingOrLocking)
{
    if (! testkit::RealtimeGuard::isAvailable())
        GTEST_SKIP() << "the real-time guard is not available in this build";

    SyncPair pair (120.0, 124.0, 40.0);
    pair.rig.command ("0 deck1 sync on\n0 deck2 sync on\n0 deck2 multibpm on\n0 deck2 play\n");
    auto& renderer = pair.rig.getRenderer();
    std::vector<float> left (512), right (512);
    testkit::RealtimeGuard::resetViolations();
    for (int b = 0; b < 400; ++b)
    {
        if (b == 100)
            pair.rig.command ("0 deck2 bend 0.01\n");
        if (b == 150)
            pair.rig.command ("0 deck2 bend 0\n0 deck2 sync off\n");
        if (b == 160)
            pair.rig.command ("0 deck2 sync on\n0 deck2 pause\n");
        if (b == 200)
            pair.rig.command ("0 deck2 play\n0 deck1 hotcueat 1 2000 -1\n");
        if (b == 250)
            pair.rig.command ("0 deck1 hotcue 1\n");
        std::string error;
        ASSERT_TRUE (pair.rig.getRunner().waitForBuffering (error)) << error;
        {
            testkit::RealtimeGuard guard;
            renderer.renderBlock (left.data(), right.data());
        }
        pair.rig.getRunner().waitForStretchWorkers();
    }
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
}

} // namespace

//==============================================================================
// Instant double and sequence load: a track placed against another deck.
namespace
{
// Deck 1 holds a gridded click track loaded through its loader.
struct LoadedLeader
{
    explicit LoadedLeader (double seconds = 40.0) : LoadedLeader (decktest::beatClicks (120.0, seconds)) {}

    // The leader's track is `samples`, with a grid at 120 BPM; read through
    // a HeldTrackReader when `held` (a copy of it then waits while a
    // TrackReaderHold stands).
    explicit LoadedLeader (const std::vector<float>& samples, int blockFrames = 512, bool held = false) : rig (blockFrames)
    {
        path = rig.writeSamples ("lead.wav", samples);
        if (held)
        {
            path = decktest::heldTrackLocation (path);
            EXPECT_FALSE (path.empty());
        }
        rig.command ("0 deck1 loadgrid 120 " + path + "\n");
        settle (4);
    }

    // Blocks with the message loop run in between (buffering completions
    // reach the loaders there).
    void settle (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            rig.renderEach (1, first, second);
            testkit::pumpMessages (2);
        }
    }

    // The leader plays at `tempo` for `blocks` blocks, then loops `loop`
    // ("IN_MS OUT_MS") for 20 more.
    void startLooping (const std::string& tempo, int blocks, const std::string& loop)
    {
        rig.command ("0 deck1 tempo " + tempo + "\n0 deck1 play\n");
        settle (blocks);
        rig.command ("0 deck1 loop " + loop + "\n");
        settle (20);
    }

    bool settleUntil (const std::function<bool()>& done, int blocks = 400)
    {
        for (int i = 0; i < blocks; ++i)
        {
            if (done())
                return true;
            settle (1);
        }
        return done();
    }

    DeckRig rig;
    std::string path;
    std::vector<float> first, second;
};
} // namespace

TEST (DeckSync, InstantDoubleContinuesTheLeadersTrackAtItsPositionTempoAndLoop)
{
    LoadedLeader lead;
    auto& source = lead.rig.deck (0);
    auto& copy = lead.rig.deck (1);
    lead.startLooping ("0.05", 100, "4000 6000");
    ASSERT_TRUE (decktest::runningLoop (source).isValidLoop());
    ASSERT_TRUE (static_cast<vqxfrm::ISyncMaster*> (source)->isCurrentSyncMaster());

    EXPECT_EQ (copy.getControl().instantDouble (nullptr, nullptr), 1);
    ASSERT_TRUE (lead.settleUntil ([&] { return decktest::playing (copy); }));

    // Both play the same track: the copy stands where the leader stands
    // (read in the block the copy starts in: its jump is taken at the block's end).
    const int apart = std::abs (decktest::position (copy) - decktest::position (source));
    EXPECT_LE (apart, static_cast<int> (std::ceil (512 * 1.05)) + 1) << apart << " samples apart";
    EXPECT_FLOAT_EQ (tempoOf (copy), 0.05f);
    EXPECT_EQ (decktest::runningLoop (copy).getInPoint(), decktest::runningLoop (source).getInPoint());
    EXPECT_EQ (decktest::runningLoop (copy).getOutPoint(), decktest::runningLoop (source).getOutPoint());
    std::cout << "[ measured ] instant double lands " << apart << " samples from the leader\n";
}

// On decks built with the pitch shifter, the copy takes the leader's key
// shift: both sound the same shifted tone.
TEST (DeckSync, InstantDoubleCarriesTheLeadersKeyShift)
{
    vqxfrm::DjPlayerConfig config;
    config.pitchShiftStretcher = true;
    DeckRig rig (config);
    std::vector<float> first, second;
    const auto settle = [&] (int blocks) {
        for (int i = 0; i < blocks; ++i)
        {
            rig.renderEach (1, first, second);
            testkit::pumpMessages (2);
        }
    };
    const auto path = rig.writeSine ("tone.wav", 440.0, 30.0, 0.3);
    rig.command ("0 deck1 loadgrid 120 " + path + "\n");
    settle (4);
    rig.command ("0 deck1 keyshift 2\n0 deck1 play\n");
    settle (100);
    auto& copy = rig.deck (1);
    ASSERT_EQ (copy.getControl().instantDouble (nullptr, nullptr), 1);
    for (int i = 0; i < 400 && ! decktest::playing (copy); ++i)
        settle (1);
    ASSERT_TRUE (decktest::playing (copy));

    first.clear();
    second.clear();
    settle (80);
    const double expected = 440.0 * std::pow (2.0, 2.0 / 12.0);
    const std::size_t tail = 22050;
    const double leader = testkit::medianCrossingFrequency (first.data() + first.size() - tail, tail, 44100.0);
    const double copied = testkit::medianCrossingFrequency (second.data() + second.size() - tail, tail, 44100.0);
    EXPECT_NEAR (testkit::cents (leader, expected), 0.0, 2.0) << leader;
    EXPECT_NEAR (testkit::cents (copied, expected), 0.0, 2.0) << copied;
}

// The copy's loader hears a jump of the copy's play position on the audio
// thread while the copied track still buffers: the hand-over then keeps the
// copy where it jumped to and starts it with the playing leader, instead of
// moving it to the leader's position. A jump reported on another thread
// counts for nothing (a check message): the copy lands on the leader.
TEST (DeckSync, AJumpWhileAnInstantDoubleBuffersKeepsTheCopyWhereItJumped)
{
    // 440 Hz for the first 6 s, 880 Hz after: the copy's tone tells where it plays.
    constexpr double kJumpRate = 44100.0;
    std::vector<float> tone (static_cast<std::size_t> (40.0 * kJumpRate));
    for (std::size_t i = 0; i < tone.size(); ++i)
    {
        const double hz = static_cast<double> (i) < 6.0 * kJumpRate ? 440.0 : 880.0;
        tone[i] = static_cast<float> (0.3 * std::sin (2.0 * M_PI * hz * static_cast<double> (i) / kJumpRate));
    }
    constexpr int kJumpTargetMs = 10000;
    constexpr int kJumpTarget = 441000;

    struct Case
    {
        bool onAudioThread; // the jump is a real seek of the copy
        double copyHz;
    };
    for (const auto& c : { Case { true, 880.0 }, Case { false, 440.0 } })
    {
        SCOPED_TRACE (c.onAudioThread ? "a seek on the audio thread" : "a jump told on another thread");
        LoadedLeader lead (tone, 512, true);
        auto& source = lead.rig.deck (0);
        auto& copy = lead.rig.deck (1);
        auto& loader = *copy.getSourceLoader();
        lead.rig.command ("0 deck1 play\n");
        lead.settle (100);
        ASSERT_TRUE (static_cast<vqxfrm::ISyncMaster*> (source)->isCurrentSyncMaster());

        // The copy's reader waits until the hold is released: the copied
        // track goes in but cannot finish buffering, however fast it decodes.
        decktest::TrackReaderHold hold;
        ASSERT_EQ (copy.getControl().instantDouble (nullptr, nullptr), 1);
        lead.rig.renderEach (2, lead.first, lead.second);
        ASSERT_TRUE (copy.getPlayState()->hasAudioSource());
        ASSERT_TRUE (loader.isInstantDoubleArmed());
        // Buffering goes on; its completion reaches the loader only through
        // the message loop, which runs after the next rendered block: the
        // jump below, taken in that block, comes while the double is armed.
        hold.release();

        testkit::CheckLog log;
        if (c.onAudioThread)
        {
            vqxfrm::StereoAudioSourcePtr<> held;
            held.takeFrom (copy.getPlayState()->source);
            ASSERT_NE (held.get(), nullptr);
            ASSERT_TRUE (pagingtest::waitUntil ([&] { return held->isReadyToRead (kJumpTarget, false); }));
            ASSERT_EQ (copy.getControl().movePlayPositionMs (nullptr, kJumpTargetMs, false), 1);
            lead.rig.renderEach (1, lead.first, lead.second);
            ASSERT_EQ (decktest::position (copy), kJumpTarget);
            EXPECT_FALSE (log.contains ("DjPlayerUnitSourceLoader - onPlayPositionJumped"));
        }
        else
        {
            std::thread other ([&] { loader.getDeckListener().onPlayPositionJumped (nullptr, copy.refDjPlayerState()); });
            other.join();
            EXPECT_TRUE (log.contains ("DjPlayerUnitSourceLoader - onPlayPositionJumped"));
        }

        ASSERT_TRUE (lead.settleUntil ([&] { return decktest::playing (copy); }));
        EXPECT_FALSE (loader.isInstantDoubleArmed());
        lead.first.clear();
        lead.second.clear();
        lead.settle (60);

        // The leader plays on in its first part; the copy where it was put.
        const std::size_t tail = 22050;
        const double leader = testkit::medianCrossingFrequency (lead.first.data() + lead.first.size() - tail, tail, kJumpRate);
        const double copied = testkit::medianCrossingFrequency (lead.second.data() + lead.second.size() - tail, tail, kJumpRate);
        EXPECT_NEAR (testkit::cents (leader, 440.0), 0.0, 5.0) << leader;
        EXPECT_NEAR (testkit::cents (copied, c.copyHz), 0.0, 5.0) << copied;
        const int at = decktest::position (copy);
        if (c.onAudioThread)
        {
            EXPECT_GT (at, kJumpTarget);
            EXPECT_LT (at, kJumpTarget + 70 * 512);
        }
        else
        {
            EXPECT_LE (std::abs (at - decktest::position (source)), 513);
        }
    }
}

TEST (DeckSync, InstantDoubleWithoutAMasterNominatesTheDeckThatMayLeadAndTriesAgainOneBlockLater)
{
    LoadedLeader lead;
    auto& source = lead.rig.deck (0);
    auto& copy = lead.rig.deck (1);
    // Nobody may lead yet: nothing to copy, nobody to nominate.
    EXPECT_EQ (copy.getControl().instantDouble (nullptr, nullptr), 0);
    EXPECT_FALSE (copy.hasPendingInstantDouble());

    // Deck 1 plays, rendered without the sync manager: it may lead, but no
    // election has run.
    lead.rig.command ("0 deck1 play\n");
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 8; ++i)
        source.processBlock (buffer, midi);
    ASSERT_EQ (lead.rig.getRenderer().getSyncManager()->getCurrentSyncMaster(), nullptr);

    EXPECT_EQ (copy.getControl().instantDouble (nullptr, nullptr), 1);
    EXPECT_TRUE (copy.hasPendingInstantDouble());
    // ceil (512 / 44.1) + 1.
    EXPECT_EQ (copy.getInstantDoubleRetryMs(), 13);

    // The election takes the nomination; the retry finds the new master.
    lead.settle (1);
    EXPECT_TRUE (static_cast<vqxfrm::ISyncMaster*> (source)->isCurrentSyncMaster());
    copy.timerCallback();
    EXPECT_FALSE (copy.hasPendingInstantDouble());
    ASSERT_TRUE (lead.settleUntil ([&] { return decktest::playing (copy); }));
    EXPECT_LE (std::abs (decktest::position (copy) - decktest::position (source)), 513);
}

TEST (DeckSync, SequenceLoadPlacesTheTrackAtTheMastersBeatCount)
{
    LoadedLeader lead;
    auto& source = lead.rig.deck (0);
    auto& loaded = lead.rig.deck (1);
    lead.rig.command ("0 deck1 play\n");
    lead.settle (200);

    vqxfrm::DjPlayerAudioSourceInfoPtr track (new vqxfrm::DjPlayerAudioSourceInfo());
    track->location = juce::String::fromUTF8 (lead.path.c_str());
    track->tempo = 120.0f;
    track->beatGridData = new decktest::SteadyBeatGrid (120.0, 80);
    vqxfrm::LoadOption options;
    options.playAfterLoad = true;
    EXPECT_EQ (loaded.getControl().sequenceLoad (nullptr, track.get(), &options,
                                                 static_cast<vqxfrm::ISyncMaster*> (source)),
               1);
    ASSERT_TRUE (lead.settleUntil ([&] { return decktest::playing (loaded); }));
    // The same track at the same tempo: the beat count is the position.
    EXPECT_LE (std::abs (decktest::position (loaded) - decktest::position (source)), 513);

    // A master without a play head refuses.
    const auto plain = lead.rig.writeSamples ("plain.wav", decktest::beatClicks (120.0, 5.0));
    lead.rig.loadGridded (1, plain, 120.0, 0);
    EXPECT_EQ (source.getControl().sequenceLoad (nullptr, track.get(), &options,
                                                 static_cast<vqxfrm::ISyncMaster*> (loaded)),
               0);
}

//==============================================================================
// A command whose request the full task buffer dropped answers 0.
TEST (DeckSync, SyncCommandsAnswerZeroWhenTheRequestBufferIsFull)
{
    SyncPair pair (120.0, 120.0, 10.0);
    auto& deck = pair.rig.deck (1);
    pair.rig.command ("0 deck2 hotcueat 0 1000 -1\n");
    deck.enableHotCueSampler (0);
    pair.render (2);

    std::vector<int> answers;
    std::thread other ([&] {
        int queued = 0;
        while (deck.setBaseTempoRatio (nullptr, 0.01f) == 1 && queued < 100000)
            ++queued;
        answers.push_back (deck.setBaseTempoRatio (nullptr, 0.02f));
        answers.push_back (deck.launchHotCue (nullptr, 0, false, vqxfrm::IDjPlayerControl::kNoKeyChange));
        answers.push_back (deck.stopHotCue (nullptr, 0));
        answers.push_back (deck.autoBeatLoop (nullptr, 1, vqxfrm::IDjPlayerControl::Beats (4, 1), false, false));
        answers.push_back (deck.syncPlayPositionMsAt (nullptr, 5000, &pair.rig.deck (0).getControl(), 5000));
    });
    other.join();
    for (std::size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ (answers[i], 0) << "command " << i;
    pair.render (2);
}

namespace
{
// A tempo sent together with "sync off" is in force from the next block,
// as it is when sent a block later.
TEST (DeckSync, ATempoSentWithSyncOffTakesEffectInTheNextBlock)
{
    for (const int blocksBetween : { 0, 2 })
    {
        SCOPED_TRACE (testing::Message() << blocksBetween << " blocks between sync off and the tempo");
        SyncPair pair (130.0, 118.0, 10.0);
        auto& slaveDeck = pair.rig.deck (1);
        pair.rig.command ("0 deck2 sync on\n0 deck2 play\n");
        pair.render (20);
        ASSERT_NEAR (tempoOf (slaveDeck), 130.0f / 118.0f - 1.0f, 1e-4f);

        pair.rig.command ("0 deck2 sync off\n");
        pair.render (blocksBetween);
        pair.rig.command ("0 deck2 tempo 0.1657\n");
        pair.render (1);
        EXPECT_FLOAT_EQ (tempoOf (slaveDeck), 0.1657f);
        pair.render (10);
        EXPECT_FLOAT_EQ (tempoOf (slaveDeck), 0.1657f);
    }
}
} // namespace

namespace
{
// A leader looping off its grid at a tempo that is not its own: beat sync
// cannot pull the copy into phase afterwards, so the copy must start in
// phase with it. Both loop the same clicks at the same samples.
TEST (DeckSync, AnInstantDoubleOfADeckLoopingOffTheGridPlaysInPhaseWithIt)
{
    for (const int blockFrames : { 300, 512 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockFrames);
        LoadedLeader lead (decktest::beatClicks (120.0, 12.0), blockFrames);
        auto& source = lead.rig.deck (0);
        auto& copy = lead.rig.deck (1);
        // 2,010 ms to 3,510 ms: three beats starting 10 ms after a beat.
        lead.startLooping ("0.03", 40, "2010 3510");
        ASSERT_TRUE (decktest::runningLoop (source).isValidLoop());

        ASSERT_EQ (copy.getControl().instantDouble (nullptr, nullptr), 1);
        ASSERT_TRUE (lead.settleUntil ([&] { return decktest::playing (copy); }));
        lead.settle (4);
        const std::size_t from = lead.first.size();
        int apart = 0;
        for (int block = 0; block < 300; ++block)
        {
            lead.settle (1);
            const int now = decktest::position (copy) - decktest::position (source);
            apart = std::abs (now) > std::abs (apart) ? now : apart;
        }
        EXPECT_LE (std::abs (apart), 1) << "up to " << apart << " samples apart";
        // Both sound the clicks together (the stretcher renders a click from
        // a play head a fraction of a sample apart a sample or two apart).
        const auto leader = syncOnsets (std::vector<float> (lead.first.begin() + static_cast<long> (from), lead.first.end()));
        const auto copied = syncOnsets (std::vector<float> (lead.second.begin() + static_cast<long> (from), lead.second.end()));
        ASSERT_GE (leader.size(), 4u);
        ASSERT_EQ (copied.size(), leader.size());
        for (std::size_t i = 0; i < leader.size(); ++i)
            EXPECT_LE (std::abs (copied[i] - leader[i]), 3) << "click " << i;
    }
}
} // namespace
