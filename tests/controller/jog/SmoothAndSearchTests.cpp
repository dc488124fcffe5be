/*
 * Checks the two ways jog counts are treated apart from scratching: spread over several blocks by
 * a smoother, or turned into jumps through the track. The smoother tests read what comes out,
 * directly or through a RecordingProcessor, and compare sums, because a lost count would be lost
 * platter movement. The ScanProcessor tests follow a count from speed to jump size to the commands
 * on a fake deck, with the manual clock deciding when the next jump is due. The last test runs a
 * whole search chain through the deck's block hook until it falls idle.
 */
#include "JogTestSupport.h"

#include "Source/controller/jog/Integral3.h"
#include "Source/controller/jog/JogChain.h"
#include "Source/controller/jog/ScanProcessor.h"
#include "Source/controller/jog/SmoothProcessor.h"

#include <gtest/gtest.h>

#include <numeric>

using DjController::JogClock;
using jogtest::FakeDeckList;
using jogtest::RecordingProcessor;

using jogtest::kBlockMs;

TEST (Integral3, AnImpulseIsSpreadOverTheFollowingBlocks)
{
    DjController::Integral3 smoother;
    // The peak comes in the third block. These five add up to 0.940; the remaining 0.06 trails off
    // in the blocks after them.
    const double expected[] = { 0.111, 0.247, 0.252, 0.199, 0.131 };
    double sum = 0.0;
    for (int i = 0; i < 5; ++i)
    {
        const double y = smoother.process (i == 0 ? 1.0 : 0.0);
        EXPECT_NEAR (y, expected[i], 5e-4) << "output " << i;
        sum += y;
    }
    for (int i = 0; i < 200; ++i)
        sum += smoother.process (0.0);
    // The outputs of an impulse must add up to 1, or smoothing would make each platter turn longer
    // or shorter.
    EXPECT_NEAR (sum, 1.0, 1e-9);
}

TEST (SmoothProcessor, CountsComeOutSpreadAndNoneIsLost)
{
    DjController::SmoothProcessor smooth (std::make_unique<DjController::Integral3>());
    RecordingProcessor next;
    smooth.setNext (&next);
    // Nine counts give nine times the impulse response above: 0.111 becomes 1.0 and 0.252 becomes
    // 2.27.
    smooth.process (9.0, kBlockMs);
    for (int i = 0; i < 100; ++i)
        smooth.process (0.0, kBlockMs);
    const auto out = next.processed();
    EXPECT_NEAR (out[0], 1.0, 1e-9);
    EXPECT_NEAR (out[1], 2.2222, 1e-4);
    EXPECT_NEAR (out[2], 2.2716, 1e-4);
    EXPECT_NEAR (std::accumulate (out.begin(), out.end(), 0.0), 9.0, 1e-9);

    // Exactly 1000 is a marker and not a count; smoothed, it would arrive as about 111 and no
    // longer be recognised.
    smooth.process (1000.0, kBlockMs);
    EXPECT_EQ (next.processed().back(), 1000.0) << "the hold marker passes untouched";
}

TEST (ScanProcessor, MsPerCountFollowsCountsAndRpm)
{
    FakeDeckList decks;
    DjController::ScanProcessor scan (1);
    scan.setCountPerRotate (420);
    // 60,000 ms / (420 x 33.3) = 4.290 before an rpm is set; with 45 rpm it is 60,000 / 18,900 =
    // 3.175.
    EXPECT_NEAR (scan.getMsPerCount(), 4.290, 5e-4);
    scan.setRpm (45);
    EXPECT_NEAR (scan.getMsPerCount(), 3.175, 5e-4);
    scan.setCountPerRotate (0);
    scan.setCountPerRotate (-4);
    EXPECT_NEAR (scan.getMsPerCount(), 3.175, 5e-4) << "a count of 0 or below keeps the previous value";
}

TEST (ScanProcessor, SpeedPicksTheJump)
{
    struct Case
    {
        double speed;
        int jump;
    };
    // The size of the speed picks the step and its sign the direction; speed 0 still gives the
    // smallest forward jump.
    for (const auto& c : { Case { 0.0, 666 }, Case { 0.4, 666 }, Case { 0.7, 1333 }, Case { 1.5, 2666 },
                           Case { 2.5, 12000 }, Case { 4.0, 24000 }, Case { -1.5, -2666 } })
        EXPECT_EQ (DjController::ScanProcessor::jumpForSpeed (c.speed), c.jump) << c.speed;
}

TEST (ScanProcessor, JumpsThroughTheTrackWithinItsLength)
{
    struct Case
    {
        double count;
        int from, length, to;
    };
    const double msPerCount = 1000.0 / (420 * 33.3 / 60.0);
    const auto countFor = [&] (double speed) { return speed * kBlockMs / msPerCount; };
    // 3 counts x 4.290 / 5.805 is speed 2.217, a jump of 12,000. In the third case 170,000 +
    // 24,000 would pass the end and stops at 180,000.
    for (const auto& c : { Case { 3.0, 10000, 180000, 22000 },          // speed 2.217
                           Case { countFor (-1.5), 1000, 180000, 0 },   // -2,666 from 1,000
                           Case { countFor (4.0), 170000, 180000, 180000 },
                           Case { countFor (0.4), 5000, -1, 0 } })      // a negative length is 0
    {
        FakeDeckList decks;
        auto& deck = decks.deck (1);
        deck.elapsedMs = c.from;
        deck.lengthMs = c.length;
        DjController::ScanProcessor scan (1);
        scan.setCountPerRotate (420);
        scan.process (c.count, kBlockMs);
        // The order matters: the running scratch is ended, the position moved, and a touching
        // scratch at normal speed started from the new place.
        ASSERT_EQ (deck.commands.size(), 3u);
        EXPECT_EQ (deck.commands[0].what, "stopScratch");
        EXPECT_EQ (deck.commands[1].what, "move");
        EXPECT_EQ (deck.commands[1].value, c.to) << "count " << c.count;
        EXPECT_EQ (deck.commands[2].what, "scratch");
        EXPECT_TRUE (deck.commands[2].touching);
        EXPECT_EQ (deck.commands[2].value, 1.0);
    }
}

TEST (ScanProcessor, JumpsAtMostOnceIn200Ms)
{
    FakeDeckList decks;
    DjController::ScanProcessor scan (1);
    scan.setCountPerRotate (420);
    // About 1.62 counts, which is speed 1.2.
    scan.process (1.2 * kBlockMs / 4.29, kBlockMs);
    JogClock::advanceManualMs (150.0);
    scan.process (1.2 * kBlockMs / 4.29, kBlockMs);
    EXPECT_EQ (decks.deck (1).countOf ("move"), 1);
    // Now 210 ms after the first jump but only 60 ms after the refused one: a refused call does
    // not restart the 200 ms wait. The wait runs on JogClock, as the time passed to process is one
    // block each time.
    JogClock::advanceManualMs (60.0);
    scan.process (1.2 * kBlockMs / 4.29, kBlockMs);
    EXPECT_EQ (decks.deck (1).countOf ("move"), 2);
}

TEST (ScanProcessor, LoopAdjustCommandsNothing)
{
    FakeDeckList decks;
    DjController::ScanProcessor scan (1);
    scan.setLoopAdjust (true);
    // The same 3 counts made the deck jump in the test above; with loop adjust on not even a
    // stopScratch may be sent.
    scan.process (3.0, kBlockMs);
    EXPECT_TRUE (decks.deck (1).commands.empty());
}

TEST (SearchChain, QuietEndHandsTheDeckBack)
{
    FakeDeckList decks;
    auto chain = DjController::createSearchChain (1, 2, 0);
    chain->setCountPerRotate (420);
    auto& deck = decks.deck (1);
    deck.elapsedMs = 60000;
    ASSERT_EQ (deck.blocks.size(), 1u);
    chain->process (2.0, 0.0);
    // One push of 2 counts followed by 232 ms without any, enough for the chain to jump, notice
    // the quiet and end its scratch.
    for (int i = 0; i < 40; ++i)
        deck.runBlock();
    EXPECT_GE (deck.countOf ("move"), 1);
    ASSERT_FALSE (deck.commands.empty());
    EXPECT_EQ (deck.commands.back().what, "stopScratch");
    EXPECT_TRUE (chain->isIdle());
    // Destroying the chain must take its block out of the deck, or the next audio block would call
    // into a deleted object.
    chain.reset();
    EXPECT_TRUE (deck.blocks.empty()) << "the chain leaves the deck's hook";
}
