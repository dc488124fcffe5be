// Opening, starting and stopping the multi-route device, and what it does on
// route changes and session activation.

#include "DeviceTestSupport.h"
#include "Source/Platform/AudioSession/AudioSession.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "support/MessageThread.h"

#include <atomic>
#include <thread>

using namespace devicetest;
using vqxfrm::MultiRouteAudioIODevice;

namespace
{
class CountingListener : public MultiRouteAudioIODevice::Listener, public vqxfrm::MultiRouteAudioDeviceExtListener
{
public:
    void deviceRouteChanged() override { ++routeChanges; }
    void onAudioRouteChanged() override { ++extRouteChanges; }
    int routeChanges = 0;
    int extRouteChanges = 0;
};

class DeviceListChangeCounter : public juce::AudioIODeviceType::Listener
{
public:
    void audioDeviceListChanged() override { ++changes; }
    int changes = 0;
};

using MultiRouteDevice = ScriptedPlatformTest;
} // namespace

TEST_F (MultiRouteDevice, CreatedOnlyWithAName)
{
    EXPECT_EQ (deviceType.createDevice ({}, {}), nullptr);

    std::unique_ptr<juce::AudioIODevice> device (deviceType.createDevice ({}, "iOS Audio"));
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), "iOS Audio");
    EXPECT_EQ (device->getTypeName(), "iOS Audio");
    EXPECT_EQ (deviceType.getDeviceNames(), juce::StringArray ({ "iOS Audio" }));
    EXPECT_EQ (deviceType.getIndexOfDevice (device.get(), false), 0);
    EXPECT_EQ (deviceType.getIndexOfDevice (nullptr, false), -1);
}

TEST_F (MultiRouteDevice, OpenWithoutBufferSizeAsksForTheDefaultPlusOneFrame)
{
    session->setHardwareSampleRates ({ 48000.0 });
    auto device = makeDevice();

    EXPECT_EQ (device->open (channels (2), channels (2), 48000.0, 0), "");
    EXPECT_EQ (device->getPreferredBufferSize(), 256);
    EXPECT_NEAR (session->getPreferredIOBufferDuration() * 48000.0, 257.0, 1.0e-6);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 256);
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
    EXPECT_TRUE (device->isOpen());
    EXPECT_EQ (session->getCategory(), platform::AudioSessionCategory::playback);
}

TEST_F (MultiRouteDevice, SpeakerOpensAtMostItsTwoChannels)
{
    auto device = makeDevice();
    device->open (channels (100), channels (100), 44100.0, 256);

    EXPECT_EQ (device->getActiveOutputChannels(), channels (2));
    EXPECT_TRUE (device->getActiveInputChannels().isZero());
    EXPECT_EQ (device->getStreamFormat().channelsPerFrame, 2u);
    EXPECT_EQ (unit()->getStreamChannels(), 2);
    EXPECT_TRUE (unit()->isStarted());
}

TEST_F (MultiRouteDevice, AudioSplitOnHeadphonesOpensFourChannelsInAStereoStream)
{
    session->setRoute (routeOf ({ port ("Headphones", PortType::headphones, 2) }));
    auto device = makeDevice();
    vqxfrm::MultiRouteAudioIODeviceExtension& face = *device;
    EXPECT_FALSE (face.isSplitOutput());
    face.setSplitOutput (true);
    EXPECT_TRUE (face.isSplitOutput());
    device->open ({}, channels (4), 44100.0, 256);

    EXPECT_TRUE (device->isAudioSplitActive());
    EXPECT_EQ (device->getActiveOutputChannels(), channels (4));
    EXPECT_EQ (device->getStreamFormat().channelsPerFrame, 2u);
    EXPECT_EQ (device->getStreamFormat().formatFlags, 12u);
    EXPECT_EQ (device->getStreamFormat().bytesPerFrame, 4u);
}

TEST_F (MultiRouteDevice, FourChannelUsbOpensFourChannelsThroughTheChannelMap)
{
    session->setRoute (routeOf ({ port ("USB", PortType::usbAudio, 4) }));
    auto device = makeDevice();
    device->open ({}, channels (4), 44100.0, 256);

    EXPECT_EQ (device->getActiveOutputChannels(), channels (4));
    EXPECT_EQ (device->getStreamFormat().channelsPerFrame, 4u);
    EXPECT_EQ (device->getStreamFormat().bytesPerFrame, 8u);
    EXPECT_EQ (session->getCategory(), platform::AudioSessionCategory::multiRoute);
    EXPECT_EQ (unit()->getChannelMap(), (std::vector<std::int32_t> { 0, 1, 2, 3 }));
}

TEST_F (MultiRouteDevice, MissingOutputUnitFailsTheOpen)
{
    units->setUnavailable (true);
    auto device = makeDevice();
    EXPECT_EQ (device->open ({}, channels (2), 44100.0, 256), "Couldn't open the device");
    EXPECT_EQ (device->getLastError(), "Couldn't open the device");
    EXPECT_FALSE (device->hasAudioUnit());
}

TEST_F (MultiRouteDevice, UnitSettlingOnAnotherBlockSizeBecomesTheBufferSize)
{
    units->setSettledMaximumFramesPerSlice (480);
    auto device = makeDevice();
    device->open ({}, channels (2), 44100.0, 256);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 480);
}

TEST_F (MultiRouteDevice, StartTellsTheNewCallbackFirstAndStopTellsItLast)
{
    auto device = makeDevice();
    device->open ({}, channels (2), 44100.0, 256);

    RecordingCallback callback;
    device->start (&callback);
    EXPECT_EQ (callback.takeEvents(), (std::vector<juce::String> { "aboutToStart" }));
    EXPECT_TRUE (device->isPlaying());

    device->start (&callback); // the installed one: nothing happens
    EXPECT_TRUE (callback.takeEvents().empty());

    device->stop();
    EXPECT_EQ (callback.takeEvents(), (std::vector<juce::String> { "stopped" }));
    EXPECT_FALSE (device->isPlaying());
}

TEST_F (MultiRouteDevice, StopWhileNotRunningKeepsTheCallback)
{
    auto device = makeDevice();
    device->open ({}, channels (2), 44100.0, 256);
    RecordingCallback callback;
    device->start (&callback);

    device->setAudioSessionActive (false, "test");
    callback.takeEvents();
    device->stop();
    EXPECT_TRUE (callback.takeEvents().empty());
    EXPECT_EQ (device->getInstalledCallback(), &callback);
}

TEST_F (MultiRouteDevice, CloseStopsAndDisposesTheUnitWithoutTellingTheCallback)
{
    auto device = makeDevice();
    device->open ({}, channels (2), 44100.0, 256);
    RecordingCallback callback;
    device->start (&callback);
    callback.takeEvents();

    device->close();
    EXPECT_FALSE (device->isOpen());
    EXPECT_FALSE (device->hasAudioUnit());
    EXPECT_EQ (unit(), nullptr);
    EXPECT_TRUE (callback.takeEvents().empty());
    EXPECT_FALSE (session->isActive());
}

TEST_F (MultiRouteDevice, RouteChangeKeepingTheCategoryRebuildsAndRestartsTheUnit)
{
    auto device = makeDevice();
    CountingListener listener;
    device->addListener (&listener);
    device->addExtListener (&listener);
    device->open ({}, channels (2), 44100.0, 256);
    RecordingCallback callback;
    device->start (&callback);
    callback.takeEvents();
    const auto unitsBefore = units->getCreatedCount();

    device->handleRouteChangeReason (platform::routeChangeOldDeviceUnavailable);

    EXPECT_EQ (callback.takeEvents(), (std::vector<juce::String> {
                                          "error:AVAudioSessionRouteChangeReasonOldDeviceUnavailable",
                                          "aboutToStart" }));
    EXPECT_EQ (units->getCreatedCount(), unitsBefore + 1);
    EXPECT_TRUE (unit()->isStarted());
    EXPECT_TRUE (device->isUnitStarted());
    EXPECT_EQ (listener.routeChanges, 1);
    EXPECT_EQ (listener.extRouteChanges, 1);
    device->removeListener (&listener);
    device->removeExtListener (&listener);
}

TEST_F (MultiRouteDevice, RouteChangeFlippingTheCategoryLeavesTheUnitStopped)
{
    auto device = makeDevice();
    CountingListener listener;
    device->addExtListener (&listener);
    DeviceListChangeCounter deviceList;
    deviceType.addListener (&deviceList);

    device->open ({}, channels (2), 44100.0, 256);
    RecordingCallback callback;
    device->start (&callback);
    callback.takeEvents();
    const auto unitsBefore = units->getCreatedCount();

    session->setHardwareSampleRates ({ 44100.0, 48000.0 });
    session->setRoute (routeOf ({ port ("USB", PortType::usbAudio, 4) }));
    device->handleRouteChangeReason (platform::routeChangeNewDeviceAvailable);

    EXPECT_EQ (callback.takeEvents(),
               (std::vector<juce::String> { "error:AVAudioSessionRouteChangeReasonNewDeviceAvailable" }));
    EXPECT_TRUE (device->isMultiRoute);
    EXPECT_TRUE (device->hasExternalOutput());
    EXPECT_EQ (device->getExternalOutputPortName(), "USB");
    EXPECT_EQ (device->getUsableOutputChannelCount(), 4);
    EXPECT_EQ (units->getCreatedCount(), unitsBefore);
    EXPECT_FALSE (unit()->isStarted());
    EXPECT_FALSE (device->isUnitStarted());
    EXPECT_EQ (device->getAvailableSampleRates(), juce::Array<double> ({ 44100.0, 48000.0 }));
    EXPECT_EQ (listener.extRouteChanges, 1);
    EXPECT_EQ (deviceList.changes, 1);

    // Reopening chooses the multi-route category and maps the USB channels.
    device->open ({}, channels (4), 44100.0, 256);
    EXPECT_EQ (session->getCategory(), platform::AudioSessionCategory::multiRoute);
    EXPECT_EQ (unit()->getChannelMap(), (std::vector<std::int32_t> { 0, 1, 2, 3 }));

    deviceType.removeListener (&deviceList);
    device->removeExtListener (&listener);
}

TEST_F (MultiRouteDevice, RouteChangeWhileStoppedIsHandledAtTheNextActivation)
{
    auto device = makeDevice();
    CountingListener listener;
    device->addExtListener (&listener);
    device->open ({}, channels (2), 44100.0, 256);
    RecordingCallback callback;
    device->start (&callback);

    device->setAudioSessionActive (false, "AVAudioSessionInterruptionTypeBegan");
    callback.takeEvents();
    const auto unitsBefore = units->getCreatedCount();

    device->handleRouteChangeReason (platform::routeChangeOverride);
    EXPECT_TRUE (device->hasRouteChangedWhileStopped());
    EXPECT_EQ (listener.extRouteChanges, 1);
    EXPECT_TRUE (callback.takeEvents().empty());
    EXPECT_EQ (units->getCreatedCount(), unitsBefore);

    device->setAudioSessionActive (true, "AVAudioSessionInterruptionTypeEnded");
    EXPECT_EQ (callback.takeEvents(), (std::vector<juce::String> { "error:AVAudioSessionRouteChangeReasonUnknown",
                                                                   "aboutToStart" }));
    EXPECT_FALSE (device->hasRouteChangedWhileStopped());
    EXPECT_EQ (units->getCreatedCount(), unitsBefore + 1);
    EXPECT_TRUE (unit()->isStarted());
    device->removeExtListener (&listener);
}

TEST_F (MultiRouteDevice, DeactivationPostsSessionStoppedBeforeTellingTheCallback)
{
    auto device = makeDevice();
    device->open ({}, channels (2), 44100.0, 256);
    RecordingCallback callback;
    device->start (&callback);
    callback.takeEvents();

    int observer = 0;
    platform::NotificationCenter::defaultCenter().addObserver (
        &observer, "IODeviceAudioSessionStoped", nullptr,
        [&] (const platform::Notification& n)
        {
            EXPECT_EQ (n.object, nullptr);
            EXPECT_TRUE (n.userInfo.isEmpty());
            callback.record ("sessionStopped");
        });

    device->setAudioSessionActive (false, "RequestStopAudioSession");
    platform::NotificationCenter::defaultCenter().removeObserver (&observer);

    EXPECT_EQ (callback.takeEvents(),
               (std::vector<juce::String> { "sessionStopped", "error:RequestStopAudioSession" }));
    EXPECT_FALSE (device->isAudioSessionActive());
    EXPECT_TRUE (device->hasAudioUnit()); // kept for the restart
    EXPECT_FALSE (unit()->isStarted());
    EXPECT_FALSE (session->isActive());
}

TEST_F (MultiRouteDevice, ActivationRestartsTheKeptUnitOnlyWhenTheSessionActivates)
{
    auto device = makeDevice();
    device->open ({}, channels (2), 44100.0, 256);
    device->setAudioSessionActive (false, "x");

    session->setActivationFails (true);
    device->setAudioSessionActive (true, "RequestStartAudioSession");
    EXPECT_TRUE (device->isAudioSessionActive());
    EXPECT_FALSE (unit()->isStarted());

    session->setActivationFails (false);
    device->setAudioSessionActive (true, "RequestStartAudioSession");
    EXPECT_TRUE (unit()->isStarted());
}

TEST_F (MultiRouteDevice, RequestStartFromAnotherThreadRunsOnTheMessageThread)
{
    auto device = makeDevice();
    device->open ({}, channels (2), 44100.0, 256);
    device->setAudioSessionActive (false, "x");
    EXPECT_FALSE (device->isAudioSessionActive());

    std::atomic<bool> returned { false }, activeWhenReturned { false };
    std::thread requester ([&]
    {
        EXPECT_TRUE (device->requestStartAudioSession());
        activeWhenReturned = device->isAudioSessionActive();
        returned = true;
    });

    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return returned.load(); }));
    requester.join();
    EXPECT_TRUE (activeWhenReturned.load());
    EXPECT_TRUE (unit()->isStarted());
}

TEST_F (MultiRouteDevice, PreprocessingSwitchSelectsTheMeasurementMode)
{
    auto device = makeDevice();
    EXPECT_TRUE (device->setAudioPreprocessingEnabled (true));
    EXPECT_EQ (session->getMode(), platform::AudioSessionMode::measurement);
    EXPECT_TRUE (device->setAudioPreprocessingEnabled (false));
    EXPECT_EQ (session->getMode(), platform::AudioSessionMode::defaultMode);
}

TEST_F (MultiRouteDevice, LatencyComesFromTheSession)
{
    session->setHardwareSampleRates ({ 48000.0 });
    session->setLatencies (0.01, 0.002);
    auto device = makeDevice();
    device->open ({}, channels (2), 48000.0, 256);
    EXPECT_EQ (device->getOutputLatencyInSamples(), 480);
    EXPECT_EQ (device->getInputLatencyInSamples(), 96);
}

TEST_F (MultiRouteDevice, ExtensionListenersAreAddedOnce)
{
    auto device = makeDevice();
    CountingListener listener;
    device->addExtListener (&listener);
    device->addExtListener (&listener);
    device->addExtListener (nullptr);
    device->open ({}, channels (2), 44100.0, 256);
    device->handleRouteChangeReason (platform::routeChangeCategoryChange);
    EXPECT_EQ (listener.extRouteChanges, 1);
    device->removeExtListener (&listener);
    device->handleRouteChangeReason (platform::routeChangeCategoryChange);
    EXPECT_EQ (listener.extRouteChanges, 1);
}
