/*
 * Drives a ScratchProcessor block by block and checks which commands reach the deck and which
 * state follows. ScratchRig feeds it counts, moves the manual clock by one block and then calls
 * onPostRender, so hold times run on simulated time. Tests state platter speeds, which
 * countForSpeed turns into counts per block, with 1.0 as 33.3 rpm. Many of them empty the command
 * list with take() after the setup, so the indices they check count from that point.
 */
#include "JogTestSupport.h"

#include "Source/controller/jog/ScratchProcessor.h"

#include <gtest/gtest.h>

using DjController::JogClock;
using DjController::ScratchProcessor;
using jogtest::FakeDeckList;

namespace
{

using jogtest::kBlockMs;
// 420 counts at 33.3 rpm are 233.1 counts/s, or 4.290 ms per count.
const double kMsPerCount = 1000.0 / (420 * 33.3 / 60.0);

// Speed 1.0 is 5.805 / 4.290 = 1.353 counts in a block. A negative speed gives negative counts, a
// platter turned back.
double countForSpeed (double speed)
{
    return speed * kBlockMs / kMsPerCount;
}

// A scratch processor on deck 1 with 420 counts per rotation; blocks move
// the clock on as the deck's hook would.
struct ScratchRig
{
    explicit ScratchRig (int bendHoldMs = 56) : scratch (1, bendHoldMs)
    {
        scratch.setBendRatio (1.5);
        scratch.setCountPerRotate (420);
    }
    void block (double count)
    {
        // The count goes in at the block's start time and onPostRender runs at its end time; a
        // hold that runs out within the block is therefore noticed in that same block.
        scratch.process (count, kBlockMs);
        JogClock::advanceManualMs (kBlockMs);
        scratch.onPostRender();
    }
    jogtest::FakeJogDeck& deck() { return decks.deck (1); }

    // Declared before scratch, so the deck list is installed before the processor is built and
    // goes away after it.
    FakeDeckList decks;
    ScratchProcessor scratch;
};

} // namespace

TEST (ScratchProcessor, BendCountThresholdFollowsCountsPerRotation)
{
    FakeDeckList decks;
    ScratchProcessor scratch (1, 56);
    scratch.setCountPerRotate (420);
    EXPECT_EQ (scratch.getBendCountThreshold(), 5);
    scratch.setCountPerRotate (2048);
    EXPECT_EQ (scratch.getBendCountThreshold(), 26);
    // Zero counts keep the last valid threshold, 26, and must not turn the time per count into a
    // division by zero.
    scratch.setCountPerRotate (0);
    EXPECT_EQ (scratch.getBendCountThreshold(), 26);
    EXPECT_TRUE (std::isfinite (scratch.getMsPerCount()));
}

TEST (ScratchProcessor, VinylOffBendsTheTempo)
{
    struct Case
    {
        double speed, bend;
    };
    // 0.018 for speed 0.6 is 0.03 per unit of speed. At that rate 20 would give 0.6, so the
    // forward bend is limited to 0.42, while -20 does reach -0.6.
    for (const auto& c : { Case { 0.6, 0.018 }, Case { 20.0, 0.42 }, Case { -20.0, -0.6 } })
    {
        ScratchRig rig;
        rig.scratch.setVinyl (false);
        rig.block (countForSpeed (c.speed));
        ASSERT_EQ (rig.deck().commands.size(), 1u) << c.speed;
        EXPECT_EQ (rig.deck().commands[0].what, "bend");
        EXPECT_NEAR (rig.deck().commands[0].value, c.bend, 1e-6) << c.speed;
        EXPECT_EQ (rig.scratch.getState(), ScratchProcessor::bending);
    }
}

TEST (ScratchProcessor, BendEndsAfterItsHoldTime)
{
    for (const int holdMs : { 56, 100 })
    {
        ScratchRig rig (holdMs);
        rig.scratch.setVinyl (false);
        rig.block (countForSpeed (0.6));
        // The clock already stands at the end of the block, so one block is taken off to get the
        // time at which the bend was sent.
        const double lastBendAt = JogClock::nowMs() - kBlockMs;
        double endedAt = 0.0;
        for (int i = 0; i < 40 && endedAt == 0.0; ++i)
        {
            rig.block (0.0);
            if (rig.deck().commands.back().what == "bend" && rig.deck().commands.back().value == 0.0)
                endedAt = JogClock::nowMs();
        }
        ASSERT_GT (endedAt, 0.0);
        EXPECT_GT (endedAt - lastBendAt, holdMs);
        // The end may come up to one block late: 56 ms runs out in the tenth block, at 58.05 ms,
        // and 100 ms in the eighteenth, at 104.5 ms.
        EXPECT_LE (endedAt - lastBendAt, holdMs + kBlockMs + 1.0);
        EXPECT_EQ (rig.scratch.getState(), ScratchProcessor::idle);
    }
}

TEST (ScratchProcessor, UntouchedSlowJogEntersBendingWithoutBend)
{
    ScratchRig rig;
    int enteredAt = 0;
    for (int i = 1; i <= 12 && enteredAt == 0; ++i)
    {
        // This is 0.6 counts, not speed 0.6: 0.6 / 1.353 is speed 0.443, too slow to bend. Eight
        // blocks add up to 4.8 counts, the ninth to 5.4, after about 52 ms.
        rig.block (0.6);
        if (rig.scratch.getState() == ScratchProcessor::bending)
            enteredAt = i;
    }
    EXPECT_EQ (enteredAt, 9) << "5.4 counts within 60 ms exceed 5";
    EXPECT_EQ (rig.deck().countOf ("bend"), 0);
    rig.block (countForSpeed (0.6));
    EXPECT_EQ (rig.deck().countOf ("bend"), 1) << "the first block faster than 0.5 bends";
}

TEST (ScratchProcessor, TouchHoldsStillAndIgnoresSlowBlocksFor240Ms)
{
    ScratchRig rig;
    rig.scratch.setTouch (true, 0.0);
    ASSERT_EQ (rig.deck().commands.size(), 1u);
    EXPECT_EQ (rig.deck().commands[0].what, "scratch");
    EXPECT_TRUE (rig.deck().commands[0].touching);
    // A touch is answered at once, without waiting for a block, and the speed sent is the largest
    // finite float. The cast undoes the widening to double.
    EXPECT_EQ ((float) rig.deck().commands[0].value, 3.4028235e38f);
    rig.deck().take();
    const double touchedAt = JogClock::nowMs();
    // Forty blocks run, the last one starting at 226.4 ms.
    while (JogClock::nowMs() - touchedAt < 230.0)
        rig.block (countForSpeed (0.05));
    EXPECT_TRUE (rig.deck().commands.empty());
    // This block starts at 232.2 ms and ends at 238.0 ms, still within the 240 ms, so it is the
    // higher speed and not the elapsed time that lets it through.
    rig.block (countForSpeed (0.1));
    ASSERT_EQ (rig.deck().commands.size(), 1u);
    EXPECT_NEAR (rig.deck().commands[0].value, 0.1, 1e-6);
    EXPECT_TRUE (rig.deck().commands[0].touching);
}

TEST (ScratchProcessor, ReleasedOnPausedDeckFollowsAtLeastQuarterSpeed)
{
    ScratchRig rig;
    rig.deck().playMode = 0x10; // loaded, paused
    rig.scratch.setTouch (true, 0.0);
    for (int i = 0; i < 3; ++i)
        rig.block (countForSpeed (0.1));
    rig.deck().take();
    rig.scratch.setTouch (false, 0.0);
    rig.block (countForSpeed (0.1));
    ASSERT_GE (rig.deck().commands.size(), 2u);
    EXPECT_FALSE (rig.deck().commands[0].touching);
    EXPECT_EQ (rig.scratch.getState(), ScratchProcessor::following);
    EXPECT_EQ (rig.deck().commands.back().what, "scratch");
    EXPECT_FALSE (rig.deck().commands.back().touching);
    // The platter turns at 0.1, but the released deck is given the lowest following speed, 0.25.
    EXPECT_EQ (rig.deck().commands.back().value, 0.25);
}

TEST (ScratchProcessor, ReleasedFasterThanPlayingDeckFollowsUntilSlower)
{
    ScratchRig rig;
    rig.deck().playMode = 0x110;
    rig.scratch.setTouch (true, 0.0);
    // Speed 1.5 is above the deck's own 1.0 (its tempo difference is 0), which is what makes the
    // release go over to following.
    for (int i = 0; i < 3; ++i)
        rig.block (countForSpeed (1.5));
    rig.scratch.setTouch (false, 0.0);
    EXPECT_EQ (rig.scratch.getState(), ScratchProcessor::following);
    rig.deck().take();
    rig.block (countForSpeed (1.2));
    EXPECT_EQ (rig.deck().commands.back().what, "scratch");
    // 1.2 was still faster than the deck; 0.9 is slower, so the deck gets its own playback back.
    // The state then stays at stopped until stop() is called.
    rig.block (countForSpeed (0.9));
    EXPECT_EQ (rig.deck().commands.back().what, "stopScratch");
    EXPECT_EQ (rig.scratch.getState(), ScratchProcessor::stopped);
    rig.scratch.stop();
    EXPECT_EQ (rig.scratch.getState(), ScratchProcessor::idle);
}

TEST (ScratchProcessor, ReleaseAfterHoldingStillStopsTheScratch)
{
    ScratchRig rig;
    rig.scratch.setTouch (true, 0.0);
    rig.deck().take();
    rig.scratch.setTouch (false, 0.0);
    // No block ran between touch and release, so there is no speed to follow: the scratch is set
    // to 0 first and then ended.
    ASSERT_EQ (rig.deck().commands.size(), 2u);
    EXPECT_EQ (rig.deck().commands[0].what, "scratch");
    EXPECT_EQ (rig.deck().commands[0].value, 0.0);
    EXPECT_EQ (rig.deck().commands[1].what, "stopScratch");
}

TEST (ScratchProcessor, LoopAdjustEndsTheScratchAndCommandsNothingAfter)
{
    ScratchRig rig;
    rig.scratch.setTouch (true, 0.0);
    // Fifty blocks are 290 ms, past the 240 ms hold after the touch, so the scratch is under way
    // when loop adjust comes on.
    for (int i = 0; i < 50; ++i)
        rig.block (countForSpeed (1.0));
    rig.scratch.setLoopAdjust (true);
    // Drops the commands up to here; the two checked next come from the first block after the
    // switch, and the blocks after that must stay silent.
    rig.deck().take();
    rig.block (countForSpeed (1.0));
    ASSERT_EQ (rig.deck().commands.size(), 2u);
    EXPECT_EQ (rig.deck().commands[1].what, "stopScratch");
    rig.deck().take();
    for (int i = 0; i < 10; ++i)
        rig.block (countForSpeed (1.0));
    EXPECT_TRUE (rig.deck().commands.empty());
    EXPECT_EQ (rig.scratch.getState(), ScratchProcessor::idle);
}
