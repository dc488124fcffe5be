#include "SamplerTestRig.h"

#include "support/CheckLog.h"
#include "support/LivenessDamage.h"
#include "support/RealtimeGuard.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

using namespace vqxfrm;
using namespace samplertest;

namespace
{
constexpr int kSoakBlock = 256;

// Seconds of audio the soak renders: 20 by default, about 3,400 blocks and
// 7,000 commands from the two threads, each of the twenty kinds some 350
// times on random tracks, which meets every path the checks watch (a lost
// command, an allocation or lock on the audio thread, a race under
// ThreadSanitizer); DJ_SAMPLER_SOAK_SECONDS=600 runs ten minutes. Under
// ThreadSanitizer, which runs this code five to ten times slower, 15 s: a
// whole minute per case ran past the test's time limit on a busy machine.
double soakSeconds()
{
#if defined(__SANITIZE_THREAD__)
    constexpr double kDefaultSeconds = 15.0;
#else
    constexpr double kDefaultSeconds = 20.0;
#endif
    return secondsFromEnvironment ("DJ_SAMPLER_SOAK_SECONDS", kDefaultSeconds, 1.0);
}

std::vector<float> loopSignal (int length, double frequency)
{
    auto signal = testkit::sine (frequency, kRate, std::size_t (length), 0.3);
    const auto clicks = testkit::clickTrack (125.0, kRate, std::size_t (length), 0, 0.5, 64);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] += clicks[i];
    return signal;
}
} // namespace

// Two control threads send random commands to the sixteen tracks and the
// unit while the audio thread renders; no command is lost, and (checked when
// `checkRealtime`) after warm-up the audio thread allocates, frees and locks
// nothing.
void soak (bool checkRealtime)
{
    testkit::TemporaryFolder folder;
    SamplerRig rig;
    const auto loopFile = writeClipFile (folder, "loop.wav", loopSignal (42336, 330.0));
    const auto shotFile = writeClipFile (folder, "shot.wav", loopSignal (22050, 550.0));

    std::vector<ClipInfoPtr> clips;
    for (int t = 0; t < 16; ++t)
    {
        clips.push_back (makeClip (t % 2 == 0 ? loopFile : shotFile, t % 4, 125.0, 3, t % 3 != 0));
        rig.track (t).loadClip (clips.back().get(), 0);
    }

    // Warm-up: every clip launched once, every path of the first blocks run.
    for (int t = 0; t < 16; ++t)
        rig.track (t).launchClip (1.0f, -1, false, 0);
    for (int i = 0; i < 400; ++i)
        rig.render (kSoakBlock);
    testkit::pumpMessages (20);

    const std::uint64_t lostBefore = AudioClipPlayer::getLostCommandCount();
    testkit::RealtimeGuard::resetViolations();

    const int totalBlocks = int (soakSeconds() * kRate / kSoakBlock);
    std::atomic<int> blocksDone { 0 };
    std::atomic<bool> stop { false };
    std::atomic<int> commandsSent { 0 };

    auto control = [&] (unsigned seed) {
        std::mt19937 random (seed);
        std::uniform_int_distribution<int> pick (0, 19);
        std::uniform_int_distribution<int> trackPick (0, 15);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        int lastBlock = -1;
        while (! stop.load())
        {
            // About one command per rendered block from each thread. The
            // thread sleeps until the next block: spinning here would take the
            // cores the audio thread needs on a small machine.
            blocksDone.wait (lastBlock);
            const int block = blocksDone.load();
            if (stop.load())
                break;
            lastBlock = block;

            const int t = trackPick (random);
            auto& track = rig.track (t);
            switch (pick (random))
            {
                case 0: case 1: case 2: track.launchClip (unit (random), -1, unit (random) < 0.3f, 0); break;
                case 3: case 4: track.stopClip (unit (random) < 0.5f, unit (random) < 0.3f); break;
                case 5: track.switchClipSlot (0, unit (random) < 0.5f, unit (random)); break;
                case 6: track.mute (unit (random) < 0.3f, -1); break;
                case 7: track.setGain (unit (random), 0); break;
                case 8: track.setTrackGain (2.0f * unit (random)); break;
                case 9: track.setMasterOutRouting (unit (random) < 0.5f ? 0 : 1); break;
                case 10: track.enableCueMonitor (unit (random) < 0.5f); break;
                case 11: track.setPlayMode (int (unit (random) * 3.99f), -1); break;
                case 12: track.setSyncMode (unit (random) < 0.7f, -1); break;
                case 13: track.setStartPosition (100.0 * unit (random), 0); break;
                case 14: track.setColor (juce::Colour (std::uint32_t (random())), 0); break;
                case 15: rig.unit->setMasterVolume (unit (random) * 1.5f); break;
                case 16:
                {
                    ClipQuantizePolicy policy;
                    policy.enabled = unit (random) < 0.8f;
                    policy.quantize = { 1, unit (random) < 0.5f ? (unsigned short) 1 : (unsigned short) 2 };
                    rig.unit->setQuantizePolicy (policy);
                    break;
                }
                case 17: rig.unit->switchClipSlots (0, unit (random) < 0.5f); break;
                case 18: track.loadClip (clips[std::size_t (t)].get(), 0); break;
                default: track.enableMasterTempo (unit (random) < 0.5f, -1); break;
            }
            commandsSent.fetch_add (1);
        }
    };

    std::thread first (control, 1u);
    std::thread second (control, 2u);
    // The control threads may miss blocks while the machine is busy: the
    // soak renders on (up to four times as long) until they have sent at
    // least one command per two blocks.
    const auto enoughCommands = [&] { return commandsSent.load() > totalBlocks / 2; };
    for (int done = 0; done < totalBlocks || (! enoughCommands() && done < 4 * totalBlocks); ++done)
    {
        rig.render (kSoakBlock);
        blocksDone.store (done + 1);
        blocksDone.notify_all();
        if (done % 64 == 0)
            testkit::pumpMessages (0);
    }
    stop.store (true);
    blocksDone.fetch_add (1);
    blocksDone.notify_all();
    first.join();
    second.join();
    rig.render (kSoakBlock);
    testkit::pumpMessages (20);

    if (checkRealtime)
    {
        EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    }
    EXPECT_EQ (AudioClipPlayer::getLostCommandCount(), lostBefore);
    EXPECT_GT (commandsSent.load(), totalBlocks / 2);
}

TEST (SamplerSoak, RandomCommandsFromTwoThreadsAreNeverLost)
{
    soak (false);
}

// The unit renders its inner graph's nodes itself: the framework's render
// would take each node's callback lock and allocate the channel list of the
// 32-input routing units every block.
TEST (SamplerSoak, RandomCommandsKeepTheAudioThreadClean)
{
    soak (true);
}

// The message thread asks a synced track for its state while the audio
// thread hands the track a new master record every block.
TEST (SamplerRaces, StateQueriesWhileTheMasterRecordChanges)
{
    testkit::TemporaryFolder folder;
    SamplerRig rig;
    auto clip = makeClip (writeClipFile (folder, "loop.wav", loopSignal (42336, 330.0)), kClipPlayModeLoop, 125.0, 3);
    rig.track (0).loadClip (clip.get(), 0);
    rig.track (0).launchClip (1.0f, -1, false, 0);

    std::atomic<bool> stop { false };
    std::thread queries ([&] {
        ClipTrackState state;
        ClipTrackStatus status;
        while (! stop.load())
        {
            rig.track (0).getState (state, true);
            rig.track (0).getTrackStatus (status);
        }
    });
    for (int i = 0; i < 400; ++i)
        rig.render (kSoakBlock);
    stop.store (true);
    queries.join();

    ClipTrackStatus status;
    rig.track (0).getTrackStatus (status);
    EXPECT_FLOAT_EQ (status.outputBpm, 120.0f);
}

// A control thread finds the unit's sync manager dead and forgets it while
// the audio thread drives the manager every block.
TEST (SamplerRaces, ADeadSyncManagerIsForgottenWhileTheAudioThreadDrivesIt)
{
    auto config = SamplerRig::defaultConfig();
    config.driveLocalSyncManager = true;
    SamplerRig rig (true, config);
    for (int i = 0; i < 20; ++i)
        rig.render (kSoakBlock);

    LocalSyncManager* manager = rig.unit->getLocalSyncManager();
    ASSERT_NE (manager, nullptr);
    std::array<unsigned char, sizeof (std::uint32_t)> word {};
    ExistenceConfirmable& live = static_cast<ISyncMaster&> (*manager);
    std::memcpy (word.data(), static_cast<void*> (&live), word.size());

    // The word goes on the audio thread, the only one that reads it until
    // the control thread's call.
    testkit::CheckLog checks;
    rig.render (kSoakBlock, [&] { testkit::damageLivenessWord (static_cast<ISyncMaster*> (manager)); });
    std::atomic<bool> dropped { false };
    std::thread control ([&] {
        rig.unit->enableSync (true);
        dropped.store (true);
    });
    for (int i = 0; i < 400 || ! dropped.load(); ++i)
        rig.render (kSoakBlock);
    control.join();
    rig.render (kSoakBlock);

    EXPECT_EQ (rig.unit->getLocalSyncManager(), nullptr);
    EXPECT_FALSE (rig.unit->isSyncEnabled());

    // The unit no longer owns the manager: revive it and delete it after
    // the unit, whose clock and tracks leave it first.
    std::memcpy (static_cast<void*> (&live), word.data(), word.size());
    rig.unit.reset();
    delete manager;
}
