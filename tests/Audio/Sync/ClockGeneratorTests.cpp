#include "Source/Audio/Sync/ClockGen/FlexibleClockGenerator.h"
#include "Source/Audio/Sync/ClockGen/SimpleClockGenerator.h"
#include "support/CheckLog.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

using vqxfrm::FlexibleClockGenerator;
using vqxfrm::PlayHeadInfo;
using vqxfrm::SimpleClockGenerator;

namespace
{
constexpr double kRate = 44100.0;

// Samples that a clock at `bpm` takes for `beats`.
int samplesFor (double beats, double bpm)
{
    return int (std::lround (beats * 60.0 * kRate / bpm));
}

// A master's record as a deck would publish it.
PlayHeadInfo masterAt (double ppq, double bpm = 120.0, bool running = true)
{
    PlayHeadInfo record;
    record.ppqPosition = ppq;
    record.bpm = bpm;
    record.bpmFloat = float (bpm);
    record.masterRunning = record.running = record.isPlaying = running;
    return record;
}

// A flexible clock started with sync on, free-running to `beats` at 120 BPM.
struct FollowingClock
{
    explicit FollowingClock (double beats = 0.0)
    {
        clock.start();
        clock.enableSync (true);
        clock.updatePlayHead (0);
        if (beats > 0.0)
            clock.updatePlayHead (samplesFor (beats, 120.0));
    }

    double position() { return clock.updatePlayHead (0)->ppqPosition; }

    FlexibleClockGenerator clock;
};
} // namespace

TEST (ClockGeneratorTests, FreeRunningClockAt120BpmIsAtBeatTwoAfter44100Samples)
{
    FlexibleClockGenerator clock;
    clock.start();
    const PlayHeadInfo* record = clock.updatePlayHead (44100);
    ASSERT_NE (record, nullptr);
    EXPECT_DOUBLE_EQ (record->ppqPosition, 2.0);
    EXPECT_EQ (record->timeInSamples, 44100);
    EXPECT_DOUBLE_EQ (record->timeInSeconds, 1.0);
    EXPECT_TRUE (record->isPlaying);
    EXPECT_TRUE (record->masterRunning);
    EXPECT_EQ (record->source, &clock);
    EXPECT_DOUBLE_EQ (record->phaseComplement, 5.0);

    // The same in engine-sized blocks.
    FlexibleClockGenerator blocked;
    blocked.start();
    for (int i = 0; i < 100; ++i)
        blocked.updatePlayHead (441);
    EXPECT_NEAR (blocked.getPlayHeadRecord()->ppqPosition, 2.0, 1.0e-12);
}

TEST (ClockGeneratorTests, StoppedClockHoldsItsPosition)
{
    FlexibleClockGenerator clock;
    clock.start();
    clock.updatePlayHead (22050);
    clock.stop();
    const double held = clock.updatePlayHead (22050)->ppqPosition;
    EXPECT_DOUBLE_EQ (held, 1.0);
    EXPECT_DOUBLE_EQ (clock.updatePlayHead (22050)->ppqPosition, 1.0);
    EXPECT_FALSE (clock.getPlayHeadRecord()->isPlaying);
}

TEST (ClockGeneratorTests, FirstLockJumpsToTheMastersPhaseTheShorterWay)
{
    struct Case
    {
        double masterPpq, ownPpq, expected;
    };
    const Case cases[] = {
        { 7.25, 12.9, 13.25 },
        { 7.8, 12.1, 11.8 },
        { 7.3, 12.1, 12.3 },
        { 3.0, 5.5, 5.0 },
    };

    for (const auto& c : cases)
    {
        FollowingClock follower (c.ownPpq);
        ASSERT_NEAR (follower.position(), c.ownPpq, 1.0e-9);

        const auto master = masterAt (c.masterPpq);
        follower.clock.setMasterPlayHead (&master);
        EXPECT_NEAR (follower.position(), c.expected, 1.0e-9) << c.masterPpq << " / " << c.ownPpq;
        EXPECT_FALSE (follower.clock.isAdvancing());
    }
}

TEST (ClockGeneratorTests, LockedClockMovesByTheMastersPhaseAdvance)
{
    FollowingClock follower (12.9);
    auto master = masterAt (7.95);
    follower.clock.setMasterPlayHead (&master);
    const double locked = follower.position();
    EXPECT_NEAR (locked, 12.95, 1.0e-9);

    // 7.95 -> 8.05 is +0.1, not -0.9.
    master = masterAt (8.05);
    follower.clock.setMasterPlayHead (&master);
    EXPECT_NEAR (follower.position(), locked + 0.1, 1.0e-9);

    // Locked, the clock's own advance is not added.
    const PlayHeadInfo* record = follower.clock.updatePlayHead (4410);
    EXPECT_NEAR (record->ppqPosition, locked + 0.1, 1.0e-9);

    // A master that went back half a beat is followed back.
    master = masterAt (7.65);
    follower.clock.setMasterPlayHead (&master);
    EXPECT_NEAR (follower.position(), locked - 0.3, 1.0e-9);
}

TEST (ClockGeneratorTests, FollowingClockTakesTheMastersTempo)
{
    FollowingClock follower;
    auto master = masterAt (1.0, 126.0);
    follower.clock.setMasterPlayHead (&master);
    EXPECT_DOUBLE_EQ (follower.clock.updatePlayHead (0)->bpm, 126.0);

    EXPECT_FALSE (follower.clock.setBpm (90.0));     // the master sets the tempo
    EXPECT_TRUE (follower.clock.setBpmForced (90.0)); // taken ...
    follower.clock.updatePlayHead (0);
    EXPECT_DOUBLE_EQ (follower.clock.getBpm(), 126.0); // ... and overwritten by the master's
}

TEST (ClockGeneratorTests, LostMasterLeavesTheClockRunningAndRelockWaitsOneBeat)
{
    FollowingClock follower;
    auto master = masterAt (4.0, 150.0);
    follower.clock.setMasterPlayHead (&master);
    follower.clock.updatePlayHead (0);
    const double start = follower.position();

    // The master stops: the clock runs on at the master's last tempo.
    master.masterRunning = false;
    follower.clock.setMasterPlayHead (&master);
    EXPECT_TRUE (follower.clock.isAdvancing());
    const double after = follower.clock.updatePlayHead (samplesFor (0.5, 150.0))->ppqPosition;
    EXPECT_NEAR (after - start, 0.5, 1.0e-9);

    // It restarts half a beat later at another phase: the clock stays free
    // until a beat's worth of samples has passed since the master was lost.
    master = masterAt (9.25, 150.0);
    follower.clock.setMasterPlayHead (&master);
    EXPECT_TRUE (follower.clock.isAdvancing());
    follower.clock.updatePlayHead (samplesFor (0.25, 150.0));
    follower.clock.setMasterPlayHead (&master);
    EXPECT_TRUE (follower.clock.isAdvancing());

    follower.clock.updatePlayHead (samplesFor (0.3, 150.0)); // one beat has now passed
    follower.clock.setMasterPlayHead (&master);
    EXPECT_FALSE (follower.clock.isAdvancing());
    const double relocked = follower.position();
    EXPECT_NEAR (relocked - std::floor (relocked), 0.25, 1.0e-9);
}

TEST (ClockGeneratorTests, ClockThatReceivesItsOwnRecordRunsFree)
{
    FollowingClock leader;
    const PlayHeadInfo* own = leader.clock.updatePlayHead (0);
    leader.clock.setMasterPlayHead (own);
    EXPECT_TRUE (leader.clock.isAdvancing());
    EXPECT_NEAR (leader.clock.updatePlayHead (22050)->ppqPosition, 1.0, 1.0e-12);
    EXPECT_TRUE (leader.clock.setBpm (100.0));
}

TEST (ClockGeneratorTests, SubPriorityFollowsRunningFollowingAndLeading)
{
    struct Case
    {
        bool running, sync, current;
        int expected;
    };
    const Case cases[] = {
        { true, false, false, 20 },  { true, false, true, 50 }, { true, true, false, 40 },
        { true, true, true, 60 },    { false, false, false, -1 }, { false, true, false, -1 },
        { false, false, true, 10 },  { false, true, true, 30 },
    };

    for (const auto& c : cases)
    {
        FlexibleClockGenerator clock;
        if (c.running)
            clock.start();
        clock.enableSync (c.sync);
        clock.refresh();
        EXPECT_EQ (clock.getSubPriorityAsSyncMaster (0, c.current, false, false), c.expected)
            << c.running << c.sync << c.current;
    }
}

TEST (ClockGeneratorTests, ResetPositionRestartsTheCountButKeepsALockedPhase)
{
    FlexibleClockGenerator free;
    free.start();
    free.updatePlayHead (samplesFor (3.5, 120.0));
    free.resetPosition();
    EXPECT_DOUBLE_EQ (free.updatePlayHead (0)->ppqPosition, 0.0);

    FollowingClock follower (2.0);
    auto master = masterAt (10.75);
    follower.clock.setMasterPlayHead (&master);
    follower.clock.updatePlayHead (0);
    follower.clock.resetPosition();
    EXPECT_NEAR (follower.clock.updatePlayHead (0)->ppqPosition, 0.75, 1.0e-9);
}

TEST (ClockGeneratorTests, SyncModeChangesAreToldToListeners)
{
    struct Listener : FlexibleClockGenerator::Listener
    {
        void onSyncModeChanged (const FlexibleClockGenerator& clock) override
        {
            modes.push_back (clock.isSyncEnabled());
        }
        std::vector<bool> modes;
    } listener;

    FlexibleClockGenerator clock;
    clock.addListener (&listener);
    clock.enableSync (true);
    EXPECT_TRUE (listener.modes.empty()); // latched at the next update
    clock.updatePlayHead (128);
    clock.updatePlayHead (128);
    clock.enableSync (false);
    clock.refresh();
    EXPECT_EQ (listener.modes, (std::vector<bool> { true, false }));
    clock.removeListener (&listener);
}

TEST (ClockGeneratorTests, ClockLoopWrapsIntoItsSpan)
{
    SimpleClockGenerator clock;
    clock.start();
    clock.setLoopLength (4.0);
    clock.enableLoopAt (0.0);
    clock.updatePlayHead (0);
    EXPECT_TRUE (clock.isLoopEnabled());

    EXPECT_NEAR (clock.updatePlayHead (samplesFor (4.0, 120.0))->ppqPosition, 4.0, 1.0e-12);
    EXPECT_NEAR (clock.updatePlayHead (samplesFor (1.0, 120.0))->ppqPosition, 1.0, 1.0e-12);
    EXPECT_NEAR (clock.updatePlayHead (samplesFor (10.5, 120.0))->ppqPosition, 3.5, 1.0e-9);
    EXPECT_DOUBLE_EQ (clock.getPlayHeadRecord()->ppqLoopEnd, 4.0);
}

TEST (ClockGeneratorTests, ClockWithUnusableLoopOrPositionNeverHangs)
{
    testkit::CheckLog checks;

    SimpleClockGenerator clock;
    clock.start();
    for (double length : { 0.0, -4.0, std::nan (""), std::numeric_limits<double>::infinity() })
        clock.setLoopLength (length);
    EXPECT_EQ (checks.count ("SimpleClockGenerator - setLoopLength"), 4);
    EXPECT_EQ (clock.getLoopLength(), 4.0);

    // A position far beyond a tiny loop lands inside it in one step.
    clock.setLoopLength (1.0e-300);
    clock.enableLoopAt (0.0);
    clock.requestPosition (1.0e300);
    const PlayHeadInfo* record = clock.updatePlayHead (512);
    EXPECT_TRUE (record->isPlaying);
    EXPECT_GT (record->ppqPosition, 0.0);
    EXPECT_LE (record->ppqPosition, 1.0e-300);

    // A count that would overflow stops the clock at the largest position.
    clock.requestPosition (std::numeric_limits<double>::infinity());
    record = clock.updatePlayHead (512);
    EXPECT_FALSE (record->isPlaying);
    EXPECT_EQ (record->ppqPosition, DBL_MAX);
    EXPECT_EQ (record->timeInSamples, std::numeric_limits<std::int64_t>::max());

    // A following clock given non-finite or huge negative master positions.
    PlayHeadInfo master;
    FollowingClock follower (1.0);
    for (double ppq : { -1.0e300, -std::numeric_limits<double>::infinity(), std::nan (""), -250.5 })
    {
        master = masterAt (ppq);
        follower.clock.setMasterPlayHead (&master);
        follower.clock.updatePlayHead (512);
    }
    EXPECT_TRUE (std::isfinite (follower.position()));
}

TEST (ClockGeneratorTests, NegativeBpmIsRefused)
{
    testkit::CheckLog checks;
    SimpleClockGenerator clock;
    EXPECT_FALSE (clock.setBpm (-1.0));
    EXPECT_FALSE (clock.setBpm (std::nan ("")));
    EXPECT_EQ (checks.count ("SimpleClockGenerator - setBpm"), 2);
    EXPECT_TRUE (clock.setBpm (0.0));
    clock.start();
    clock.updatePlayHead (0);
    EXPECT_DOUBLE_EQ (clock.updatePlayHead (44100)->ppqPosition, 0.0); // 0 BPM stands still
}

TEST (ClockGeneratorTests, FlexibleClocksAreNumberedInOrderOfConstruction)
{
    FlexibleClockGenerator a, b;
    EXPECT_EQ (b.getSerialNumber(), a.getSerialNumber() + 1);
    EXPECT_EQ (FlexibleClockGenerator::tag, 1718384739u);
}
