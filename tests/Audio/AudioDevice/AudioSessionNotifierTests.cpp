// The session notifications and the system's own session requests, turned
// into device operations on every live device.

#include "DeviceTestSupport.h"
#include "Source/Audio/AudioDevice/AudioSessionHolder.h"
#include "Source/Platform/Foundation/ApplicationNotifications.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "support/MessageThread.h"

#include <atomic>
#include <thread>

using namespace devicetest;

namespace
{
// The callback belongs to the fixture, so it outlives the devices, which are locals of the tests.
class SessionNotifier : public ScriptedPlatformTest
{
protected:
    // Opens with no inputs and two outputs, starts, then empties the recorded events, so a test's
    // first takeEvents returns only what the test itself caused.
    std::unique_ptr<vqxfrm::MultiRouteAudioIODevice> runningDevice()
    {
        auto device = makeDevice();
        device->open ({}, channels (2), 44100.0, 256);
        device->start (&callback);
        callback.takeEvents();
        return device;
    }

    // Tests check the outcome straight after this call without pumping messages, so they rely on
    // delivery within the call.
    static void post (const char* name) { platform::NotificationCenter::defaultCenter().post (name); }

    RecordingCallback callback;
};

// Notes how often a route change was reported and whether the last report came on the main thread.
// The fields are atomic because a report could also arrive on the platform thread.
class MainThreadRecorder : public vqxfrm::MultiRouteAudioDeviceExtListener
{
public:
    void onAudioRouteChanged() override
    {
        ++calls;
        onMainThread = platform::MainQueue::isMainThread();
    }
    std::atomic<int> calls { 0 };
    std::atomic<bool> onMainThread { false };
};
} // namespace

TEST_F (SessionNotifier, InterruptionStopsAndResumesTheSession)
{
    auto device = runningDevice();

    session->fireInterruption (platform::interruptionBegan);
    EXPECT_FALSE (device->isAudioSessionActive());
    EXPECT_FALSE (unit()->isStarted());
    // The list is compared whole: the callback hears the error text and nothing else.
    EXPECT_EQ (callback.takeEvents(), (std::vector<juce::String> { "error:AVAudioSessionInterruptionTypeBegan" }));

    // The test makes no device call here; the end of the interruption alone must bring back both
    // the session and the unit.
    session->fireInterruption (platform::interruptionEnded);
    EXPECT_TRUE (device->isAudioSessionActive());
    EXPECT_TRUE (unit()->isStarted());
}

TEST_F (SessionNotifier, UnknownInterruptionTypeChangesNothing)
{
    auto device = runningDevice();
    const auto activations = session->getActivationCount();
    // 5 is neither the began nor the ended type. The activation count is compared too, because a
    // needless reactivation would leave both flags looking right.
    session->fireInterruption (5);
    EXPECT_TRUE (device->isAudioSessionActive());
    EXPECT_TRUE (unit()->isStarted());
    EXPECT_EQ (session->getActivationCount(), activations);
    EXPECT_TRUE (callback.takeEvents().empty());
}

TEST_F (SessionNotifier, MediaServicesLostStopsTheSession)
{
    auto device = runningDevice();
    session->fireMediaServicesWereLost();
    EXPECT_FALSE (device->isAudioSessionActive());
    EXPECT_EQ (callback.takeEvents(),
               (std::vector<juce::String> { "error:AVAudioSessionMediaServicesWereLostNotification" }));
}

TEST_F (SessionNotifier, EveryRouteChangeReasonReachesTheCallbackWithItsText)
{
    auto device = runningDevice();
    // The platform defines no reason 5, 9 or 1000, so these must fall back to the text for unknown
    // instead of being dropped.
    const std::pair<int, const char*> reasons[] = {
        { 0, "AVAudioSessionRouteChangeReasonUnknown" },
        { 1, "AVAudioSessionRouteChangeReasonNewDeviceAvailable" },
        { 2, "AVAudioSessionRouteChangeReasonOldDeviceUnavailable" },
        { 3, "AVAudioSessionRouteChangeReasonCategoryChange" },
        { 4, "AVAudioSessionRouteChangeReasonOverride" },
        { 5, "AVAudioSessionRouteChangeReasonUnknown" },
        { 6, "AVAudioSessionRouteChangeReasonWakeFromSleep" },
        { 7, "AVAudioSessionRouteChangeReasonNoSuitableRouteForCategory" },
        { 8, "AVAudioSessionRouteChangeReasonRouteConfigurationChange" },
        { 9, "AVAudioSessionRouteChangeReasonUnknown" },
        { 1000, "AVAudioSessionRouteChangeReasonUnknown" },
    };

    // One device goes through the whole list. takeEvents empties the record on each pass, so a
    // pass sees only its own events: first the reason as an error, then the restart, on exactly
    // one newly created unit.
    for (const auto& [reason, text] : reasons)
    {
        const auto unitsBefore = units->getCreatedCount();
        session->fireRouteChange (reason);
        EXPECT_EQ (callback.takeEvents(), (std::vector<juce::String> { juce::String ("error:") + text, "aboutToStart" }))
            << "reason " << reason;
        EXPECT_EQ (units->getCreatedCount(), unitsBefore + 1);
        EXPECT_TRUE (unit()->isStarted());
    }
}

TEST_F (SessionNotifier, RouteChangeFromAnotherThreadIsHandledOnTheMessageThread)
{
    auto device = runningDevice();
    MainThreadRecorder recorder;
    device->addExtListener (&recorder);

    std::thread platformThread ([this] { session->fireRouteChange (platform::routeChangeNewDeviceAvailable); });
    // Joining first makes the zero below meaningful: the notification has been posted, but this
    // thread has not pumped messages yet. A handler run directly on the platform thread would
    // already have counted.
    platformThread.join();
    EXPECT_EQ (recorder.calls.load(), 0); // re-posted, not handled on the posting thread

    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return recorder.calls.load() == 1; }));
    EXPECT_TRUE (recorder.onMainThread.load());
    // The recorder is destroyed before the device, so it must be removed or the device would keep
    // a dangling listener.
    device->removeExtListener (&recorder);
}

TEST_F (SessionNotifier, MediaServicesResetRebuildsTheUnitOnTheMessageThread)
{
    auto device = runningDevice();
    MainThreadRecorder recorder;
    device->addExtListener (&recorder);
    // Deactivated first, so that an active session at the end can only come from the reset. The
    // events this causes are dropped before the comparison.
    device->setAudioSessionActive (false, "x");
    callback.takeEvents();
    const auto unitsBefore = units->getCreatedCount();

    std::thread platformThread ([this] { session->fireMediaServicesWereReset(); });
    platformThread.join();
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return recorder.calls.load() == 1; }));

    EXPECT_TRUE (recorder.onMainThread.load());
    EXPECT_TRUE (device->isAudioSessionActive());
    EXPECT_EQ (units->getCreatedCount(), unitsBefore + 1);
    EXPECT_TRUE (unit()->isStarted());
    // Unlike a route change, the reset reports no error, only the restart.
    EXPECT_EQ (callback.takeEvents(), (std::vector<juce::String> { "aboutToStart" }));
    device->removeExtListener (&recorder);
}

TEST_F (SessionNotifier, MediaServicesResetWithoutAKnownRateAsksFor44100)
{
    // A hardware rate of 0 leaves the new device without a known rate, which the assertion
    // confirms. The list is emptied before the reset, which must then ask for 44100 and end up at
    // it.
    session->setHardwareSampleRates ({ 0.0 });
    auto device = makeDevice();
    ASSERT_EQ (device->getCurrentSampleRate(), 0.0);
    session->setHardwareSampleRates ({});

    session->fireMediaServicesWereReset();
    EXPECT_EQ (session->getPreferredSampleRateRequests().back(), 44100.0);
    EXPECT_EQ (device->getCurrentSampleRate(), 44100.0);
}

TEST_F (SessionNotifier, ForegroundRestartsOnlyAfterBackground)
{
    auto device = runningDevice();
    const auto activations = session->getActivationCount();

    // No background notification came before this one, so it must not activate the session again.
    post (platform::applicationWillEnterForegroundNotification);
    EXPECT_EQ (session->getActivationCount(), activations);

    // Stopped by hand, so that the active session and started unit below prove the restart came
    // from the foreground notification.
    device->setAudioSessionActive (false, "x");
    post (platform::applicationDidEnterBackgroundNotification);
    EXPECT_TRUE (device->hasEnteredBackground());

    post (platform::applicationWillEnterForegroundNotification);
    EXPECT_FALSE (device->hasEnteredBackground());
    EXPECT_TRUE (device->isAudioSessionActive());
    EXPECT_TRUE (unit()->isStarted());
}

TEST_F (SessionNotifier, ForegroundLeavesAClosedDeviceClosed)
{
    auto device = runningDevice();
    post (platform::applicationDidEnterBackgroundNotification);
    // Closing between the two notifications must win over the restart, yet the background mark is
    // still cleared.
    device->close();
    post (platform::applicationWillEnterForegroundNotification);
    EXPECT_FALSE (device->isAudioSessionActive());
    EXPECT_FALSE (device->hasEnteredBackground());
}

TEST_F (SessionNotifier, RequestsStartAndStopEveryDevice)
{
    auto first = runningDevice();
    auto second = makeDevice();
    // Opened but never started, so the requests must reach devices that have no callback. The
    // single error event below comes from the first device.
    second->open ({}, channels (2), 44100.0, 256);

    post ("RequestStopAudioSession");
    EXPECT_FALSE (first->isAudioSessionActive());
    EXPECT_FALSE (second->isAudioSessionActive());
    EXPECT_EQ (callback.takeEvents(), (std::vector<juce::String> { "error:RequestStopAudioSession" }));

    post ("RequestStartAudioSession");
    EXPECT_TRUE (first->isAudioSessionActive());
    EXPECT_TRUE (second->isAudioSessionActive());
}

TEST_F (SessionNotifier, RequestStartWhileRunningActivatesAndStartsAgain)
{
    auto device = runningDevice();
    const auto activations = session->getActivationCount();
    post ("RequestStartAudioSession");
    // A request is not skipped because the session is already active. The exact number of
    // activations is left open.
    EXPECT_GT (session->getActivationCount(), activations);
    EXPECT_TRUE (unit()->isStarted());
}

TEST_F (SessionNotifier, WithNoDeviceEveryNotificationIsIgnored)
{
    {
        auto device = makeDevice(); // makes sure the holder and its notifier exist
    }
    // The holder must survive its last device; otherwise the notifications below would have no
    // receiver and the test would prove nothing.
    ASSERT_NE (vqxfrm::AudioSessionHolder::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (vqxfrm::AudioSessionHolder::getInstanceWithoutCreating()->getNumDevices(), 0);
    // Taken after the device is gone, so its own activations and units are not counted.
    const auto activations = session->getActivationCount();
    const auto created = units->getCreatedCount();

    // These are the notifications that activate a session or build a unit when a device is live,
    // so unchanged counts show they were ignored.
    session->fireInterruption (platform::interruptionEnded);
    session->fireRouteChange (platform::routeChangeNewDeviceAvailable);
    session->fireMediaServicesWereReset();
    post ("RequestStartAudioSession");

    EXPECT_EQ (session->getActivationCount(), activations);
    EXPECT_EQ (units->getCreatedCount(), created);
}
