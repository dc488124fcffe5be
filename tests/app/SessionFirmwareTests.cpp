// `firmware check|update` in the command session: the controller firmware
// update flow on the loopback MIDI back-end, with the session's virtual
// controller (`vctl`) answering as a KZT-410 does and the update list and
// archive on a TLS server on 127.0.0.1. The session runs on the engine
// facade at the null output; the case runs in a process of its own.

#include "controller/FirmwareTestSupport.h"

#include "Source/DJSystemFunction/Script/EngineSession.h"
#include "Source/Platform/AudioUnit/AudioPlatform.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/Midi/LoopbackMidi.h"
#include "Source/Platform/Url/UrlSession.h"
#include "Source/controller/DeviceManager.h"
#include "Source/controller/DeviceMidi.h"
#include "Source/controller/DeviceServer.h"
#include "Source/controller/FirmwareUpdateClient.h"
#include "Source/controller/UpdateNavigator.h"
#include "Source/engine/DjEngineIF.h"
#include "Source/engine/TessaloomDjMobileSystem.h"
#include "support/LoopbackServer.h"
#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

bool holds (const std::string& reply, const char* key)
{
    return reply.find (platform::LocalizedString::get (key).toStdString()) != std::string::npos;
}

// The last line of a reply.
std::string lastLine (const std::string& reply)
{
    const auto lines = juce::StringArray::fromLines (juce::String (reply).trimEnd());
    return lines[lines.size() - 1].toStdString();
}

TEST (SessionFirmware, TheFlowChecksAndUpdatesTheVirtualControllerOverTheLoopback)
{
    testkit::TemporaryFolder folder;
    platform::DocumentsFolder::set (folder.file ("Documents").getFullPathName());
    platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
    testkit::LoopbackServer server { testkit::LoopbackServer::Tls::matchingHost };
    const auto savedUrlSettings = platform::UrlSession::getSettings();
    auto urlSettings = savedUrlSettings;
    urlSettings.caFile = server.caFile();
    platform::UrlSession::setSettings (urlSettings);
    const auto image = firmwaretest::makeImage ("1.24", 0x20261216);
    {
        juce::ZipFile::Builder builder;
        builder.addEntry (new juce::MemoryInputStream (image, true), 0, "kzt410__v124.bin", juce::Time());
        juce::MemoryOutputStream archive;
        ASSERT_TRUE (builder.writeToStream (archive, nullptr));
        server.serveBytes ("/f.zip", { std::string (static_cast<const char*> (archive.getData()), archive.getDataSize()) });
    }
    server.reply (djplay::FirmwareUpdateClient::kListPath,
                  { 200, "x:y\nx TX481,124," + server.baseUrl() + "/f.zip\n", "text/plain", {} });

    auto backend = std::make_unique<platform::LoopbackMidi>();
    auto* midi = backend.get();
    platform::MidiBackend::set (std::move (backend));
    auto& registry = djplay::DeviceManager::getInstance();
    registry.initialize();
    platform::AudioPlatform::useNullOutput();
    auto* engine = djengine::DjEngineIF::getInstance();
    ASSERT_NE (engine, nullptr);
    {
        vqxfrm::EngineSession session (*engine);
        const auto run = [&] (const std::string& line) {
            auto reply = session.execute (line);
            // The transfer paces its 8,256 data messages 1 ms apart.
            testkit::pumpMessagesUntil ([&] { return session.settle (reply); }, 300000);
            return reply;
        };

        EXPECT_EQ (run ("firmware check"), "error: no controller connected");
        EXPECT_EQ (run ("firmware now"), "error: usage: firmware check|update [https://HOST[:PORT]]");

        // The virtual controller answers the firmware messages sent to it.
        // Each block is verified at once: the updater's polls are timed on
        // the wall clock (an answer later than 100 ms fails the transfer,
        // as the model wants), which a loaded machine cannot promise.
        firmwaretest::LoopbackFirmwareController controller (*midi, "KZT-410", djplay::FWModel::kzt410(), "1.23",
                                                             0x20261216);
        controller.locked ([] (firmwaretest::TestController& far, auto&) {
            far.verifiedAtChecksum = true;
            return 0;
        });
        EXPECT_EQ (lastLine (run ("vctl KZT-410")), "ok plugged KZT-410 (loopback)");
        djplay::DeviceServer::getInstance().pollNow();
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
            auto* connection = registry.getDeviceMidi ("KZT-410");
            return connection != nullptr && connection->isAnnounced();
        }, 10000));

        // A check on the server given finds 1.24 for the controller's 1.23
        // and declines it.
        const auto check = run ("firmware check " + server.baseUrl());
        EXPECT_EQ (lastLine (check), "ok firmware KZT-410") << check;
        EXPECT_TRUE (holds (check, "Caution_UpdateKZT410Available")) << check;
        EXPECT_TRUE (holds (check, "CautionUpdateLater")) << check;
        EXPECT_TRUE (server.requestsTo ("/f.zip").empty());

        // An update on the stored server downloads the archive and sends its
        // image: the controller now holds both of the model's regions byte
        // for byte.
        platform::UserDefaults::standard().setObject (juce::String (server.baseUrl()), djplay::UpdateNavigator::kServerSetting);
        const auto update = run ("firmware update");
        EXPECT_EQ (lastLine (update), "ok firmware KZT-410") << update;
        EXPECT_TRUE (holds (update, "Caution_UpdateKZT410Completed")) << update;
        EXPECT_EQ (server.requestsTo ("/f.zip").size(), 1u);
        controller.locked ([&] (firmwaretest::TestController& far, auto&) {
            EXPECT_EQ (far.checksumsMatched, 5);
            for (auto [from, to] : { std::pair<std::size_t, std::size_t> { 0x90000, 0x110000 }, { 0x1D0000, 0x1D1000 } })
                EXPECT_EQ (std::memcmp (far.memory.begin() + from, image.begin() + from, to - from), 0) << from;
            return 0;
        });
        EXPECT_EQ (folder.file ("Documents").getChildFile (".DL").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

        run ("vctl unplug");
        djplay::DeviceServer::getInstance().pollNow();
        testkit::pumpMessagesUntil ([&] { return registry.getConnectedDeviceName().isEmpty(); }, 10000);
        EXPECT_EQ (run ("firmware update"), "error: no controller connected");

        engine->getSystem()->stopDevice();
        session.releaseBridge();
        engine->getSystem()->releaseNodes();
    }
    registry.shutDownDevices();
    testkit::pumpMessages (10);
    djplay::DeviceServer::deleteInstance();
    djengine::DjEngineIF::deleteInstance();
    platform::AudioPlatform::useOffline (nullptr, nullptr);
    platform::UrlSession::setSettings (savedUrlSettings);
    platform::UserDefaults::setStandardFile ({});
    platform::DocumentsFolder::set ({});
}

} // namespace
