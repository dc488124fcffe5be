#include "BridgeTestRig.h"

#include "Source/Audio/AudioDevice/MultiRouteAudioIODevice.h"
#include "Source/DJSystemFunction/UI/djplay_HeadPhoneControlComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiMixer.h"
#include "Source/Platform/AudioSession/ScriptedAudioSession.h"
#include "Source/mixer/DjMixerUnit.h"

#include <tuple>

using djplay::UiManager;

// Names of one model in their spellings compare equal; a longer model's
// name never contains a shorter one's after normalisation.
TEST (OutputLayout, DeviceNamesCompareByModel)
{
    struct Case
    {
        const char *a, *b;
        bool same;
    };
    const Case cases[] = {
        { "Brenmar KZT ASIO", "Brenmar KZT", true },
        { "Brenmar KZT ASIO", "BRENMAR KZT-ORVA", true },
        { "Brenmar KZT", "KZT", false },          // both normalise to nothing
        { "BRENMAR KZT-LM2", "BRENMAR KZT-LM", false }, // second generation against the first
        { "BRENMAR_KZT-GH", "KZT-GH", true },     // the brand joined by an underscore
        { "Brenmar DJ KZT-410 HID", "KZT-410", true },
        { "HPNVWQ-1", "BRENMAR HPN-3100", false }, // the family guard
        { "BRENMAR HPN-730quorb", "BRENMAR HPN-730", false },
    };
    for (const auto& k : cases)
        EXPECT_EQ (UiManager::isSameDeviceName (k.a, k.b), k.same) << k.a << " / " << k.b;
    EXPECT_EQ (UiManager::normaliseDeviceName ("Brenmar KZT"), "");
    EXPECT_EQ (UiManager::normaliseDeviceName ("BRENMAR_KZT-GH"), "KZT-GH");
    EXPECT_EQ (UiManager::normaliseDeviceName ("Brenmar KZT-LM2 2IN2OUT"), "KZT-2IN2OUTF2Y");

    const auto rowOf = [] (const char* port) {
        const auto* row = UiManager::findOutputDeviceRow (port);
        return row != nullptr ? (int) (row - djplay::deviceDefinitions) + 1 : 0;
    };
    EXPECT_EQ (rowOf ("Brenmar KZT-LM2 2IN2OUT"), 7);
    EXPECT_EQ (rowOf ("KZT-410"), 9);
    // As the table stands, the QRB2 finds the plain 3100's row first (the
    // same flags).
    EXPECT_EQ (rowOf ("HPN-3100QRB2"), 32);
    EXPECT_EQ (rowOf ("Acme Box"), 0);
    // As the table stands, the first-generation Tiko finds the four-deck row
    // first (the same flags).
    EXPECT_EQ (rowOf ("BRENMAR KZT-Tiko"), 10);
}

namespace
{
platform::AudioSessionRouteDescription routeOf (const juce::String& port, const char* type, int channels)
{
    platform::AudioSessionRouteDescription route;
    route.outputs.push_back (platform::ScriptedAudioSession::outputPort (port, type, channels));
    return route;
}
} // namespace

// The output layout follows the sound card: a controller's card at 48 kHz
// with its row's mixer settings, the built-in output at 44.1 kHz with the
// headphones on 2/3 only with "Audio Split"; an unchanged route changes
// nothing.
TEST (OutputLayout, TheLayoutFollowsTheSoundCard)
{
    bridgetest::BridgeRig bridge;
    auto& manager = *bridge.manager;
    auto* system = bridge.engine.getSystem();
    auto* deviceManager = system->getDeviceManager();
    auto* device = dynamic_cast<vqxfrm::MultiRouteAudioIODevice*> (deviceManager->getCurrentAudioDevice());
    ASSERT_NE (device, nullptr);
    auto& mixer = *system->getMixer();
    auto& headphone = *manager.getMixer()->getHeadphone();
    bridge.rig.audioSession().setHardwareSampleRates ({ 44100.0, 48000.0 });

    struct Case
    {
        const char* port;
        const char* type;
        int channels;
        bool split;
        double rate;
        int outputs, headphoneLeft;
        float cueLevel;
        bool masterVolume, masterOnHeadphones, mixKept;
    };
    const Case cases[] = {
        { "KZT-410", platform::AudioSessionPortType::usbAudio, 4, false, 48000.0, 4, 2, 1.0f, false, true, true },
        { "Brenmar KZT-LM2 2IN2OUT", platform::AudioSessionPortType::usbAudio, 4, false, 48000.0, 4, 2, 1.0f, false, false, false },
        { "HPN-3100QRB2", platform::AudioSessionPortType::usbAudio, 4, false, 48000.0, 4, 2, 0.5f, true, true, false },
        { "Acme Box", platform::AudioSessionPortType::usbAudio, 2, false, 48000.0, 2, 2, 0.5f, true, true, true },
        { "Speaker", platform::AudioSessionPortType::builtInSpeaker, 2, true, 44100.0, 4, 2, 0.5f, false, true, false },
        { "Speaker", platform::AudioSessionPortType::builtInSpeaker, 2, false, 44100.0, 2, -1, 0.5f, false, true, false },
    };
    for (const auto& k : cases)
    {
        const std::string name = std::string (k.port) + (k.split ? " split" : "");
        headphone.setHeadphoneMix (0.25);
        bridge.delegate.take();
        // The setting's change selects at once (on the route as it is).
        if (PreferenceManager::sharedManager().isOnAudioSplit() != k.split)
            PreferenceManager::sharedManager().setValue ("Audio Split", k.split ? 1 : 0);
        bridge.rig.audioSession().setRoute (routeOf (k.port, k.type, k.channels));
        // The route change reaches the manager through the device (the last
        // case's route is the one before: nothing more happens).
        device->handleRouteChangeReason (platform::routeChangeNewDeviceAvailable);
        EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return bridge.delegate.has ("routing"); })) << name;
        device = dynamic_cast<vqxfrm::MultiRouteAudioIODevice*> (deviceManager->getCurrentAudioDevice());
        ASSERT_NE (device, nullptr) << name;
        EXPECT_EQ (device->getCurrentSampleRate(), k.rate) << name;
        EXPECT_EQ (device->getCurrentBufferSizeSamples(), 256) << name;
        EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), k.outputs) << name;
        EXPECT_EQ (device->getActiveOutputChannels().getHighestBit(), k.outputs - 1) << name;
        const auto& routing = system->getRouting();
        EXPECT_EQ (routing.masterLeft[0], 0) << name;
        EXPECT_EQ (routing.masterRight[0], 1) << name;
        EXPECT_EQ (routing.headphoneLeft, k.headphoneLeft) << name;
        EXPECT_EQ (routing.headphoneRight, k.headphoneLeft < 0 ? -1 : 3) << name;
        if (std::string (k.type) != platform::AudioSessionPortType::builtInSpeaker)
        {
            EXPECT_NEAR (mixer.getHeadphoneCueLevel(), k.cueLevel, 0.002) << name; // the mixer keeps 8 bits
            EXPECT_EQ (manager.getExternalPortName(), juce::String (k.port)) << name;
            EXPECT_EQ ((int) manager.getOutputRouting().size(), k.channels) << name;
            // The screens' records follow the ports, after what the array held.
            std::vector<djplay::UiManager::AudioRoutingInfo> records { { "held", 9, 9, 9 } };
            manager.getAudioRoutingInfo (records);
            ASSERT_EQ ((int) records.size(), k.channels + 1) << name;
            EXPECT_EQ (records[0].name, "held") << name;
            for (int i = 0; i < k.channels; ++i)
            {
                const auto& port = manager.getOutputRouting()[(size_t) i];
                const auto& record = records[(size_t) i + 1];
                EXPECT_EQ (record.name, juce::String (k.port)) << name << " " << i;
                EXPECT_EQ (record.name, port.portName) << name << " " << i;
                EXPECT_EQ (std::make_tuple (record.channelNumber, record.portKind, record.mapIndex),
                           std::make_tuple (port.channelNumber, port.portKind, port.mapIndex)) << name << " " << i;
            }
        }
        else
        {
            EXPECT_TRUE (manager.getOutputRouting().empty()) << name;
            std::vector<djplay::UiManager::AudioRoutingInfo> records;
            manager.getAudioRoutingInfo (records);
            EXPECT_TRUE (records.empty()) << name;
        }
        EXPECT_EQ (mixer.isMasterVolumeEnabled(), k.masterVolume) << name;
        EXPECT_EQ (mixer.isHeadphoneMasterCue(), k.masterOnHeadphones) << name;
        EXPECT_EQ (headphone.getSlider().getValue(), k.mixKept ? 0.25 : -1.0) << name;
    }

    // The same route again: nothing is reconfigured or reported.
    bridge.delegate.take();
    device->handleRouteChangeReason (platform::routeChangeNewDeviceAvailable);
    testkit::pumpMessages (100);
    EXPECT_FALSE (bridge.delegate.has ("routing"));
    // A forced selection reports again.
    manager.selectAudioDevice (true);
    EXPECT_TRUE (bridge.delegate.has ("routing"));
}
