// The route model of the multi-route device: ports, channel records, the
// engine channel count and the channel map for the routes a user meets.

#include "DeviceTestSupport.h"

using namespace devicetest;

namespace
{
// One row of the table: outputs is the route to script, the other fields are what the device must
// report for it. The map has one entry per output channel of the route, counted across the ports
// in order, holding the engine channel or -1 for none.
struct RouteCase
{
    // Becomes the suffix of the generated test's name, so it must be unique and use only letters,
    // digits and underscores.
    const char* name;
    std::vector<Port> outputs;
    bool multiRoute;
    int maxOutputChannels;
    // Empty when the route is not multi-route. With two external ports the later one is expected:
    // USB then HDMI gives "HDMI".
    juce::String multiRoutePortName;
    std::vector<int> map; // expected map over the route's channels (then -1 to 32)
};

class AudioRouteTable : public ScriptedPlatformTest, public ::testing::WithParamInterface<RouteCase>
{
};

// Starts with n entries of -1, then writes the pairs of route channel and engine channel. For
// example 6 with { 2, 0 }, { 3, 1 }, { 4, 2 }, { 5, 3 } gives -1, -1, 0, 1, 2, 3. An index must be
// below n, as the write is unchecked.
std::vector<int> mapOf (int n, std::initializer_list<std::pair<int, int>> entries)
{
    std::vector<int> map ((size_t) n, -1);
    for (auto [index, engineChannel] : entries)
        map[(size_t) index] = engineChannel;
    return map;
}
} // namespace

TEST_P (AudioRouteTable, ScanGivesPortsChannelCountAndMap)
{
    const auto& c = GetParam();
    // The route has to be set before the device is made, because the expectations below are
    // checked without any further scan.
    session->setRoute (routeOf (c.outputs));
    auto device = makeDevice();
    ASSERT_NE (device, nullptr);

    EXPECT_EQ (device->isMultiRoute, c.multiRoute);
    EXPECT_EQ (device->maxOutputChannels, c.maxOutputChannels);
    EXPECT_EQ (device->multiRouteOutputPortName, c.multiRoutePortName);
    // The same through the face the output layout reads.
    const vqxfrm::MultiRouteAudioIODeviceExtension& face = *device;
    EXPECT_EQ (face.hasExternalOutput(), c.multiRoute);
    EXPECT_EQ (face.getUsableOutputChannelCount(), c.maxOutputChannels);
    EXPECT_EQ (face.getExternalOutputPortName(), c.multiRoutePortName);

    // Must stop the test on a mismatch, since the record loop below indexes outputChannelInfos by
    // the size of the expected map.
    ASSERT_EQ (device->outputChannelInfos.size(), c.map.size());
    // Entries beyond the route's channels must read -1. A route of 35 channels is compared here
    // only up to entry 31; the record loop covers the other three.
    for (size_t j = 0; j < 32; ++j)
        EXPECT_EQ (device->outputChannelMap[j], j < c.map.size() ? c.map[j] : -1) << "map entry " << j;
    for (size_t j = 0; j < c.map.size(); ++j)
        EXPECT_EQ (device->outputChannelInfos[j].mapIndex, c.map[j]) << "record " << j;

    // Ports and channels are counted separately: USB with 2 channels plus HDMI with 6 gives 2 port
    // names but 8 channel names.
    EXPECT_EQ (device->outputPortNames.size(), (int) c.outputs.size());
    EXPECT_EQ (device->getOutputChannelNames().size(), (int) c.map.size());
}

// Engine channels run from 0 to 3, so an eight-channel USB port leaves its last four entries at
// -1. They are handed out across external ports in order: USB takes 0 and 1, HDMI then 2 and 3.
// Speaker and line channels get none but still use up indexes, so after a 31-channel line port
// only index 31 can be mapped.
INSTANTIATE_TEST_SUITE_P (
    Routes, AudioRouteTable,
    ::testing::Values (
        RouteCase { "Speaker", { port ("Speaker", PortType::builtInSpeaker, 2) }, false, 2, "", mapOf (2, {}) },
        RouteCase { "Headphones", { port ("Headphones", PortType::headphones, 2) }, false, 2, "", mapOf (2, {}) },
        RouteCase { "UsbTwoChannels", { port ("USB", PortType::usbAudio, 2) }, true, 2, "USB",
                    mapOf (2, { { 0, 0 }, { 1, 1 } }) },
        RouteCase { "UsbFourChannels", { port ("USB", PortType::usbAudio, 4) }, true, 4, "USB",
                    mapOf (4, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } }) },
        RouteCase { "UsbEightChannels", { port ("USB", PortType::usbAudio, 8) }, true, 4, "USB",
                    mapOf (8, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } }) },
        RouteCase { "UsbThenHdmi", { port ("USB", PortType::usbAudio, 2), port ("HDMI", PortType::hdmi, 6) }, true, 4,
                    "HDMI", mapOf (8, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } }) },
        RouteCase { "SixChannelOrdinaryPort", { port ("Line", PortType::lineOut, 6), port ("Speaker", PortType::builtInSpeaker, 2) },
                    false, 2, "", mapOf (8, {}) },
        RouteCase { "SpeakerThenUsb", { port ("Speaker", PortType::builtInSpeaker, 2), port ("USB", PortType::usbAudio, 4) },
                    true, 4, "USB", mapOf (6, { { 2, 0 }, { 3, 1 }, { 4, 2 }, { 5, 3 } }) },
        RouteCase { "MoreThanThirtyTwoChannels",
                    { port ("Line", PortType::lineOut, 31), port ("USB", PortType::usbAudio, 4) }, true, 4, "USB",
                    mapOf (35, { { 31, 0 } }) }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ScriptedPlatformTest, UnchangedRouteKeepsTheMapTheSettingsWrote)
{
    session->setRoute (routeOf ({ port ("USB", PortType::usbAudio, 4) }));
    auto device = makeDevice();

    // The scan gave 0, 1, 2, 3; these two writes swap the first and third, making 2, 1, 0, 3.
    device->outputChannelMap[0] = 2;
    device->outputChannelMap[2] = 0;
    EXPECT_TRUE (device->rebuildRoutePortLists (false));

    EXPECT_EQ (device->outputChannelMap[0], 2);
    EXPECT_EQ (device->outputChannelMap[2], 0);
    // The records held 0 to 3 after the first scan. An unforced call leaves them at -1, so
    // afterwards only outputChannelMap tells the routing.
    for (const auto& record : device->outputChannelInfos)
        EXPECT_EQ (record.mapIndex, -1);

    // A forced scan rebuilds the map from the route.
    device->rebuildRoutePortLists (true);
    EXPECT_EQ (device->outputChannelMap[0], 0);
    EXPECT_EQ (device->outputChannelMap[2], 2);
}

TEST_F (ScriptedPlatformTest, InputPortsAreListedButNeverOpened)
{
    auto route = routeOf ({ port ("Speaker", PortType::builtInSpeaker, 2) });
    route.inputs.push_back (port ("Microphone", PortType::builtInMicrophone, 1));
    session->setRoute (route);
    auto device = makeDevice();

    EXPECT_EQ (device->inputPortNames, juce::StringArray ({ "Microphone" }));
    EXPECT_EQ (device->getInputChannelNames(), juce::StringArray ({ "Microphone 1" }));

    // Two input channels are asked for on purpose: the request must be dropped although the route
    // has a microphone.
    device->open (channels (2), channels (2), 44100.0, 256);
    EXPECT_TRUE (device->getActiveInputChannels().isZero());
}

TEST_F (ScriptedPlatformTest, SessionAnsweringOneRateGivesOneAvailableRate)
{
    session->setHardwareSampleRates ({ 48000.0 });
    auto device = makeDevice();
    EXPECT_EQ (device->getAvailableSampleRates(), juce::Array<double> ({ 48000.0 }));
}

TEST_F (ScriptedPlatformTest, ProbeFindsEachHardwareRateOnceInOrder)
{
    session->setHardwareSampleRates ({ 22050.0, 44100.0, 48000.0, 96000.0 });
    auto device = makeDevice();
    // Whole arrays are compared, so a repeated, missing or misplaced rate fails.
    EXPECT_EQ (device->getAvailableSampleRates(), juce::Array<double> ({ 22050.0, 44100.0, 48000.0, 96000.0 }));
}

TEST_F (ScriptedPlatformTest, EarpieceRouteMovesToTheSpeaker)
{
    session->setRoute (routeOf ({ port ("Receiver", PortType::builtInReceiver, 1) }));
    auto device = makeDevice();
    device->open (channels (2), channels (2), 44100.0, 256);

    // Checked after both creation and opening, so the test does not fix which of them asks for the
    // speaker, nor how often.
    EXPECT_GE (session->getSpeakerOverrideCount(), 1);
    EXPECT_EQ (session->getCurrentRoute().outputs.front().portType, juce::String (PortType::builtInSpeaker));
}
