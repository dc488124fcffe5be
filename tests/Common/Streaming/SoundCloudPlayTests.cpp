/*
 * Runs the playback reporter against a loopback server and judges it by the requests that arrive
 * there. A track's beacon addresses are registered first, then playback events make it send play
 * and pause beacons, while a timer per track sends checkpoints. Sending happens apart from the
 * calling thread, so the tests wait for the beacons before they count requests. The clock is the
 * fixture's `nowMs`, and checkpoint timers are driven in simulated time.
 */
#include "SoundCloudFixture.h"
#include "Source/streaming/SoundCloud/SoundCloudPlay.h"
#include "support/SimulatedTimers.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
using streamingtest::SoundCloudFixture;

struct BeaconFixture : SoundCloudFixture
{
    BeaconFixture()
    {
        for (const char* path : { "/beacons/play", "/beacons/pause", "/beacons/checkpoint" })
            server.replyJson (path, "{}");
    }

    // The track id in each query lets a test tell from a received request which track it was for.
    soundcloud::MediaInfo infoFor (juce::int64 id) const
    {
        soundcloud::MediaInfo info;
        info.trackKey = "soundcloud:tracks:" + juce::String (id);
        info.playBeaconUrl = juce::String (url ("/beacons/play?track=")) + juce::String (id);
        info.pauseBeaconUrl = juce::String (url ("/beacons/pause?track=")) + juce::String (id);
        info.checkpointBeaconUrl = juce::String (url ("/beacons/checkpoint?track=")) + juce::String (id);
        return info;
    }

    // The beacons the server received, as "kind ts".
    std::vector<std::string> beacons() const
    {
        // "/beacons/" is nine characters long, so "/beacons/play" with ts=1000 becomes "play
        // 1000".
        std::vector<std::string> seen;
        for (const auto& request : server.requests())
            if (request.path.rfind ("/beacons/", 0) == 0)
                seen.push_back (request.path.substr (9) + " " + request.param ("ts"));
        return seen;
    }

    // Borrows `auth` and reads `nowMs` from the base, which is built before this member and
    // destroyed after it.
    soundcloud::SoundCloudPlay play { auth.get(), [this] { return nowMs.load(); } };
};

TEST (SoundCloudPlay, PlayAndPauseBeaconsCarryTheirSendingTime)
{
    BeaconFixture f;
    // The play beacon is held at the server until the test lets it go, so
    // the pause beacon queued meanwhile is sent later than it was queued.
    std::mutex gateLock;
    std::condition_variable gateOpened;
    bool open = false;
    // The handler refers to locals that are destroyed before `f`, so no play request may still be
    // waiting when the test ends.
    f.server.handle ("/beacons/play",
                     [&] (const testkit::LoopbackServer::Request&)
                     {
                         std::unique_lock<std::mutex> guard (gateLock);
                         // The predicate covers a gate opened before the wait begins as well as
                         // spurious wake-ups.
                         gateOpened.wait (guard, [&] { return open; });
                         return testkit::LoopbackServer::Reply {};
                     });
    const auto info = f.infoFor (5);
    f.play.setMediaInfo (info.trackKey, info);

    f.nowMs = 1000;
    f.play.playbackEvent (info.trackKey, soundcloud::SoundCloudPlay::playStarted);
    // The play beacon must have left with time 1000 before the clock moves on.
    while (f.server.requestsTo ("/beacons/play").empty())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    f.nowMs = 1500;
    f.play.playbackEvent (info.trackKey, soundcloud::SoundCloudPlay::paused);
    f.play.playbackEvent (info.trackKey, soundcloud::SoundCloudPlay::unloaded);
    // Neither the unload nor the event for an unregistered track may add a beacon to the expected
    // two.
    f.play.playbackEvent ("soundcloud:tracks:999", soundcloud::SoundCloudPlay::playStarted);
    // Set before the gate opens, so the pause queued at 1500 goes out stamped 2000.
    f.nowMs = 2000;
    {
        const std::lock_guard<std::mutex> guard (gateLock);
        open = true;
    }
    gateOpened.notify_all();
    f.play.waitForBeacons();
    EXPECT_EQ (f.beacons(), (std::vector<std::string> { "play 1000", "pause 2000" }));
}

TEST (SoundCloudPlay, CheckpointsEveryThirtySecondsUntilTheTrackIsForgotten)
{
    // The second id is above 2147483647, the largest signed 32-bit value, so a narrowed id would
    // show up in the requests.
    for (const juce::int64 id : { (juce::int64) 3, (juce::int64) 3000000000 })
    {
        BeaconFixture f;
        const auto info = f.infoFor (id);
        f.play.setMediaInfo (info.trackKey, info);
        f.play.playbackEvent (info.trackKey, soundcloud::SoundCloudPlay::playStarted);
        f.play.playbackEvent (info.trackKey, soundcloud::SoundCloudPlay::playStarted); // one timer
        const int timerId = f.play.timerIdOf (info.trackKey);
        ASSERT_NE (timerId, 0);

        testkit::SimulatedTimers timers (f.play.getTimers(), { timerId });
        timers.restart (0);
        // Pausing sends its beacon but leaves the checkpoint timer running, as the three
        // checkpoints below show.
        f.play.playbackEvent (info.trackKey, soundcloud::SoundCloudPlay::paused);
        // One millisecond short of the first checkpoint; running on to 90000 then brings those at
        // 30000, 60000 and 90000.
        timers.runUntil (29999);
        f.play.waitForBeacons();
        EXPECT_EQ (f.server.requestsTo ("/beacons/checkpoint").size(), 0u);
        timers.runUntil (90000);
        f.play.waitForBeacons();
        EXPECT_EQ (f.server.requestsTo ("/beacons/checkpoint").size(), 3u) << id;

        // Another 90 simulated seconds would bring three more checkpoints if the timer outlived
        // the track's entry.
        f.play.removeMediaInfo (info.trackKey);
        timers.runUntil (180000);
        f.play.waitForBeacons();
        EXPECT_EQ (f.server.requestsTo ("/beacons/checkpoint").size(), 3u);
        // The repeated start sent its own play beacon even though it added no second timer.
        EXPECT_EQ (f.server.requestsTo ("/beacons/play").size(), 2u);
        EXPECT_EQ (f.server.requestsTo ("/beacons/pause").size(), 1u);
        EXPECT_FALSE (f.play.getTimers().isTimerRunning (timerId));
        for (const auto& request : f.server.requestsTo ("/beacons/checkpoint"))
            EXPECT_EQ (request.param ("track"), std::to_string (id));
    }
}
} // namespace
