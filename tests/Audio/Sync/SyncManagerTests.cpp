/*
 * Checks how a SyncManager elects one leading master and hands its record to the slaves. A block
 * brings the masters up to date, settles who leads and gives each slave the leader's record, or
 * null when there is no leader or the slave is the leader's own follower side. The tests steer the
 * contest through sub-priorities and nominations, render on a simulated audio thread, then read
 * the leader, the slaves' record pointers and the failed checks. Listener calls are queued by a
 * block and run once the test pumps messages.
 */
#include "SyncTestParties.h"

#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Audio/Sync/SyncManager.h"
#include "support/CheckLog.h"
#include "support/LivenessDamage.h"
#include "support/MessageThread.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

using synctest::TestMaster;
using synctest::TestSlave;
using vqxfrm::ISyncMaster;
using vqxfrm::PlayHeadInfo;
using vqxfrm::SyncManager;

namespace
{
constexpr int kBlock = 256;

// Counts master changes and notes whether each came on the message thread.
class MasterChangeListener : public vqxfrm::ISyncManagerListener
{
public:
    void onMasterChanged (SyncManager* manager) override
    {
        ++calls;
        allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        leaderSeen = manager->getCurrentSyncMaster();
    }

    int calls = 0;
    bool allOnMessageThread = true;
    ISyncMaster* leaderSeen = nullptr;
};

// A unit rendered after the sync manager in the same block, asserting what
// a deck relies on: its slave side already holds this block's record of the
// master.
class SlaveNode : public vqxfrm::IAudioProcessUnit
{
public:
    explicit SlaveNode (const TestMaster& masterIn) : IAudioProcessUnit (BusesProperties()), master (masterIn) {}

    void prepareToPlay (double, int) override {}
    using IAudioProcessUnit::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const PlayHeadInfo* record = slave.masterPlayHead;
        // The address is compared first, so a null or foreign record is never dereferenced. The
        // time must be the start of this block: with blocks of 64 and then 164 samples, 0 in the
        // first and 64 in the second.
        if (record != &master.record || record->timeInSamples != renderedSamples)
            ++staleRecords;
        renderedSamples += buffer.getNumSamples();
    }

    TestSlave slave;
    int staleRecords = 0;

private:
    const TestMaster& master;
    std::int64_t renderedSamples = 0;
};

// Gives two ways into the manager: runBlocks goes through processBlock with a real block length,
// while broadcast calls the decision and hand-out directly, for tests that look only at who leads.
class SyncManagerTests : public ::testing::Test
{
protected:
    // One audio block of the engine: the manager first, then the nodes.
    void runBlocks (int count, int numSamples = kBlock)
    {
        audio.renderBlocks (count, [&] (int) {
            juce::AudioBuffer<float> buffer (0, numSamples);
            juce::MidiBuffer midi;
            manager.processBlock (buffer, midi);
        });
    }

    void broadcast (int count = 1)
    {
        audio.renderBlocks (count, [&] (int) { manager.broadcastSyncMasterPlayHead (kBlock); });
    }

    // Declared before the manager, which is given its address, so it is destroyed after it.
    vqxfrm::AudioThreadCallbacker callbacker { 65536 };
    SyncManager manager { &callbacker };
    testkit::SimulatedAudioThread audio { false };
};
} // namespace

TEST_F (SyncManagerTests, WithoutMastersEverySlaveReceivesNull)
{
    TestSlave a, b;
    manager.addSyncSlave (&a);
    manager.addSyncSlave (&b);
    a.masterPlayHead = b.masterPlayHead = reinterpret_cast<const PlayHeadInfo*> (&a); // anything but null

    broadcast();
    EXPECT_EQ (a.masterPlayHead, nullptr);
    EXPECT_EQ (b.masterPlayHead, nullptr);
    EXPECT_EQ (manager.getCurrentSyncMaster(), nullptr);
}

TEST_F (SyncManagerTests, EqualScoresGoToTheEarlierRegisteredMaster)
{
    TestMaster first (20), second (20);
    TestSlave slave;
    manager.addSyncMaster (&first);
    manager.addSyncMaster (&second);
    manager.addSyncSlave (&slave);

    broadcast();
    EXPECT_EQ (manager.getCurrentSyncMaster(), &first);
    EXPECT_EQ (slave.masterPlayHead, &first.record);
    EXPECT_TRUE (first.isCurrentSyncMaster());
    EXPECT_FALSE (second.isCurrentSyncMaster());

    // A higher score later does not unseat a master that can still lead.
    second.subPriority = 90;
    broadcast (3);
    EXPECT_EQ (manager.getCurrentSyncMaster(), &first);
}

TEST_F (SyncManagerTests, LeaderThatCannotLeadStaysWhenNobodyElseCan)
{
    TestMaster leader (20), other (-1);
    manager.addSyncMaster (&leader);
    manager.addSyncMaster (&other);
    broadcast();
    ASSERT_EQ (manager.getCurrentSyncMaster(), &leader);

    // -1 means unable to lead. With both masters at -1 there is nobody to switch to, and the
    // manager keeps its leader rather than falling back to none.
    leader.subPriority = -1;
    broadcast (2);
    EXPECT_EQ (manager.getCurrentSyncMaster(), &leader);

    other.subPriority = 5; // now someone can
    broadcast();
    EXPECT_EQ (manager.getCurrentSyncMaster(), &other);
}

TEST_F (SyncManagerTests, NominationTakesTheLeadAtTheNextDecision)
{
    TestMaster leader (60), nominee (20);
    manager.addSyncMaster (&leader);
    manager.addSyncMaster (&nominee);
    broadcast();
    ASSERT_EQ (manager.getCurrentSyncMaster(), &leader);

    // A nomination overrides the score: 20 takes the lead from 60.
    nominee.requestNomination (true, ISyncMaster::kNominationOrdinary);
    broadcast();
    EXPECT_EQ (manager.getCurrentSyncMaster(), &nominee);
    EXPECT_FALSE (nominee.nominated);   // consumed: it could lead
    EXPECT_EQ (leader.kind, ISyncMaster::kNominationOrdinary); // reset by the contest

    // The nominee now holds the lead like any leader, though it scores less.
    broadcast (3);
    EXPECT_EQ (manager.getCurrentSyncMaster(), &nominee);
}

TEST_F (SyncManagerTests, NominatedMasterThatCannotLeadYetKeepsItsNomination)
{
    TestMaster leader (20), nominee (-1);
    manager.addSyncMaster (&leader);
    manager.addSyncMaster (&nominee);
    broadcast();

    // The nomination gives the lead even at -1. The flag stays set through both decisions, since
    // it is consumed only once the nominee can lead.
    nominee.requestNomination (true, ISyncMaster::kNominationOrdinary);
    broadcast (2);
    EXPECT_EQ (manager.getCurrentSyncMaster(), &nominee);
    EXPECT_TRUE (nominee.nominated);

    nominee.subPriority = 20;
    broadcast();
    EXPECT_FALSE (nominee.nominated);
    EXPECT_EQ (manager.getCurrentSyncMaster(), &nominee);
}

TEST_F (SyncManagerTests, ExclusiveNominationClearsTheLeaderAndElectsTheNomineeInTheSameDecision)
{
    TestMaster leader (60), nominee (20);
    TestSlave slave;
    manager.addSyncMaster (&leader);
    manager.addSyncMaster (&nominee);
    manager.addSyncSlave (&slave);
    broadcast();

    // One broadcast must do both steps: if the election waited for the next one, the slave would
    // be handed null in between.
    nominee.requestNomination (true, ISyncMaster::kNominationExclusive);
    broadcast();
    EXPECT_EQ (manager.getCurrentSyncMaster(), &nominee);
    EXPECT_EQ (slave.masterPlayHead, &nominee.record);

    // The nominee keeps the lead; the other master, once its kind is reset,
    // scores again but does not win against a holding leader.
    broadcast (3);
    EXPECT_EQ (manager.getCurrentSyncMaster(), &nominee);
}

TEST_F (SyncManagerTests, ExclusiveWithdrawalOfTheLeaderWithoutCandidatesKeepsIt)
{
    TestMaster leader (20), other (-1);
    manager.addSyncMaster (&leader);
    manager.addSyncMaster (&other);
    broadcast();

    leader.subPriority = -1;
    // The leader itself gives up the lead, yet both masters are at -1, so the contest finds no
    // winner and the old leader remains.
    leader.requestNomination (false, ISyncMaster::kNominationExclusive);
    broadcast();
    EXPECT_EQ (manager.getCurrentSyncMaster(), &leader);
}

TEST_F (SyncManagerTests, LeaderWithAFollowerSideIsToldAndReceivesNull)
{
    TestMaster clock (20);
    TestSlave clockFollower, deck;
    clock.followerSide = &clockFollower;
    manager.addSyncMaster (&clock);
    manager.addSyncSlave (&clockFollower);
    manager.addSyncSlave (&deck);

    broadcast (2);
    // Two broadcasts, one call: the follower side is told when its master takes the lead, not
    // again while it holds it.
    EXPECT_EQ (clockFollower.toldAboutToLead, 1);
    // Null keeps the clock from following its own record.
    EXPECT_EQ (clockFollower.masterPlayHead, nullptr);
    EXPECT_EQ (deck.masterPlayHead, &clock.record);
    EXPECT_EQ (deck.toldAboutToLead, 0);
}

TEST_F (SyncManagerTests, FirstBlockAdvancesEveryMasterByZeroThenByTheRenderedBlock)
{
    TestMaster leader (20), other (-1);
    manager.addSyncMaster (&leader);
    manager.addSyncMaster (&other);

    // processBlock advances the masters by the length of the block before: 0 for the first, then
    // 300 while 128 samples are being rendered. A record therefore stands at the start of the
    // current block, which is what SlaveNode checks.
    runBlocks (1, 300);
    EXPECT_EQ (leader.lastAdvance, 0);
    EXPECT_EQ (other.lastAdvance, 0);

    runBlocks (1, 128);
    EXPECT_EQ (leader.lastAdvance, 300);
    EXPECT_EQ (other.lastAdvance, 300); // not leading, still brought up to date
    EXPECT_EQ (leader.advances, 2);
    EXPECT_EQ (other.advances, 2);
}

TEST_F (SyncManagerTests, PrepareToPlaySetsTheProcessRateUnlessItIsZero)
{
    // A rate of 0 must leave the default alone; the expected 44100 is the value in force before
    // the call.
    manager.prepareToPlay (0.0, 512);
    EXPECT_EQ (vqxfrm::UnitOfTime::getDefaultSampleRate(), 44100.0);

    manager.prepareToPlay (48000.0, 512);
    EXPECT_EQ (vqxfrm::UnitOfTime::getDefaultSampleRate(), 48000.0);
    // The default rate belongs to the process, not to the manager, so 44100 is put back for tests
    // that run later.
    manager.prepareToPlay (44100.0, 512);
}

TEST_F (SyncManagerTests, EverySlaveHoldsThisBlocksMasterRecordBeforeItRenders)
{
    TestMaster deckMaster (20);
    SlaveNode first (deckMaster), second (deckMaster);
    manager.addSyncMaster (&deckMaster);
    manager.addSyncSlave (&first.slave);
    manager.addSyncSlave (&second.slave);

    // Blocks of varying size, made before the audio runs.
    std::vector<juce::AudioBuffer<float>> buffers;
    // Unequal sizes expose a master advanced by the wrong block's length: adding this block's 64
    // instead of 0 would already fail in the first block.
    for (int size : { 64, 164, 264, 364, 464 })
        buffers.emplace_back (0, size);
    juce::MidiBuffer midi;

    testkit::SimulatedAudioThread guardedAudio;
    testkit::RealtimeGuard::resetViolations();
    guardedAudio.renderBlocks (200, [&] (int blockIndex) {
        auto& buffer = buffers[std::size_t (blockIndex % 5)];
        manager.processBlock (buffer, midi); // the pre-render caller's client
        first.processBlock (buffer, midi);   // then the graph's nodes
        second.processBlock (buffer, midi);
    });

    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    EXPECT_EQ (first.staleRecords, 0);
    EXPECT_EQ (second.staleRecords, 0);
}

TEST_F (SyncManagerTests, MasterChangesReachTheMessageThread)
{
    MasterChangeListener listener;
    manager.addListener (&listener);

    TestMaster deckA (20), deckB (20);
    manager.addSyncMaster (&deckA);
    manager.addSyncMaster (&deckB);

    runBlocks (1);
    EXPECT_EQ (listener.calls, 0); // nothing runs on the audio thread
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return listener.calls >= 1; }));
    EXPECT_EQ (listener.leaderSeen, &deckA);

    deckB.requestNomination (true, ISyncMaster::kNominationOrdinary);
    runBlocks (1);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return listener.calls >= 2; }));
    EXPECT_EQ (listener.leaderSeen, &deckB);
    EXPECT_TRUE (listener.allOnMessageThread);

    // A held lead is no change.
    runBlocks (5);
    // Gives a stray notification the chance to arrive; without pumping, the count would stay at 2
    // whatever the manager had queued.
    testkit::pumpMessages (50);
    EXPECT_EQ (listener.calls, 2);
    // The listener is a local and dies before the fixture's manager, so it must be taken off
    // first.
    manager.removeListener (&listener);
}

TEST_F (SyncManagerTests, ListenerRemovedBeforeItsNotificationRunsIsNotCalled)
{
    // Both listeners have a notification queued by the audio thread; one is
    // removed (but stays alive) before the message thread runs it.
    MasterChangeListener removed, kept;
    testkit::CheckLog checks;
    manager.addListener (&removed);
    manager.addListener (&kept);
    TestMaster deck (20);
    manager.addSyncMaster (&deck);

    runBlocks (1);
    // Removal comes after the block has queued both calls, so registration has to be checked again
    // when a call runs, not just when it is queued.
    manager.removeListener (&removed);
    // Waiting for the listener that stays shows that the queue has been worked through; only then
    // does a count of 0 for the other one mean something.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return kept.calls >= 1; }));
    testkit::pumpMessages (50);
    EXPECT_EQ (removed.calls, 0);
    EXPECT_EQ (kept.calls, 1);
    EXPECT_TRUE (checks.read().empty());
    manager.removeListener (&kept);
}

TEST_F (SyncManagerTests, DestroyedMastersAndSlavesLeaveTheManager)
{
    testkit::CheckLog checks;
    auto leader = std::make_unique<TestMaster> (60);
    TestMaster other (20);
    auto slave = std::make_unique<TestSlave>();
    TestSlave survivor;
    manager.addSyncMaster (leader.get());
    manager.addSyncMaster (&other);
    manager.addSyncSlave (slave.get());
    manager.addSyncSlave (&survivor);
    broadcast();
    ASSERT_EQ (manager.getCurrentSyncMaster(), leader.get());

    // Destruction alone unregisters, because both test classes do it in their destructors. The
    // lead becomes null at once, and it is the next broadcast, not the removal, that elects a
    // successor.
    leader.reset();
    slave.reset();
    EXPECT_EQ (manager.getCurrentSyncMaster(), nullptr);

    broadcast();
    EXPECT_EQ (manager.getCurrentSyncMaster(), &other);
    EXPECT_EQ (survivor.masterPlayHead, &other.record);
    EXPECT_TRUE (checks.read().empty()); // nobody was found dead
}

TEST_F (SyncManagerTests, ManagerThatGoesFirstIsForgottenByItsMembers)
{
    TestMaster master (20);
    TestSlave slave;
    {
        // Destroyed at the end of the scope while both members still live. It must clear their
        // links to it, since their destructors unregister later and would otherwise reach a dead
        // manager.
        SyncManager shortLived (&callbacker);
        shortLived.addSyncMaster (&master);
        shortLived.addSyncSlave (&slave);
        audio.renderBlock ([&] (int) { shortLived.broadcastSyncMasterPlayHead (kBlock); });
    }
    EXPECT_EQ (master.getSyncMasterManager(), nullptr);
    EXPECT_FALSE (master.isCurrentSyncMaster());
    testkit::pumpMessages (50); // its queued change notification finds no manager
}

TEST_F (SyncManagerTests, DamagedEntriesAreDroppedWithAFailedCheck)
{
    TestMaster leader (90), damaged (20);
    TestSlave slave, damagedSlave;
    // The entry to be damaged is registered first but scores 20 against 90, so dropping it must
    // leave the leader in place.
    manager.addSyncMaster (&damaged);
    manager.addSyncMaster (&leader);
    manager.addSyncSlave (&damagedSlave);
    manager.addSyncSlave (&slave);
    broadcast();
    ASSERT_EQ (manager.getCurrentSyncMaster(), &leader);

    testkit::CheckLog checks;
    testkit::damageLivenessWord (&damaged);
    testkit::damageLivenessWord (&damagedSlave);
    // Two broadcasts but one failed check of each kind: the first drops the entries, so the second
    // does not meet them. The master is caught in the decision, the slave in the hand-out.
    broadcast (2);

    EXPECT_EQ (manager.getCurrentSyncMaster(), &leader);
    EXPECT_EQ (slave.masterPlayHead, &leader.record);
    EXPECT_EQ (checks.count ("SyncManager - decideSyncMaster"), 1);
    EXPECT_EQ (checks.count ("SyncManager - broadcastSyncMasterPlayHead"), 1);

    // A dead leader is dropped in the decision; the other master takes over.
    testkit::damageLivenessWord (&leader);
    TestMaster successor (20);
    manager.addSyncMaster (&successor);
    broadcast();
    EXPECT_EQ (manager.getCurrentSyncMaster(), &successor);
    EXPECT_EQ (slave.masterPlayHead, &successor.record);

    // Registration refuses what is not alive.
    manager.addSyncMaster (nullptr);
    manager.addSyncSlave (&damagedSlave);
    EXPECT_EQ (checks.count ("SyncManager - addSyncMaster"), 1);
    EXPECT_EQ (checks.count ("SyncManager - addSyncSlave"), 1);
}
