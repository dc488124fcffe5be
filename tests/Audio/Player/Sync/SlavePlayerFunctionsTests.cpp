/*
 * Checks how SlavePlayerFunctions starts, moves and retunes a slave deck to follow a master. A
 * fake slave supplies a real player state, a silent-running track and an even beat grid, and
 * records the calls made on it instead of acting on them. A test places the slave at a sample,
 * builds a master record at a beat position, calls one function and reads the recorded wait,
 * adjustment, move or tempo. At 120 BPM and 44100 Hz a beat is 22050 samples, and most expected
 * numbers are fractions of that.
 */
#include "Source/Audio/AudioSource/AudioSourceInfo/FormattedBeatGrid.h"
#include "Source/Audio/Player/AudioPlayer/Unit/AudioPlayerState.h"
#include "Source/Audio/Player/Sync/SlavePlayerFunctions.h"
#include "Audio/AudioSource/paging/MemoryAudioSource.h"
#include "support/CheckLog.h"
#include "support/LivenessDamage.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using vqxfrm::AudioPlayerState;
using vqxfrm::FormattedBeat;
using vqxfrm::PlayHeadInfo;
using vqxfrm::SlavePlayerFunctions;
using vqxfrm::SyncPlayStartTrigger;

namespace
{
constexpr int kTrackLength = 44100 * 120;
// Larger than a quarter beat of 5513 samples, so a start that must wait that long still falls
// inside the block. With 512 it does not.
constexpr int kBigBlock = 8192;

// A stored beat grid with one beat every 60000 / bpm ms from `firstMs`.
class EvenBeatGrid : public vqxfrm::IBeatGrid
{
public:
    EvenBeatGrid (double bpmIn, double firstMs, int count) : bpm (bpmIn), first (firstMs), beats (count) {}

    int getNumBeats (int* percent) const override
    {
        // The caller may pass null when it does not want the percentage.
        if (percent != nullptr)
            *percent = 100;
        return beats;
    }
    int getCompletePercent() const override { return 100; }
    int getBeats (int firstIndex, FormattedBeat* destination, int maximum) const override
    {
        int written = 0;
        // Stops at the end of the grid or of the caller's buffer, whichever comes first, so the
        // return value can be below maximum, or 0 past the last beat. At 120 BPM, index 5 becomes
        // bar 1, beat 1 at 2500 ms, all counted from zero.
        for (int i = firstIndex; i < beats && written < maximum; ++i, ++written)
            destination[written] = { float (bpm), std::uint16_t (i / 4), std::uint8_t (i % 4), first + i * 60000.0 / bpm };
        return written;
    }

private:
    double bpm, first;
    int beats;
};

// What a deck's sync behaviour offers: a player state with a track and its
// grid, and a record of what the functions asked it to do.
class RecordingSlave : public vqxfrm::ISyncSlavePlayer
{
public:
    // With beats at 0 the state gets no grid at all, which is how a track without beats is set up.
    explicit RecordingSlave (double gridBpm = 120.0, int beats = 240)
    {
        source = new pagingtest::MemoryAudioSource (kTrackLength);
        state.setAudioSource (source.get());
        if (beats > 0)
        {
            const EvenBeatGrid stored (gridBpm, 0.0, beats);
            state.beatGridHolder = vqxfrm::BeatGridHolderPtr (new vqxfrm::FormattedBeatGrid (&stored));
        }
    }

    // A wait is how many samples into the block the start comes. An adjustment is how many samples
    // further into the track it begins.
    void triggerWithAdjust (vqxfrm::IControlClient*, int wait, int adjust) override
    {
        ++triggers;
        lastWait = wait;
        lastAdjust = adjust;
    }
    void movePlayingPos (vqxfrm::IControlClient*, int position, bool play) override
    {
        ++moves;
        movedTo = position;
        movedPlaying = play;
    }
    void setOutputBpm (bool sectionTempo, double bpm) override
    {
        outputBpm = bpm;
        bySection = sectionTempo;
    }
    int getSamplesToFadeOut (bool) override { return 0; }
    double getOutputSampleRate() override { return 44100.0; }
    AudioPlayerState* getPlayerState() override { return &state; }

    // Places the slave directly in its state. Since the recorder does not carry out moves, the
    // position stays here until the next call.
    void standAt (int position, bool playing = false)
    {
        state.playingPos = position;
        state.playing = playing;
    }

    AudioPlayerState state;
    vqxfrm::StereoAudioSourcePtr<pagingtest::MemoryAudioSource> source;
    // The records start at -1, so a recorded 0 is told apart from a call that never came.
    int triggers = 0, lastWait = -1, lastAdjust = -1;
    int moves = 0, movedTo = -1;
    bool movedPlaying = false;
    double outputBpm = -1.0;
    bool bySection = false;
};

PlayHeadInfo masterAt (double ppq, double bpm = 120.0, bool running = true)
{
    // Tempo and running state are each held in several fields. They are filled alike so that it
    // makes no difference which one a function reads.
    PlayHeadInfo record;
    record.ppqPosition = ppq;
    record.bpm = bpm;
    record.bpmFloat = float (bpm);
    record.running = record.masterRunning = record.isPlaying = running;
    return record;
}

SyncPlayStartTrigger armedAt (double requestedAt)
{
    // A negative position stands for a trigger that is not armed. Delay and start position keep
    // their defaults unless a test sets them.
    SyncPlayStartTrigger trigger;
    trigger.requestedAt = requestedAt;
    return trigger;
}

// Samples of one beat at 120 BPM and 44100 Hz.
constexpr double kBeat = 22050.0;
} // namespace

TEST (SlavePlayerFunctionsTests, PhaseReductionLandsInHalfOpenHalfBeat)
{
    // Whole beats are added or taken away: -1.6 becomes 0.4 and 1.25 becomes 0.25. The edge
    // belongs to the upper end, so 0.5 stays and -0.5 turns into 0.5.
    const std::pair<double, double> cases[] = {
        { 0.5, 0.5 }, { -0.5, 0.5 }, { 1.25, 0.25 }, { -0.75, 0.25 }, { 0.0, 0.0 }, { 2.4, 0.4 }, { -1.6, 0.4 }, { 7.5, 0.5 },
    };
    for (const auto& [in, expected] : cases)
        EXPECT_NEAR (SlavePlayerFunctions::reducePhase (in), expected, 1.0e-12) << in;
}

TEST (SlavePlayerFunctionsTests, QuantisedStartWaitsForTheMastersNextBeat)
{
    SlavePlayerFunctions functions;
    RecordingSlave slave;
    const auto master = masterAt (7.75);

    auto trigger = armedAt (7.5);
    // The next beat is 8, a quarter beat or 5512 samples away. That is past the 512 of this block,
    // so the call returns false and leaves the trigger for a later block.
    EXPECT_FALSE (functions.triggerAtQuantizedPos (&slave, &master, &trigger, 512, 0, 1.0));
    EXPECT_EQ (slave.triggers, 0); // beyond this block: still armed
    EXPECT_EQ (trigger.requestedAt, 7.5);

    // The same trigger is used again, which works only because the first call left it armed.
    EXPECT_TRUE (functions.triggerAtQuantizedPos (&slave, &master, &trigger, kBigBlock, 0, 1.0));
    EXPECT_EQ (slave.lastWait, 5512); // floor (0.25 x 44.1 / 0.002)
    EXPECT_EQ (slave.lastAdjust, 0);
    EXPECT_EQ (slave.phaseOffset, 0.0);
}

TEST (SlavePlayerFunctionsTests, QuantisedStartJustAfterTheBeatSkipsWhatItMissed)
{
    SlavePlayerFunctions functions;
    RecordingSlave slave;
    // Starts from an offset other than 0, so that the reset by a quantised start can be seen.
    slave.phaseOffset = 0.3;
    const auto master = masterAt (8.02);

    auto trigger = armedAt (7.9);
    // Beat 8 came after the request at 7.9 and is 0.02 beat past, within the tolerance. The start
    // is immediate and skips 0.02 x 22050 = 441 samples to make up for it.
    EXPECT_TRUE (functions.triggerAtQuantizedPos (&slave, &master, &trigger, 512, 25, 1.0)); // 25 ms = 0.05 beat
    EXPECT_EQ (slave.lastWait, 0);
    EXPECT_EQ (slave.lastAdjust, 441); // 0.02 beat late
    EXPECT_NEAR (slave.phaseOffset, 0.0, 1.0e-12);

    // Without tolerance the start waits for the next beat instead.
    RecordingSlave strict;
    auto strictTrigger = armedAt (7.9);
    // Beat 9 is 0.98 beat or 21609 samples away, far past this block.
    EXPECT_FALSE (functions.triggerAtQuantizedPos (&strict, &master, &strictTrigger, 512, 0, 1.0));
}

TEST (SlavePlayerFunctionsTests, QuantisedStartWithoutARunningMasterStartsAtOnce)
{
    SlavePlayerFunctions functions;
    testkit::CheckLog checks;

    struct Case
    {
        const char* name;
        bool hasMaster, running;
        double masterPpq, requestedAt, quantise;
        bool expectedResult;
        int expectedTriggers;
    };
    // The result says whether the trigger is done with, not whether a start was made: without
    // quantising it is true although nothing is triggered. A master at 0.5 lies before the request
    // at 1.0, so waiting for its beat makes no sense and the start is immediate.
    const Case cases[] = {
        { "no master", false, true, 0.0, 1.0, 1.0, true, 1 },
        { "stopped master", true, false, 3.2, 1.0, 1.0, true, 1 },
        { "master went back", true, true, 0.5, 1.0, 1.0, true, 1 },
        { "not armed", true, true, 3.2, -1.0, 1.0, false, 0 },
        { "no quantise", true, true, 3.2, 1.0, 0.0, true, 0 },
    };

    for (const auto& c : cases)
    {
        RecordingSlave slave;
        const auto master = masterAt (c.masterPpq, 120.0, c.running);
        auto trigger = armedAt (c.requestedAt);
        EXPECT_EQ (functions.triggerAtQuantizedPos (&slave, c.hasMaster ? &master : nullptr, &trigger, 512, 0,
                                                    c.quantise),
                   c.expectedResult)
            << c.name;
        EXPECT_EQ (slave.triggers, c.expectedTriggers) << c.name;
        if (c.expectedTriggers == 1)
        {
            EXPECT_EQ (slave.lastWait, 0) << c.name;
            EXPECT_EQ (slave.lastAdjust, 0) << c.name;
        }
    }
    // Counted over all the cases together: a missing or stopped master is normal and must not be
    // reported each time.
    EXPECT_EQ (checks.count ("SlavePlayerFunctions - triggerAtQuantizedPos"), 1);
}

TEST (SlavePlayerFunctionsTests, BeatSyncedStartWaitsOrStartsFurtherIn)
{
    SlavePlayerFunctions functions;

    // Slave parked on a beat (1000 ms); the master a quarter beat before or
    // after one of its beats.
    RecordingSlave behind;
    // 44100 samples are 1000 ms, exactly on a beat of the 500 ms grid, so the phase error comes
    // from the master alone.
    behind.standAt (44100);
    auto master = masterAt (3.75);
    auto trigger = armedAt (3.0);
    EXPECT_TRUE (functions.triggerWithBeatSync (&behind, &master, &trigger, kBigBlock));
    // The slave is on its beat and the master needs another 0.25 x 22050 = 5512.5 samples to reach
    // one. The wait is rounded up here, where the quantised start rounds down.
    EXPECT_EQ (behind.lastWait, 5513);
    EXPECT_EQ (behind.lastAdjust, 0);

    RecordingSlave small;
    small.standAt (44100);
    EXPECT_FALSE (functions.triggerWithBeatSync (&small, &master, &trigger, 512)); // the wait is beyond the block

    RecordingSlave ahead;
    ahead.standAt (44100);
    master = masterAt (4.25);
    EXPECT_TRUE (functions.triggerWithBeatSync (&ahead, &master, &trigger, kBigBlock));
    EXPECT_EQ (ahead.lastWait, 0);
    // The master is already a quarter beat on, so the slave starts at once but 5512 samples
    // further in.
    EXPECT_EQ (ahead.lastAdjust, 5512);

    // A start position near the end that the offset would pass starts plain.
    RecordingSlave nearEnd;
    // An explicit start position takes the place of the slave's current one. Only 100 samples
    // remain after it, while the correction is more than 5512, so it is dropped and the deck
    // starts where it was told to.
    trigger.startPosition = kTrackLength - 100;
    EXPECT_TRUE (functions.triggerWithBeatSync (&nearEnd, &master, &trigger, kBigBlock));
    EXPECT_EQ (nearEnd.lastAdjust, 0);
}

TEST (SlavePlayerFunctionsTests, DelayedStartIsPhaseAdjustedForTheDelay)
{
    SlavePlayerFunctions functions;
    RecordingSlave slave;
    slave.standAt (44100);
    const auto master = masterAt (4.0);
    auto trigger = armedAt (3.0);
    // Both are on a beat now, so a function that ignored the delay would adjust by 0.
    trigger.delay = 11025; // half a beat: the master will be half a beat on

    EXPECT_TRUE (functions.triggerWithBeatSync (&slave, &master, &trigger, kBigBlock));
    EXPECT_EQ (slave.lastWait, 0);
    // Half a beat off can be corrected forwards or backwards equally well, so only the size is
    // checked, with one sample for rounding.
    EXPECT_NEAR (std::abs (slave.lastAdjust), kBeat / 2.0, 1.0);
}

TEST (SlavePlayerFunctionsTests, ErrorsBelowTenSamplesAreLeftAlone)
{
    SlavePlayerFunctions functions;
    // The error is rounded down before it is compared with ten, which makes the limit uneven: 9.5
    // becomes 9 and is left, while -9.5 becomes -10 and is corrected. -8.5 becomes -9 and is left.
    for (const auto& [errorSamples, expectMove] : { std::pair { 9.5, false }, std::pair { 10.5, true },
                                                    std::pair { -9.5, true }, std::pair { -8.5, false } })
    {
        RecordingSlave slave;
        slave.standAt (44100, true); // on a beat
        const auto master = masterAt (2.0 + errorSamples / kBeat);
        functions.syncPlayingPosWithMaster (&slave, &master, 1.0);
        EXPECT_EQ (slave.moves, expectMove ? 1 : 0) << errorSamples;
        if (expectMove)
        {
            // The move uses the same rounded error: 10.5 leads to 44110 and -9.5 to 44090.
            EXPECT_EQ (slave.movedTo, 44100 + int (std::floor (errorSamples))) << errorSamples;
            EXPECT_TRUE (slave.movedPlaying);
        }
    }
}

TEST (SlavePlayerFunctionsTests, PhaseIsMeasuredToTheSample)
{
    // 20 samples (0.45 ms) after a beat, with the master as far after its
    // beat: in phase, whatever whole millisecond the position falls in.
    SlavePlayerFunctions functions;
    // A millisecond is 44.1 samples, so 43 and 45 lie on either side of a boundary. A position cut
    // to whole milliseconds would be up to 44 samples off, enough to cause a move.
    for (int offset : { 20, 43, 45, 500 })
    {
        RecordingSlave slave;
        slave.standAt (44100 + offset, true);
        const auto master = masterAt (2.0 + offset / kBeat);
        functions.syncPlayingPosWithMaster (&slave, &master, 1.0);
        EXPECT_EQ (slave.moves, 0) << offset;
        EXPECT_NEAR (functions.getDiffPpqWithMaster (&slave, &master), 0.0, 1.0e-9) << offset;
    }
}

TEST (SlavePlayerFunctionsTests, CorrectionAcrossTheLoopEndContinuesFromTheLoopStart)
{
    SlavePlayerFunctions functions;
    RecordingSlave slave;
    const int position = 44100 * 3;
    slave.standAt (position, true);
    slave.source->setWarpPoint (position + 100, 44100, 0, true, false, nullptr); // loop end 100 ahead

    // The correction is 300 samples, of which 100 lead up to the loop end. The remaining 200 are
    // counted from the loop start, giving 44300. Without the wrap the slave would land beyond the
    // loop and leave it.
    const auto master = masterAt (6.0 + 300.5 / kBeat);
    functions.syncPlayingPosWithMaster (&slave, &master, 1.0);
    EXPECT_EQ (slave.movedTo, 44100 + 200);
}

TEST (SlavePlayerFunctionsTests, PhaseOffsetAndBeatRatioShapeTheCorrection)
{
    SlavePlayerFunctions functions;

    // Started a quarter beat off the master: kept there.
    RecordingSlave offBeat;
    offBeat.standAt (44100 + 5512, true);
    // The offset is the master's phase minus the slave's. The slave is 5512 samples, just under a
    // quarter beat, past its beat, so the remaining error is about half a sample.
    offBeat.phaseOffset = -0.25;
    auto master = masterAt (2.0);
    functions.syncPlayingPosWithMaster (&offBeat, &master, 1.0);
    EXPECT_EQ (offBeat.moves, 0);

    // Two slave beats per master beat: a slave on its beat while the master
    // is half a beat on is in phase.
    RecordingSlave doubled;
    doubled.standAt (44100, true);
    // With a ratio of 2 the master's 2.5 beats count as 5 slave beats, a whole number.
    master = masterAt (2.5);
    functions.syncPlayingPosWithMaster (&doubled, &master, 2.0);
    EXPECT_EQ (doubled.moves, 0);
}

TEST (SlavePlayerFunctionsTests, LoopTempoMakesTheLoopLastWholeMasterBeats)
{
    SlavePlayerFunctions functions;
    const auto master = masterAt (0.0, 128.0);

    // Loops that hold 3.98, 4 and 2.03 beats of their own 120 BPM: counted
    // as 4, 4 and 2 beats, each then lasts that many beats at 128 BPM.
    struct Case
    {
        int loopSamples, wholeBeats;
    };
    for (const Case c : { Case { 87759, 4 }, Case { 88200, 4 }, Case { 44762, 2 } })
    {
        RecordingSlave slave;
        const int loopStart = int (4 * kBeat);
        slave.source->setWarpPoint (loopStart + c.loopSamples, loopStart, 0, true, false, nullptr);
        functions.syncOutputBpmWithLoop (&slave, &master);
        // 87759 samples are 3.98 beats, counted as 4, so the tempo becomes 128 x 87759 / 88200 =
        // 127.36. The loop is slightly short and has to play slightly slower than the master.
        EXPECT_NEAR (slave.outputBpm, 128.0 * c.loopSamples / (c.wholeBeats * kBeat), 1.0e-9) << c.loopSamples;
        EXPECT_TRUE (slave.bySection);

        // Checks the same result by time: 1.99 s of a 120 BPM track played at 127.36 lasts 1.875
        // s, which is four beats at 128.
        const double loopSecondsAtOutput = c.loopSamples / 44100.0 * 120.0 / slave.outputBpm;
        EXPECT_NEAR (loopSecondsAtOutput, c.wholeBeats * 60.0 / 128.0, 1.0e-9);
    }

    // No loop, or a one-shot jump: the master's tempo.
    RecordingSlave plain;
    functions.syncOutputBpmWithLoop (&plain, &master);
    EXPECT_EQ (plain.outputBpm, 128.0);

    RecordingSlave oneShot;
    // The fifth argument makes the jump one-shot. It does not repeat, so its length must not
    // affect the tempo.
    oneShot.source->setWarpPoint (200000, 100000, 0, true, true, nullptr);
    functions.syncOutputBpmWithLoop (&oneShot, &master);
    EXPECT_EQ (oneShot.outputBpm, 128.0);

    const auto stoppedTempo = masterAt (0.0, 0.0);
    // Uses plain again, whose last recorded tempo was 128, so the 0 can only come from this call.
    functions.syncOutputBpmWithLoop (&plain, &stoppedTempo);
    EXPECT_EQ (plain.outputBpm, 0.0);

    RecordingSlave beatTempo;
    functions.syncOutputBpmWithMasterBeat (&beatTempo, &master);
    EXPECT_EQ (beatTempo.outputBpm, 128.0);
    EXPECT_FALSE (beatTempo.bySection);
}

TEST (SlavePlayerFunctionsTests, PhaseDifferenceWithTheMaster)
{
    SlavePlayerFunctions functions;
    RecordingSlave slave;
    slave.standAt (4410); // 100 ms: a fifth into its beat
    const auto master = masterAt (7.5);
    // The master is 0.5 into its beat and the slave 0.2 into its own. The difference is positive
    // when the master is ahead.
    EXPECT_NEAR (functions.getDiffPpqWithMaster (&slave, &master), 0.3, 1.0e-9);

    testkit::CheckLog checks;
    auto dead = masterAt (7.5);
    // A master record that fails its liveness check is not used: the difference is 0 and the
    // failure is reported once.
    testkit::damageLivenessWord (&dead);
    EXPECT_EQ (functions.getDiffPpqWithMaster (&slave, &dead), 0.0);
    EXPECT_EQ (checks.count ("SlavePlayerFunctions - getDiffPpqWithMaster"), 1);
}

TEST (SlavePlayerFunctionsTests, TrackWithoutBeatsStartsAtOnceAndIsNeverMoved)
{
    SlavePlayerFunctions functions;
    RecordingSlave slave (120.0, 0);
    // 3000 samples past a would-be beat, with the master off its beat as well, so any grid assumed
    // by default would show up as a correction.
    slave.standAt (44100 + 3000, true);
    const auto master = masterAt (5.3);

    auto trigger = armedAt (5.0);
    EXPECT_TRUE (functions.triggerWithBeatSync (&slave, &master, &trigger, 512));
    EXPECT_EQ (slave.lastWait, 0);
    EXPECT_EQ (slave.lastAdjust, 0);

    functions.syncPlayingPosWithMaster (&slave, &master, 1.0);
    EXPECT_EQ (slave.moves, 0);
    EXPECT_EQ (functions.getDiffPpqWithMaster (&slave, &master), 0.0);
}

TEST (SlavePlayerFunctionsTests, SlaveAdjustmentIsRealtimeSafe)
{
    SlavePlayerFunctions& functions = SlavePlayerFunctions::getDefault();
    EXPECT_TRUE (functions.allowNegativePositions);
    RecordingSlave slave;
    slave.standAt (44100 * 2, true);
    // The loop from 44100 to 176400 surrounds the slave's position, so the loop tempo and the wrap
    // at the loop end are within reach of the calls below.
    slave.source->setWarpPoint (44100 * 4, 44100, 0, true, false, nullptr);

    testkit::SimulatedAudioThread audio;
    testkit::RealtimeGuard::resetViolations();
    audio.renderBlocks (50, [&] (int block) {
        // Each block moves the master on by 0.013 beat, about 287 samples, while the slave stays
        // at beat 4. The error thus grows from 0 and passes half a beat at block 39, so small,
        // large and reversed corrections are run.
        const auto master = masterAt (4.0 + block * 0.013, 124.0);
        auto trigger = armedAt (3.0);
        functions.syncOutputBpmWithLoop (&slave, &master);
        functions.syncPlayingPosWithMaster (&slave, &master, 1.0);
        functions.triggerWithBeatSync (&slave, &master, &trigger, 512);
        functions.triggerAtQuantizedPos (&slave, &master, &trigger, 512, 10, 0.5);
        functions.getDiffPpqWithMaster (&slave, &master);
    });
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
}
