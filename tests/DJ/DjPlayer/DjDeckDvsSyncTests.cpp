// Timecode decks and tempo sync: a deck following a record in relative
// mode with sync on plays the master's tempo and only reports whether the
// record still agrees with it; absolute mode and a reset of the relative
// pitch take the deck out of sync; the record's strict scratch judgement
// decides whether a timecode deck may lead. Tested on click tracks whose
// clicks fall on their beat grids, with generated timecode on the input.
#include "DeckTestRig.h"

#include "support/MessageThread.h"
#include "support/TimecodeSignal.h"

#include "Source/Audio/Sync/ISyncMaster.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"
#include "Source/DJ/DjPlayer/Unit/DVS/DVSBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Sync/Slave/DjSyncSlaveBehaveDispatcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

namespace
{
using decktest::DeckRig;
using testkit::TimecodeSignal;
using vqxfrm::DjSyncSlaveBehaveDispatcher;
using vqxfrm::DVSControlMode;

constexpr double kDvsSyncRate = 44100.0;
constexpr int kDvsSyncBlock = 512;

// The tempo the clicks of `x` from sample `from` on sound at: their mean
// spacing (bursts closer than 2000 samples count once; a click through the
// resampler rings for a few samples). 0 with fewer than three clicks.
double dvsSyncClickBpm (const std::vector<float>& x, std::size_t from)
{
    std::vector<double> at;
    for (std::size_t i = std::max<std::size_t> (from, 1); i < x.size(); ++i)
        if (std::abs (x[i]) > 0.1f && std::abs (x[i - 1]) <= 0.1f && (at.empty() || static_cast<double> (i) - at.back() > 2000.0))
            at.push_back (static_cast<double> (i));
    if (at.size() < 3)
        return 0.0;
    return 60.0 * kDvsSyncRate * static_cast<double> (at.size() - 1) / (at.back() - at.front());
}

// Deck 1 plays a click track and leads; deck 2 holds a click track of
// another tempo and follows a turntable on its input (both decks are built
// for timecode; deck 1's stays off).
struct DvsSyncRig
{
    DvsSyncRig (double masterBpm, double trackBpm, double seconds = 60.0) : rig (kDvsSyncBlock, nullptr, true)
    {
        const auto lead = rig.writeSamples ("lead.wav", decktest::beatClicks (masterBpm, seconds));
        const auto track = rig.writeSamples ("track.wav", decktest::beatClicks (trackBpm, seconds));
        rig.loadGridded (0, lead, masterBpm, static_cast<int> (seconds * masterBpm / 60.0));
        rig.loadGridded (1, track, trackBpm, static_cast<int> (seconds * trackBpm / 60.0));
        rig.command ("0 deck1 play\n");
        dvs = rig.deck (1).getDVSBehavior();
        turntable.position = 10000.0;
        run (0.1);
    }

    // Renders `seconds`, each deck on its own, the turntable feeding deck 2.
    void run (double seconds, const std::function<void()>& afterBlock = {})
    {
        juce::AudioBuffer<float> buffer (2, kDvsSyncBlock);
        juce::MidiBuffer midi;
        auto& runner = rig.getRunner();
        const int blocks = static_cast<int> (std::ceil (seconds * kDvsSyncRate / kDvsSyncBlock));
        for (int b = 0; b < blocks; ++b)
        {
            std::string error;
            ASSERT_TRUE (runner.waitForBuffering (error)) << error;
            rig.getRenderer().runSyncManager();
            buffer.clear();
            rig.deck (0).processBlock (buffer, midi);
            lead.insert (lead.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kDvsSyncBlock);
            turntable.fill (buffer.getWritePointer (0), buffer.getWritePointer (1), kDvsSyncBlock);
            rig.deck (1).processBlock (buffer, midi);
            follower.insert (follower.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kDvsSyncBlock);
            runner.waitForStretchWorkers();
            runner.deliverNotifications();
            if (afterBlock)
                afterBlock();
        }
    }

    void start (DVSControlMode mode)
    {
        dvs->enableDVS (true);
        dvs->setControlMode (mode);
    }

    DjSyncSlaveBehaveDispatcher& sync() { return *rig.deck (1).getSyncSlaveDispatcher(); }
    std::uint32_t state() { return sync().getCurrentState(); }
    bool mismatch() { return (state() & DjSyncSlaveBehaveDispatcher::kStateBpmMismatch) != 0; }
    // The follower's tempo over the last `seconds` rendered.
    double followerBpm (double seconds)
    {
        return dvsSyncClickBpm (follower, follower.size() - static_cast<std::size_t> (seconds * kDvsSyncRate));
    }

    DeckRig rig;
    TimecodeSignal turntable;
    vqxfrm::DVSBehavior* dvs = nullptr;
    std::vector<float> lead, follower;
};

struct DvsSyncStateChanges : vqxfrm::IDjPlayerStatListener
{
    void onSyncStateChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { ++count; }
    int count = 0;
};

//==============================================================================
TEST (DvsDeckSync, ARelativeDeckWithSyncOnPlaysTheMastersTempoAndReportsARecordMoreThanHalfAPercentOff)
{
    DvsSyncRig run (126.0, 120.0);
    run.start (DVSControlMode::Relative);
    run.run (2.0);
    ASSERT_TRUE (run.dvs->isRelativeMode());
    // By itself the record plays the track at its own tempo.
    EXPECT_NEAR (run.followerBpm (1.5), 120.0, 0.1);

    run.rig.command ("0 deck2 sync on\n");
    run.run (3.0);
    // Timecode BPM sync: the record's steady speed plays at the master's
    // tempo.
    EXPECT_EQ (run.state() & ~DjSyncSlaveBehaveDispatcher::kStateResyncRequired,
               DjSyncSlaveBehaveDispatcher::kStateSwitchOn + DjSyncSlaveBehaveDispatcher::kStateBpmSync);
    EXPECT_TRUE (run.dvs->isRelativePitchActive());
    EXPECT_NEAR (run.followerBpm (2.0), 126.0, 0.1);
    EXPECT_NEAR (run.rig.deck (1).refDjPlayerState()->getOutputBpm (false), 126.0, 0.1);

    DvsSyncStateChanges told;
    run.rig.deck (1).addDjPlayerStatListener (&told);
    struct Case
    {
        double speed;
        bool mismatch;
    } cases[] = { { 1.004, false }, { 0.996, false }, { 1.006, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.speed);
        // The turntable's pitch moves off; the deck's tempo follows it
        // (the record is the tempo's owner), and the sync reports whether
        // it still agrees with the master's within 0.5 %.
        run.turntable.speed = c.speed;
        run.run (3.0);
        const double bpm = run.followerBpm (1.5);
        std::printf ("record at %.3f: the synced deck plays %.2f BPM after the master's 126, mismatch %d\n", c.speed, bpm,
                     static_cast<int> (run.mismatch()));
        EXPECT_NEAR (bpm, 126.0 * c.speed, 0.1);
        EXPECT_EQ (run.mismatch(), c.mismatch);
        EXPECT_TRUE (run.sync().isSyncSwitchOn());
    }
    testkit::pumpMessages (50);
    EXPECT_GE (told.count, 1);

    // Handed back to the deck, the mismatch turns sync off; the deck plays
    // on at the record's tempo.
    run.dvs->setControlMode (DVSControlMode::Internal);
    run.run (1.0);
    EXPECT_TRUE (run.dvs->isInternalMode());
    EXPECT_FALSE (run.sync().isSyncSwitchOn());
    EXPECT_EQ (run.state(), 0u);
    run.run (2.0);
    EXPECT_NEAR (run.followerBpm (1.5), 126.0 * 1.006, 0.15);
    run.rig.deck (1).removeDjPlayerStatListener (&told);
}

TEST (DvsDeckSync, AbsoluteModeAndAResetOfTheRelativePitchTurnSyncOff)
{
    struct Case
    {
        const char* what;
        DVSControlMode mode;
        bool reset;
    } cases[] = { { "absolute mode", DVSControlMode::Absolute, false },
                  { "relative pitch reset", DVSControlMode::Relative, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DvsSyncRig run (126.0, 120.0, 30.0);
        run.rig.command ("0 deck2 sync on\n");
        run.start (c.mode);
        run.run (1.0);
        if (c.reset)
        {
            // Relative mode keeps sync on and follows the master's tempo
            // until the relative pitch is reset.
            ASSERT_TRUE (run.sync().isSyncSwitchOn());
            ASSERT_TRUE (run.dvs->isRelativePitchActive());
            run.dvs->resetRelativePitch();
            EXPECT_FALSE (run.dvs->isRelativePitchActive());
        }
        run.run (0.5);
        EXPECT_FALSE (run.sync().isSyncSwitchOn());
        EXPECT_EQ (run.state(), 0u);
        // Absolute mode refuses sync; relative mode takes it again.
        EXPECT_EQ (run.rig.deck (1).setAsSyncSlave (1), 1);
        run.run (0.5);
        EXPECT_EQ (run.sync().isSyncSwitchOn(), c.reset);
    }
}

TEST (DvsDeckSync, TheRecordsStrictScratchJudgementDecidesWhetherATimecodeDeckMayLead)
{
    struct Case
    {
        const char* what;
        double wobble; // of the turntable's speed, at 1 Hz
        double speed;
        int subPriority;
    } cases[] = { // Wavering: the deck scratches by the relaxed judgement,
                  // the strict one sees steady play.
                  { "wavering record", 0.1, 1.0, 0 },
                  // Slow: a scratch by both judgements.
                  { "slow record", 0.0, 0.3, -1 },
                  { "steady record", 0.0, 1.0, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DvsSyncRig run (126.0, 120.0, 30.0);
        run.rig.command ("0 deck1 pause\n");
        run.start (DVSControlMode::Relative);
        double t = 0.0;
        // Three seconds, ending where the wavering speed changes fastest.
        run.run (3.0, [&] {
            t += kDvsSyncBlock / kDvsSyncRate;
            run.turntable.speed = c.speed + c.wobble * std::sin (2.0 * std::numbers::pi * t);
        });
        ASSERT_TRUE (decktest::playing (run.rig.deck (1)));
        // The deck's own scratch flag follows the relaxed judgement.
        EXPECT_EQ (run.rig.deck (1).refDjPlayerState()->isScratching(), c.wobble > 0.0 || c.speed < 0.4);
        auto* leader = static_cast<vqxfrm::ISyncMaster*> (run.rig.deck (1));
        ASSERT_NE (leader, nullptr);
        EXPECT_EQ (leader->getSubPriorityAsSyncMaster (0, false, false, false), c.subPriority);
    }
}

} // namespace
