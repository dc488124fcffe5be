// Decks under timecode (DVS) control, fed generated timecode of the
// system's own format on their input: speed and direction, absolute
// position following and its jumps, a record beyond the track's end,
// needle drops, a track loaded under a relative record, pausing on a lost
// signal, the end zone's hand-over, and the real-time guard.
#include "DeckTestRig.h"

#include "support/CheckLog.h"
#include "support/RealtimeGuard.h"
#include "support/Signals.h"
#include "support/TimecodeSignal.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"
#include "Source/DJ/DjPlayer/Unit/DVS/DVSBehavior.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using decktest::DeckRig;
using testkit::TimecodeSignal;
using vqxfrm::DVSBehavior;
using vqxfrm::DVSControlMode;

constexpr double kDvsRate = 44100.0;
constexpr double kDvsToneHz = 441.0;

// Deck 1 of a timecode rig with a steady tone loaded and a turntable on
// its input.
struct DvsDeckRun
{
    explicit DvsDeckRun (int block = 512, double trackSeconds = 30.0) : rig (block, nullptr, true)
    {
        const auto track = rig.writeSine ("tone.wav", kDvsToneHz, trackSeconds, 0.5);
        rig.command ("0 deck1 load " + track);
        rig.render (2);
        rig.getRenderer().setDeckInput (0, [this] (float* l, float* r, int n) { turntable.fill (l, r, n); });
        dvs = rig.deck (0).getDVSBehavior();
    }

    void start (DVSControlMode mode)
    {
        dvs->enableDVS (true);
        dvs->setControlMode (mode);
    }

    // Renders `seconds`; `each` sees every block's index after it.
    template <typename Each>
    void run (double seconds, Each&& each, std::vector<float>* out = nullptr)
    {
        const int blocks = static_cast<int> (std::ceil (seconds * kDvsRate / rig.blockFrames()));
        rig.render (blocks, out, each);
    }
    void run (double seconds, std::vector<float>* out = nullptr)
    {
        run (seconds, [] (int) {}, out);
    }

    double deckMs() { return decktest::position (rig.deck (0)) * 1000.0 / kDvsRate; }
    double recordMs() const { return turntable.position; } // one cycle is 1 ms
    vqxfrm::IDjPlayerState& state() { return *rig.deck (0).refDjPlayerState(); }

    DeckRig rig;
    TimecodeSignal turntable;
    DVSBehavior* dvs = nullptr;
};

TEST (DvsDeck, OnlyDecksConfiguredForTimecodeHaveIt)
{
    DeckRig plain;
    EXPECT_EQ (plain.deck (0).getDVS(), nullptr);
    EXPECT_EQ (plain.deck (0).getTotalNumInputChannels(), 0);
    DeckRig timecode (512, nullptr, true);
    ASSERT_NE (timecode.deck (0).getDVS(), nullptr);
    EXPECT_EQ (timecode.deck (0).getTotalNumInputChannels(), 2);
    EXPECT_TRUE (timecode.deck (0).getDVS()->isInternalMode());
}

TEST (DvsDeck, PlaysAtTheRecordsSpeedAndDirectionInRelativeAndAbsoluteMode)
{
    struct Case
    {
        DVSControlMode mode;
        bool swapped;
    } cases[] = { { DVSControlMode::Relative, false },
                  { DVSControlMode::Absolute, false },
                  { DVSControlMode::Relative, true },
                  { DVSControlMode::Absolute, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.mode == DVSControlMode::Relative ? "relative" : "absolute")
                      + (c.swapped ? ", channels swapped" : ""));
        DvsDeckRun run;
        run.turntable.position = 10000.0;
        run.turntable.swapped = c.swapped;
        const double expected = c.swapped ? -1.0 : 1.0;
        // Swapped channels turn the record backward, where no word reads:
        // the deck plays back from where it stands.
        run.rig.deck (0).movePlayPositionMs (nullptr, 10000, false);
        run.start (c.mode);
        // DVS goes on at the end of the first block; the record's speed
        // must be known within 0.1 s of the signal reaching the decoder.
        run.run (0.1 + 512.0 / kDvsRate);
        double worst = 0.0;
        std::vector<float> out;
        run.run (2.0, [&] (int) { worst = std::max (worst, std::abs (run.dvs->getLastDecodedSpeed() - expected)); }, &out);
        EXPECT_LT (worst, 0.005);
        EXPECT_TRUE (decktest::playing (run.rig.deck (0)));
        EXPECT_EQ (run.state().isReversePlayMode(), c.swapped);

        // The deck plays the tone at the record's speed, either way.
        const std::vector<float> lastSecond (out.end() - 44100, out.end());
        EXPECT_NEAR (testkit::peakFrequency (lastSecond, kDvsRate), kDvsToneHz, kDvsToneHz * 0.005);
        const double before = run.deckMs();
        run.run (0.5);
        EXPECT_NEAR (run.deckMs() - before, expected * 0.5 * 1000.0 * std::ceil (0.5 * kDvsRate / 512.0) * 512.0 / (0.5 * kDvsRate), 20.0);
    }
}


// The deck's advance over one block beyond what steady play gives: a jump.
struct JumpWatch
{
    double lastMs = -1.0;
    std::vector<std::pair<int, double>> jumps; // block, size in ms

    void see (int block, double deckMs, double expectedAdvanceMs)
    {
        if (lastMs >= 0.0 && std::abs (deckMs - lastMs - expectedAdvanceMs) > 1.0)
            jumps.emplace_back (block, deckMs - lastMs - expectedAdvanceMs);
        lastMs = deckMs;
    }
};

TEST (DvsDeck, AbsoluteModeJumpsOnlyWhenTheRecordIsMoreThanFifteenMillisecondsAway)
{
    constexpr int block = 128;
    const double blockMs = block * 1000.0 / kDvsRate;
    struct Case
    {
        double aheadMs;
        int jumps;
    } cases[] = { { 10.0, 0 }, { 16.0, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.aheadMs);
        DvsDeckRun run (block);
        run.turntable.position = 10000.0;
        run.start (DVSControlMode::Absolute);
        run.run (1.0);

        // Steady play: the deck stays within the threshold of the record.
        double worst = 0.0;
        JumpWatch steady;
        run.run (2.0, [&] (int b) {
            worst = std::max (worst, std::abs (run.recordMs() - run.deckMs()));
            steady.see (b, run.deckMs(), blockMs);
        });
        EXPECT_LE (worst, 15.0);
        EXPECT_TRUE (steady.jumps.empty());
        std::printf ("absolute mode: the deck trails the record by at most %.2f ms in steady play\n", worst);

        // The position words and the counted cycles agree from here on: a
        // record 20 ms ahead is caught up with in one jump.
        run.turntable.position += 20.0;
        JumpWatch align;
        align.lastMs = run.deckMs();
        run.run (0.5, [&] (int b) { align.see (b, run.deckMs(), blockMs); });
        ASSERT_EQ (align.jumps.size(), 1u);

        run.turntable.position += c.aheadMs;
        JumpWatch after;
        after.lastMs = run.deckMs();
        run.run (0.5, [&] (int b) { after.see (b, run.deckMs(), blockMs); });
        ASSERT_EQ (static_cast<int> (after.jumps.size()), c.jumps);
        if (c.jumps == 1)
        {
            EXPECT_NEAR (after.jumps.front().second, c.aheadMs, 1.5);
            // Once the shifted bits make a word again (23 to 43 cycles).
            EXPECT_LT ((after.jumps.front().first + 1) * blockMs, 50.0);
        }
    }
}

// A record turning steadily, fast or slow (below the speed where the record
// counts as scratched): the deck advances with it block by block, never
// jumping, at a steady distance behind it.
TEST (DvsDeck, AbsoluteModeFollowsASteadyRecordWithoutJumpsAtAnyBlockSizeOrSpeed)
{
    struct Case
    {
        int block;
        double speed;
    } cases[] = { { 256, 1.0 }, { 256, 0.3 }, { 512, 1.0 }, { 512, 0.3 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.block << " frames at " << c.speed << "x");
        DvsDeckRun run (c.block);
        run.turntable.position = 10000.0;
        run.turntable.speed = c.speed;
        run.start (DVSControlMode::Absolute);
        run.run (1.0);

        const double blockMs = c.block * 1000.0 / kDvsRate;
        JumpWatch steady;
        double nearest = 1e9, farthest = -1e9, sum = 0.0;
        int blocks = 0;
        std::vector<float> out;
        run.run (2.0, [&] (int b) {
            steady.see (b, run.deckMs(), blockMs * c.speed);
            const double behind = run.recordMs() - run.deckMs();
            nearest = std::min (nearest, behind);
            farthest = std::max (farthest, behind);
            sum += behind;
            ++blocks;
        }, &out);
        std::printf ("absolute mode, %d frames at %.1fx: %zu jumps in 2 s; the deck trails the record by %.2f ms "
                     "(%.2f to %.2f)\n",
                     c.block, c.speed, steady.jumps.size(), sum / blocks, nearest, farthest);
        EXPECT_TRUE (steady.jumps.empty());
        EXPECT_LT (farthest - nearest, 2.0);
        const std::vector<float> lastSecond (out.end() - 44100, out.end());
        EXPECT_NEAR (testkit::peakFrequency (lastSecond, kDvsRate), kDvsToneHz * c.speed, kDvsToneHz * 0.01);
    }
}

// A record that starts turning under a relative deck: the deck starts with
// it (scratched while the start is judged a scratch) and keeps pace, behind
// it by the decoder's speed filter's lag.
TEST (DvsDeck, ARelativeDeckStartsWithItsRecord)
{
    for (const int block : { 128, 256, 512 })
    {
        SCOPED_TRACE (block);
        DvsDeckRun run (block);
        run.turntable.position = 20000.0;
        run.turntable.speed = 0.0;
        run.rig.deck (0).movePlayPositionMs (nullptr, 20000, false);
        run.start (DVSControlMode::Relative);
        run.run (0.5);
        ASSERT_FALSE (decktest::playing (run.rig.deck (0)));
        const double deckFrom = run.deckMs(), recordFrom = run.recordMs();
        run.turntable.speed = 1.0;
        int firstMove = -1;
        double behind = 0.0;
        run.run (1.0, [&] (int b) {
            if (firstMove < 0 && run.deckMs() > deckFrom)
                firstMove = b;
            behind = (run.recordMs() - recordFrom) - (run.deckMs() - deckFrom);
        });
        std::printf ("relative start, %d frames: the deck moved in block %d and trails by %.2f ms after 1 s\n", block,
                     firstMove, behind);
        // Within a block of the record, then as far behind as that start
        // and the filter's lag leave it (no jump corrects a relative deck).
        EXPECT_GE (firstMove, 0);
        EXPECT_LE (firstMove, 1);
        EXPECT_GT (behind, 0.0);
        EXPECT_LT (behind, 15.0);
    }
}

TEST (DvsDeck, ANeedleDropFromSixtyToOneHundredTwentySecondsLandsWithinFifteenMilliseconds)
{
    constexpr int block = 128;
    const double blockMs = block * 1000.0 / kDvsRate;
    DvsDeckRun run (block, 125.0);
    run.turntable.position = 60000.0;
    run.start (DVSControlMode::Absolute);
    run.run (1.0);
    ASSERT_NEAR (run.deckMs(), run.recordMs(), 15.0);

    run.turntable.position = 120000.0;
    JumpWatch watch;
    watch.lastMs = run.deckMs();
    double landedGap = 1e9;
    run.run (0.5, [&] (int b) {
        watch.see (b, run.deckMs(), blockMs);
        if (! watch.jumps.empty() && watch.jumps.back().first == b && watch.jumps.back().second > 15.0)
            landedGap = run.recordMs() - run.deckMs();
    });
    for (const auto& j : watch.jumps)
        std::printf ("needle drop: the deck moved %.2f ms off its steady advance in block %d\n", j.second, j.first);
    // One jump to the new place (the cycles counted at the drop may nudge
    // the deck by a few milliseconds before it).
    const auto big = std::count_if (watch.jumps.begin(), watch.jumps.end(), [] (const auto& j) { return j.second > 15.0; });
    ASSERT_EQ (big, 1);
    std::erase_if (watch.jumps, [] (const auto& j) { return j.second <= 15.0; });
    // The jump lands with the block that took it.
    const double afterDropMs = (watch.jumps.front().first + 1) * blockMs;
    EXPECT_LT (afterDropMs, 50.0);
    EXPECT_LE (std::abs (landedGap), 15.0);
    std::printf ("needle drop: landed %.1f ms after the drop, %.2f ms behind the record\n", afterDropMs, landedGap);
}

TEST (DvsDeck, TheDeckTurnsInTheBlockWhoseLastDecodedSpeedTurns)
{
    DvsDeckRun run (256);
    run.turntable.position = 20000.0;
    run.rig.deck (0).movePlayPositionMs (nullptr, 20000, false);
    run.start (DVSControlMode::Relative);
    run.run (0.5);
    int mismatches = 0, turns = 0;
    bool wasReverse = false;
    // The record slows, turns and runs back over two seconds.
    int blocks = 0;
    run.run (2.0, [&] (int) {
        ++blocks;
        run.turntable.speed = std::max (-1.0, 1.0 - blocks * 256.0 / kDvsRate);
        const double last = run.dvs->getLastDecodedSpeed();
        const bool reverse = run.state().isReversePlayMode();
        if (std::abs (last) > 1e-9 && reverse != (last < 0.0))
            ++mismatches;
        if (reverse != wasReverse)
            ++turns;
        wasReverse = reverse;
    });
    EXPECT_EQ (mismatches, 0);
    EXPECT_GE (turns, 1);
    EXPECT_TRUE (run.state().isReversePlayMode());
}

// The noise threshold is set from a control thread while the deck decodes:
// every threshold it takes on lies well under the carrier, so the deck plays
// on at the record's speed.
TEST (DvsDeck, TheNoiseThresholdCanBeMovedWhileTheDeckDecodes)
{
    DvsDeckRun run (256);
    run.turntable.position = 20000.0;
    run.start (DVSControlMode::Relative);
    run.run (0.5);
    std::atomic<bool> stop { false };
    std::thread control ([&] {
        for (int i = 0; ! stop.load (std::memory_order_acquire); ++i)
        {
            run.dvs->setNoiseThreshold ((i % 10) * 0.08f); // -80 to -45.4 dB
            std::this_thread::yield();
        }
    });
    std::vector<float> out;
    double worst = 0.0;
    run.run (1.0, [&] (int) { worst = std::max (worst, std::abs (run.dvs->getLastDecodedSpeed() - 1.0)); }, &out);
    stop.store (true, std::memory_order_release);
    control.join();
    EXPECT_LT (worst, 0.005);
    EXPECT_TRUE (decktest::playing (run.rig.deck (0)));
    EXPECT_NEAR (testkit::peakFrequency (out, kDvsRate), kDvsToneHz, 2.5);
}

TEST (DvsDeck, ASignalWithinTheThresholdPausesTheDeck)
{
    DvsDeckRun run;
    run.turntable.position = 20000.0;
    run.start (DVSControlMode::Relative);
    run.run (1.0);
    ASSERT_TRUE (decktest::playing (run.rig.deck (0)));
    run.turntable.amplitude = 0.005; // below the -40 dB threshold
    double pausedAfterMs = -1.0;
    int blocks = 0;
    run.run (2.0, [&] (int) {
        ++blocks;
        if (pausedAfterMs < 0.0 && ! decktest::playing (run.rig.deck (0)))
            pausedAfterMs = blocks * 512.0 * 1000.0 / kDvsRate;
    });
    EXPECT_GT (pausedAfterMs, 0.0);
    EXPECT_FALSE (decktest::playing (run.rig.deck (0)));
    std::printf ("signal lost: the deck paused after %.0f ms\n", pausedAfterMs);
}

TEST (DvsDeck, APositionInTheEndZoneHandsTheDeckBackInTheNextBlock)
{
    DvsDeckRun run (256);
    const double endZoneMs = (vqxfrm::VqxTimecodeFormat::kPlayableSeconds - vqxfrm::VqxTimecodeFormat::kEndZoneSeconds) * 1000.0;
    run.turntable.position = endZoneMs - 400.0;
    run.rig.deck (0).movePlayPositionMs (nullptr, 5000, false);
    run.start (DVSControlMode::Relative);
    int firstInZone = -1, handedBack = -1;
    double lastBlockStart = 0.0;
    run.run (0.8, [&] (int b) {
        // The block read a position in the end zone: its last crossing
        // lies within the zone.
        if (firstInZone < 0 && run.recordMs() >= endZoneMs + 0.5)
            firstInZone = b;
        if (handedBack < 0 && run.dvs->isInternalMode() && b > 2)
            handedBack = b;
        lastBlockStart = run.recordMs();
    });
    ASSERT_GE (firstInZone, 0);
    EXPECT_EQ (handedBack, firstInZone + 1);
    // The deck plays on by itself at the turntable's speed.
    EXPECT_TRUE (decktest::playing (run.rig.deck (0)));
    std::vector<float> out;
    run.run (1.0, &out);
    EXPECT_NEAR (testkit::peakFrequency (out, kDvsRate), kDvsToneHz, 2.5);
}

TEST (DvsDeck, SwitchingDvsOffHandsTheDeckBackAtTheTurntablesSteadySpeed)
{
    DvsDeckRun run;
    run.turntable.position = 20000.0;
    run.turntable.speed = 1.05;
    run.start (DVSControlMode::Relative);
    run.run (3.0);
    ASSERT_TRUE (run.dvs->isRelativeMode());
    EXPECT_NEAR (run.dvs->getScratchJudgement().getBaseTempoRatio().getRatio(), 1.05, 0.005);
    run.dvs->enableDVS (false);
    // The first block asks for the internal mode, the second hands over.
    run.run (512.0 / kDvsRate);
    EXPECT_TRUE (run.dvs->isRelativeMode());
    EXPECT_TRUE (run.dvs->isDVSOn());
    run.run (512.0 / kDvsRate);
    EXPECT_TRUE (run.dvs->isInternalMode());
    EXPECT_FALSE (run.dvs->isDVSOn());
    run.turntable.amplitude = 0.0; // the turntable no longer counts
    std::vector<float> out;
    run.run (1.0, &out);
    EXPECT_TRUE (decktest::playing (run.rig.deck (0)));
    EXPECT_NEAR (testkit::peakFrequency (out, kDvsRate), kDvsToneHz * 1.05, 2.5);
}

TEST (DvsDeck, AControlModeAboveThreeIsRefusedAndLogged)
{
    testkit::CheckLog log;
    DvsDeckRun run;
    run.start (DVSControlMode::Relative);
    run.run (0.1);
    run.dvs->setControlMode (static_cast<DVSControlMode> (4));
    run.run (0.05);
    EXPECT_TRUE (run.dvs->isRelativeMode());
    EXPECT_TRUE (log.contains ("DVSBehavior - updateControlMode"));
}

TEST (DvsDeck, ATimecodeDecksWholeBlockPassesTheRealtimeGuard)
{
    if (! testkit::RealtimeGuard::isAvailable())
        GTEST_SKIP() << "the real-time guard is not available in this build";
    DvsDeckRun run (256, 125.0);
    run.turntable.position = 30000.0;
    run.start (DVSControlMode::Absolute);
    run.run (0.5);

    auto& renderer = run.rig.getRenderer();
    auto& runner = run.rig.getRunner();
    std::vector<float> left (256), right (256);
    testkit::RealtimeGuard::resetViolations();
    const int blocks = static_cast<int> (4.0 * kDvsRate / 256.0);
    for (int b = 0; b < blocks; ++b)
    {
        // Scratching, a turn, a needle drop and a lost signal.
        run.turntable.speed = b < blocks / 4 ? 1.0 + 0.8 * std::sin (b * 0.2) : (b < blocks / 2 ? -0.7 : 1.0);
        if (b == blocks / 2)
            run.turntable.position = 90000.0;
        run.turntable.amplitude = b > blocks * 7 / 8 ? 0.0 : 0.5;
        std::string error;
        ASSERT_TRUE (runner.waitForBuffering (error)) << error;
        {
            testkit::RealtimeGuard guard;
            renderer.renderBlock (left.data(), right.data());
        }
        runner.waitForStretchWorkers();
        runner.deliverNotifications();
    }
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
}

// Jumps of the deck's play position, as its listeners hear of them.
struct DvsJumpNotices : vqxfrm::IDjPlayerStatListener
{
    void onPlayPositionJumped (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { ++count; }
    int count = 0;
};

TEST (DvsDeck, AnAbsoluteRecordPastTheTracksEndHoldsTheDeckAtTheEndUntilItComesBack)
{
    struct Case
    {
        const char* what;
        double before, after; // record positions in ms
    } cases[] = { { "needle dropped past the end", 5000.0, 20000.0 }, { "record running off the end", 9700.0, -1.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DvsDeckRun run (512, 10.0);
        DvsJumpNotices jumps;
        run.rig.deck (0).addDjPlayerStatListener (&jumps);
        run.turntable.position = c.before;
        run.start (DVSControlMode::Absolute);
        run.run (0.5);
        if (c.after >= 0.0)
            run.turntable.position = c.after;
        run.run (0.8);
        ASSERT_GT (run.recordMs(), 10100.0);

        // Parked at the end, silent, and not sent there again and again.
        const int before = jumps.count;
        std::vector<float> out;
        run.run (0.5, &out);
        EXPECT_EQ (jumps.count, before);
        EXPECT_NEAR (run.deckMs(), 10000.0, 1.0);
        EXPECT_LT (testkit::peakDb (out), -40.0);
        EXPECT_TRUE (run.dvs->isAbsoluteMode());

        // The record back within the track: the deck follows it again.
        run.turntable.position = 3000.0;
        out.clear();
        run.run (1.0, &out);
        EXPECT_NEAR (run.deckMs(), run.recordMs(), 15.0);
        const std::vector<float> lastHalf (out.end() - 22050, out.end());
        EXPECT_NEAR (testkit::peakFrequency (lastHalf, kDvsRate), kDvsToneHz, kDvsToneHz * 0.005);
        run.rig.deck (0).removeDjPlayerStatListener (&jumps);
    }
}

TEST (DvsDeck, ATrackLoadedUnderARelativeRecordPlaysFromWhereTheLoaderPutsIt)
{
    DvsDeckRun run;
    run.turntable.position = 10000.0;
    run.start (DVSControlMode::Relative);
    run.run (1.0);
    // The record stops; the deck is cued 17 ms into its track, where the
    // record's reference is taken again.
    run.turntable.speed = 0.0;
    run.run (0.5);
    ASSERT_FALSE (decktest::playing (run.rig.deck (0)));
    run.rig.command ("0 deck1 seek 17\n");
    run.run (0.1);
    ASSERT_NEAR (run.deckMs(), 17.0, 0.5);

    // Another track, which the loader puts at its start: the deck plays it
    // from there as the record turns, following the record, never ahead
    // of it by the old track's 17 ms.
    const auto other = run.rig.writeSine ("other.wav", 2.0 * kDvsToneHz, 30.0, 0.5);
    run.rig.command ("0 deck1 load " + other + "\n");
    run.run (0.1);
    ASSERT_NEAR (run.deckMs(), 0.0, 0.5);
    const double from = run.recordMs();
    run.turntable.speed = 1.0;
    double worstAhead = -1e9;
    std::vector<float> out;
    run.run (1.0, [&] (int) { worstAhead = std::max (worstAhead, run.deckMs() - (run.recordMs() - from)); }, &out);
    std::printf ("relative load: the deck played %.2f ms of the new track while the record turned %.2f ms\n",
                 run.deckMs(), run.recordMs() - from);
    // It starts a few blocks after the record and keeps that distance.
    EXPECT_LE (worstAhead, 1.0);
    EXPECT_NEAR (run.deckMs(), run.recordMs() - from, 80.0);
    const std::vector<float> lastHalf (out.end() - 22050, out.end());
    EXPECT_NEAR (testkit::peakFrequency (lastHalf, kDvsRate), 2.0 * kDvsToneHz, kDvsToneHz * 0.01);
}

struct ModeChanges : vqxfrm::DVSStatListener
{
    void onControlModeChanged() override { ++count; }
    int count = 0;
};

TEST (DvsDeck, ASlipReverseHandsARelativeDeckBackUntilItEnds)
{
    DvsDeckRun run;
    ModeChanges changes;
    run.dvs->addDVSStatListener (&changes);
    run.turntable.position = 20000.0;
    run.rig.deck (0).movePlayPositionMs (nullptr, 20000, false);
    run.start (DVSControlMode::Relative);
    run.run (1.0);
    ASSERT_TRUE (run.dvs->isRelativeMode());
    EXPECT_EQ (changes.count, 1);

    // Internal while the slip reverse lasts, without a mode-change notice.
    run.rig.command ("0 deck1 slipreverse\n");
    run.run (0.2);
    EXPECT_TRUE (run.dvs->isInternalMode());
    EXPECT_TRUE (run.state().isReversePlayMode());
    EXPECT_EQ (changes.count, 1);

    run.rig.command ("0 deck1 forward\n");
    run.run (0.2);
    EXPECT_TRUE (run.dvs->isRelativeMode());
    EXPECT_FALSE (run.state().isReversePlayMode());
    EXPECT_EQ (changes.count, 2);
    run.dvs->removeDVSStatListener (&changes);
}

TEST (DvsDeck, InAbsoluteModeTheDeckRefusesDirectionSlipAndCueCommandsFromOthers)
{
    DvsDeckRun run;
    run.turntable.position = 20000.0;
    run.start (DVSControlMode::Absolute);
    run.run (0.5);
    auto& deck = run.rig.deck (0);
    deck.changePlayDirection (nullptr, false, false);
    deck.enableSlip (1);
    run.run (0.1);
    EXPECT_FALSE (run.state().isReversePlayMode());
    EXPECT_FALSE (deck.getSlipBehavior()->isManualSlip());
    EXPECT_EQ (deck.backToCurrentCue (nullptr), 0);
}

TEST (DvsDeck, ANeedleDroppedIntoTheHeadZoneAfterALiftSendsARelativeDeckThere)
{
    DvsDeckRun run;
    run.turntable.position = 100000.0;
    run.rig.deck (0).movePlayPositionMs (nullptr, 20000, false);
    run.dvs->enableNeedleDrop (true);
    run.start (DVSControlMode::Relative);
    run.run (1.0);
    ASSERT_GT (run.deckMs(), 20500.0);

    // Lifted: the record stops; dropped at 2 s from the start.
    run.turntable.speed = 0.0;
    run.run (0.5);
    EXPECT_FALSE (decktest::playing (run.rig.deck (0)));
    run.turntable.speed = 1.0;
    run.turntable.position = 2000.0;
    run.run (0.3);
    EXPECT_TRUE (decktest::playing (run.rig.deck (0)));
    EXPECT_NEAR (run.deckMs(), run.recordMs(), 60.0);
}

TEST (DvsDeck, InputBalanceRaisesOneChannelBySixDecibelsAtFullScale)
{
    DvsDeckRun run;
    struct Case
    {
        float balance;
        float left, right;
    } cases[] = { { 1.0f, 1.0f, 1.0f + 0.9952622652053833f },
                  { -1.0f, 1.0f + 0.9952622652053833f, 1.0f },
                  { 0.25f, 1.0f, 1.0f + 0.25f * 0.9952622652053833f },
                  { 3.0f, 1.0f, 1.0f + 0.9952622652053833f } };
    for (const auto& c : cases)
    {
        run.dvs->setInputBalance (c.balance);
        EXPECT_FLOAT_EQ (run.dvs->getInputAdjuster().getGainTargetLeft(), c.left) << c.balance;
        EXPECT_FLOAT_EQ (run.dvs->getInputAdjuster().getGainTargetRight(), c.right) << c.balance;
        EXPECT_NEAR (run.dvs->getInputBalance(), std::clamp (c.balance, -1.0f, 1.0f), 1e-6f) << c.balance;
    }
}

TEST (DvsDeck, NoiseCalibrationSetsTheThresholdThreeDecibelsAboveThePeak)
{
    struct Case
    {
        double amplitude;
        float position;
    } cases[] = { { 0.0, 0.0f }, { 0.5, 1.0f }, { 0.004, -1.0f } };
    for (const auto& c : cases)
    {
        DvsDeckRun run;
        run.turntable.amplitude = c.amplitude;
        run.start (DVSControlMode::Internal);
        run.run (0.1);
        run.dvs->startNoiseCalibration();
        run.run (0.5);
        // The three seconds are up (the message thread's timer).
        run.dvs->getNoiseCalibrationTimer().timerCallback();
        run.run (0.05);
        if (c.position >= 0.0f)
            EXPECT_FLOAT_EQ (run.dvs->getNoiseThreshold(), c.position) << c.amplitude;
        else
        {
            // A quiet carrier: the threshold lands between the ends, above the
            // filtered peak.
            const float position = run.dvs->getNoiseThreshold();
            EXPECT_GT (position, 0.0f);
            EXPECT_LT (position, 1.0f);
            const double thresholdDb = -80.0 + 48.0 * position;
            EXPECT_GT (thresholdDb, 20.0 * std::log10 (0.004 * 0.75));
        }
    }
}

} // namespace
