/*
 * Runs the firmware command inside the test process and judges it by its exit code and the
 * localized messages it prints. The fixture owns the TLS loopback server; each run() builds a
 * fresh controller with the wanted version, points the command at it and at the server, and
 * captures the output. The update list has to be served before a check that should find it.
 */
#include "controller/FirmwareTestSupport.h"
#include "controller/LoopbackControllerFixture.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Url/UrlSession.h"
#include "Source/controller/FirmwareUpdateClient.h"
#include "support/LoopbackServer.h"
#include "tools/djmidi/FirmwareCommand.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// djmidi's firmware command in this process, on the loopback MIDI back-end
// with a test controller at "KZT-410" and the loopback firmware server.
class DjMidiFirmware : public controllertest::DeviceMidiTest
{
protected:
    DjMidiFirmware() { midi->addDevice ("KZT-410"); }

    // Takes the command by value, so a test can pass one object several times and the endpoint, CA
    // file and server filled in here do not stick to it. The server is filled in only when empty,
    // which lets a test name its own address.
    int run (djmidi::FirmwareCommand command, const char* controllerVersion, std::string& output)
    {
        firmwaretest::LoopbackFirmwareController controller (*midi, "KZT-410", djplay::FWModel::kzt410(),
                                                             controllerVersion, 0x20261216);
        command.endpoint = "KZT-410";
        command.caFile = server.caFile();
        command.errorDelayMs = 0;
        if (command.server.isEmpty())
            command.server = server.baseUrl();
        std::ostringstream out;
        const int code = command.run (out);
        output = out.str();
        return code;
    }

    // The version is written without its dot: 124 is an update for a controller at "1.23" and up
    // to date for one at "1.24".
    void serveList (int version)
    {
        const auto list = "x:y\nx TX481," + std::to_string (version) + "," + server.baseUrl() + "/f.zip\n";
        server.reply (djplay::FirmwareUpdateClient::kListPath, { 200, list, "text/plain", {} });
    }

    // Taken before any command runs and put back by the destructor, because the settings are
    // static and would carry over into later tests.
    platform::UrlSettings saved = platform::UrlSession::getSettings();
    testkit::LoopbackServer server { testkit::LoopbackServer::Tls::matchingHost };

    ~DjMidiFirmware() override { platform::UrlSession::setSettings (saved); }
};

bool holds (const std::string& output, const char* key)
{
    return output.find (platform::LocalizedString::get (key).toStdString()) != std::string::npos;
}

TEST_F (DjMidiFirmware, CheckReportsAnUpdateOrUpToDateAndDeclines)
{
    std::string output;
    serveList (124);
    djmidi::FirmwareCommand check;
    EXPECT_EQ (run (check, "1.23", output), 0) << output;
    EXPECT_TRUE (holds (output, "Caution_UpdateKZT410Available")) << output;
    EXPECT_TRUE (holds (output, "VersionupTiko4Later")) << output;
    EXPECT_TRUE (holds (output, "CautionUpdateLater")) << output;

    EXPECT_EQ (run (check, "1.24", output), 0) << output;
    EXPECT_TRUE (holds (output, "Caution_KZT410IsUpToDate")) << output;

    check.server = juce::String (server.baseUrl()).replace ("https://", "http://");
    // Drops what the first two checks left behind, so the empty list below speaks for the plain
    // http run alone.
    server.clearRequests();
    EXPECT_EQ (run (check, "1.23", output), 1) << output;
    EXPECT_TRUE (holds (output, "CautionCheckSettingNetwork")) << output;
    EXPECT_TRUE (server.requests().empty());
}

TEST_F (DjMidiFirmware, UpdateOfAnImageTheControllerHoldsEndsWithItsCode)
{
    // Same version and number as the controller that run() builds, hence the -14.
    const auto image = firmwaretest::makeImage ("1.23", 0x20261216);
    const auto file = folder.file ("kzt410__v123.bin");
    ASSERT_TRUE (file.replaceWithData (image.getData(), image.getSize()));
    djmidi::FirmwareCommand update;
    update.update = true;
    update.consent = true;
    update.image = file;
    std::string output;
    EXPECT_EQ (run (update, "1.23", output), -14) << output;
    EXPECT_NE (output.find ("(-14)"), std::string::npos) << output;
}
} // namespace
