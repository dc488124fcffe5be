/*
 * Checks a sync domain nested inside another. The sampler's LocalSyncManager is both a master and
 * a slave of the engine's SyncManager, and the clock inside it is both a local master and a
 * follower of the outer leader. One engine block carries the deck's record down to the clock and
 * the clock's record on to the clip track; when the sampler leads, the clock's record reaches the
 * engine's slaves as well. The tests compare record addresses to see who feeds whom, and beat
 * positions to see how the clock runs.
 */
#include "SyncTestParties.h"

#include "Source/Audio/Sync/ClockGen/FlexibleClockGenerator.h"
#include "Source/Audio/Sync/LocalSyncManager.h"
#include "support/CheckLog.h"
#include "support/MessageThread.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using synctest::TestMaster;
using synctest::TestSlave;
using vqxfrm::FlexibleClockGenerator;
using vqxfrm::ISyncMaster;
using vqxfrm::LocalSyncManager;
using vqxfrm::PlayHeadInfo;
using vqxfrm::SyncManager;

namespace
{
constexpr int kBlock = 256;

// Difference of two beat positions' phases, in (-0.5, 0.5].
double phaseDifference (double a, double b)
{
    // Positions on either side of a beat must come out close: for 3.98 and 4.01 the raw difference
    // is 0.98 - 0.01 = 0.97, and the wrap below turns it into -0.03.
    double d = (a - std::floor (a)) - (b - std::floor (b));
    if (d > 0.5)
        d -= 1.0;
    if (d <= -0.5)
        d += 1.0;
    return d;
}

// The engine's sync setup around the sampler: a deck and the sampler's
// nested domain (its clock leads and follows inside it; one clip track
// follows the clock) registered with the engine's manager.
class LocalSyncManagerTests : public ::testing::Test
{
protected:
    LocalSyncManagerTests()
    {
        sampler.addSyncMaster (&clock);
        // A follower gets the engine's leading record, while a slave such as the clip track gets
        // the local master's. Registering the clock as a follower lets it lead here and still
        // track the deck.
        sampler.addFollower (&clock);
        sampler.addSyncSlave (&clipTrack);

        engine.addSyncMaster (&deck);
        engine.addSyncSlave (&deckSlave);
        // The sampler joins on both sides: as a master it can offer its clock's record to the
        // engine, as a slave it takes in the leader's record for its followers.
        engine.addSyncMaster (&sampler);
        engine.addSyncSlave (&sampler);
    }

    void runBlocks (int count)
    {
        audio.renderBlocks (count, [&] (int) {
            juce::AudioBuffer<float> buffer (0, kBlock);
            juce::MidiBuffer midi;
            engine.processBlock (buffer, midi);
        });
    }

    vqxfrm::AudioThreadCallbacker callbacker { 65536 };
    SyncManager engine { &callbacker };
    LocalSyncManager sampler { &callbacker };
    FlexibleClockGenerator clock;
    TestSlave clipTrack;
    TestMaster deck { 100, 126.0 };
    TestSlave deckSlave;
    testkit::SimulatedAudioThread audio { false };
};
} // namespace

TEST_F (LocalSyncManagerTests, SamplerClockFollowsTheLeadingDeckInTheSameBlock)
{
    clock.start();
    clock.enableSync (true);

    testkit::SimulatedAudioThread guardedAudio;
    testkit::RealtimeGuard::resetViolations();
    int worstBlock = -1;
    double worstPhase = 0.0;
    int clipTrackMisses = 0;

    juce::AudioBuffer<float> buffer (0, kBlock);
    juce::MidiBuffer midi;
    guardedAudio.renderBlocks (1800, [&] (int blockIndex) { // about 10 s
        engine.processBlock (buffer, midi);

        const testkit::RealtimeGuard::Suspend measuring;
        const PlayHeadInfo* clockRecord = clock.getPlayHeadRecord();
        if (blockIndex < 2)
            return; // the clock starts and locks in the first blocks
        const double phase = std::abs (phaseDifference (clockRecord->ppqPosition, deck.record.ppqPosition));
        if (phase > worstPhase || clockRecord->bpm != deck.bpm)
        {
            worstPhase = phase;
            worstBlock = blockIndex;
        }
        if (clipTrack.masterPlayHead != clockRecord)
            ++clipTrackMisses;
    });

    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    EXPECT_EQ (engine.getCurrentSyncMaster(), &deck);
    EXPECT_EQ (sampler.getCurrentSyncMaster(), &clock);
    // At 126 BPM a block of 256 samples is 256 * 126 / (60 * 44100) = 0.0122 beats, so a clock
    // running one block behind the deck would exceed this limit by about four orders of magnitude.
    EXPECT_LT (worstPhase, 1.0e-6) << "at block " << worstBlock;
    EXPECT_DOUBLE_EQ (clock.getPlayHeadRecord()->bpm, 126.0);
    EXPECT_EQ (clipTrackMisses, 0);
    EXPECT_EQ (deckSlave.masterPlayHead, &deck.record);
}

TEST_F (LocalSyncManagerTests, SamplerThatLeadsTheEngineRunsFreeAndFeedsTheDecks)
{
    clock.start();
    clock.enableSync (true);
    runBlocks (4);

    sampler.requestNomination (true, ISyncMaster::kNominationExclusive);
    runBlocks (1);
    EXPECT_EQ (engine.getCurrentSyncMaster(), static_cast<ISyncMaster*> (&sampler));
    // The address is the clock's own: the sampler passes on its local master's record without a
    // copy.
    EXPECT_EQ (deckSlave.masterPlayHead, clock.getPlayHeadRecord());
    EXPECT_EQ (sampler.masterPlayHead, nullptr); // its own slave side: it leads

    // From the next block the clock has no outer master and advances itself
    // at the tempo it last followed.
    runBlocks (1);
    EXPECT_TRUE (clock.isAdvancing());
    const double before = clock.getPlayHeadRecord()->ppqPosition;
    runBlocks (100);
    // 100 blocks of 256 samples at 126 BPM are about 1.219 beats. The deck no longer feeds the
    // clock, so this advance is the clock's own.
    EXPECT_NEAR (clock.getPlayHeadRecord()->ppqPosition - before, 100.0 * kBlock * 126.0 / (60.0 * 44100.0), 1.0e-9);
    EXPECT_EQ (deckSlave.masterPlayHead, clock.getPlayHeadRecord());
    EXPECT_EQ (clipTrack.masterPlayHead, clock.getPlayHeadRecord());
}

TEST_F (LocalSyncManagerTests, WithoutALocalMasterFollowersStillGetTheOuterRecordAndClipTracksNothing)
{
    runBlocks (3); // the clock was never started
    EXPECT_EQ (sampler.getCurrentSyncMaster(), nullptr);
    EXPECT_EQ (clock.masterPlayHead, &deck.record);
    // No call at all, not even one with null: without a local master this domain leaves its slaves
    // alone, whereas a plain SyncManager hands them null.
    EXPECT_EQ (clipTrack.received, 0);
    EXPECT_EQ (sampler.getSubPriorityAsSyncMaster (0, false, false, false), -1);
    EXPECT_EQ (engine.getCurrentSyncMaster(), &deck);
    EXPECT_EQ (sampler.getPlayHead(), nullptr);
}

TEST_F (LocalSyncManagerTests, LocalContestRunsEveryBlockAndATieKeepsTheLocalMaster)
{
    SyncManager unused (&callbacker);
    LocalSyncManager domain (&callbacker);
    TestMaster first (-1), second (20);
    domain.addSyncMaster (&first);
    domain.addSyncMaster (&second);

    audio.renderBlock ([&] (int) { domain.broadcastSyncMasterPlayHead (kBlock); });
    ASSERT_EQ (domain.getCurrentSyncMaster(), &second);

    first.subPriority = 20; // equal score, earlier registered: the leader stays
    audio.renderBlocks (3, [&] (int) { domain.broadcastSyncMasterPlayHead (kBlock); });
    EXPECT_EQ (domain.getCurrentSyncMaster(), &second);

    first.subPriority = 21; // no hold: a strictly higher score takes over at once
    audio.renderBlock ([&] (int) { domain.broadcastSyncMasterPlayHead (kBlock); });
    // 21 against 20 is enough in this domain; a plain SyncManager keeps a leader at 20 even
    // against 90.
    EXPECT_EQ (domain.getCurrentSyncMaster(), &first);
    EXPECT_EQ (domain.getPlayHead(), &first.record);
}

TEST_F (LocalSyncManagerTests, SyncSwitchReachesTheClock)
{
    clock.start();
    runBlocks (2);
    EXPECT_FALSE (sampler.isSyncEnabled());

    sampler.enableSync (true);
    runBlocks (1);
    EXPECT_TRUE (clock.isSyncEnabled());
    EXPECT_TRUE (sampler.isSyncEnabled());
}

TEST_F (LocalSyncManagerTests, MembersThatGoAwayLeaveBothDomains)
{
    testkit::CheckLog checks;
    clock.start();
    clock.enableSync (true);
    runBlocks (3);

    {
        // Registered on both sides and destroyed at the end of the scope without an explicit
        // removal, so the blocks rendered later would meet an entry it left behind.
        FlexibleClockGenerator secondClock;
        sampler.addSyncMaster (&secondClock);
        sampler.addFollower (&secondClock);
        runBlocks (2);
    }
    auto domain = std::make_unique<LocalSyncManager> (&callbacker);
    engine.addSyncMaster (domain.get());
    engine.addSyncSlave (domain.get());
    runBlocks (2);
    domain.reset();
    runBlocks (2);

    EXPECT_TRUE (checks.read().empty());
    EXPECT_EQ (engine.getCurrentSyncMaster(), &deck);
    testkit::pumpMessages (50);
}
