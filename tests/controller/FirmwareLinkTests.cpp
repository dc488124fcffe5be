#include "FirmwareTestSupport.h"
#include "LoopbackControllerFixture.h"

#include "Source/controller/DeviceMidi.h"

#include <gtest/gtest.h>

using djplay::FWModel;
using djplay::ModelFWUpdater;

namespace
{
class FirmwareOverMidi : public controllertest::DeviceMidiTest
{
protected:
    // A KZT-410 on the loopback answering as the test controller, and its
    // updater's transfer of an image with that version and date stamp begun.
    std::unique_ptr<ModelFWUpdater> startTransfer (const char* controllerVersion, const char* imageVersion,
                                                   std::uint32_t dateStamp)
    {
        plug ("KZT-410");
        EXPECT_TRUE (waitFor ("connected KZT-410"));
        controller = std::make_unique<firmwaretest::LoopbackFirmwareController> (*midi, "KZT-410", FWModel::kzt410(),
                                                                                 controllerVersion, dateStamp);
        image = firmwaretest::makeImage (imageVersion, dateStamp);
        const auto file = folder.file ("kzt410__v123.bin");
        EXPECT_TRUE (file.replaceWithData (image.getData(), image.getSize()));
        auto updater = ModelFWUpdater::forConnectedController ("KZT-410");
        updater->addListener (&record);
        EXPECT_TRUE (updater->startUpdate (file.getFullPathName()));
        return updater;
    }

    std::unique_ptr<firmwaretest::LoopbackFirmwareController> controller;
    juce::MemoryBlock image;
    firmwaretest::ListenerRecord record;
};
} // namespace

// A firmware transfer over the real connection: the updater's messages leave
// through the paced sender in the model's packets and the controller's
// answers come back through the input thread and the message thread; once
// done, the registry brings the controller back with its map and keep-alive.
TEST_F (FirmwareOverMidi, AKzt410TakesItsFirmwareInPacketsOf48And44AndWorksAgain)
{
    const auto updater = startTransfer ("1.22", "1.23", 0x20261216);
    auto* connection = registry.getDeviceMidi ("KZT-410");
    EXPECT_FALSE (connection->getSender()->isKeepAliveEnabled());
    EXPECT_TRUE (connection->getController().getModelMap().isInFirmwareUpdateMode());
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return ! record.statuses.empty(); }, 120000));

    EXPECT_EQ (record.statuses, std::vector<int> { 1 });
    ASSERT_EQ (record.progress.size(), 8256u);
    EXPECT_EQ (record.progress.back(), 1.0f);
    controller->locked ([&] (firmwaretest::TestController& c, const std::vector<std::vector<int>>& units) {
        EXPECT_EQ (units.size(), 8256u);
        EXPECT_EQ (std::count (units.begin(), units.end(), std::vector<int> { 48, 44 }), 8256);
        EXPECT_EQ (c.checksumsMatched, 5);
        for (auto [from, to] : { std::pair<std::size_t, std::size_t> { 0x90000, 0x110000 }, { 0x1D0000, 0x1D1000 } })
            EXPECT_EQ (std::memcmp (c.memory.begin() + from, image.begin() + from, to - from), 0);
        return 0;
    });

    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return listener.list().size() == 3; }));
    EXPECT_EQ (listener.list(), juce::StringArray ({ "connected KZT-410", "disconnected KZT-410", "connected KZT-410" }));
    connection = registry.getDeviceMidi ("KZT-410");
    ASSERT_NE (connection, nullptr);
    EXPECT_TRUE (connection->getSender()->isKeepAliveEnabled());
    EXPECT_FALSE (connection->getController().getModelMap().isInFirmwareUpdateMode());
    EXPECT_FALSE (connection->getMap().listInputRows().empty());
    // The updater lost its link with the old connection: it refuses now.
    EXPECT_FALSE (updater->requestVersion());
}

TEST_F (FirmwareOverMidi, OnlyAConnectionWithTheModelsMapLinksAnUpdater)
{
    // A name holding the model's, with a mapping file of its own: a plain map.
    const auto mapping = djplay::MidiMap::getUserMappingFile ("BRENMAR KZT-410");
    ASSERT_TRUE (mapping.getParentDirectory().createDirectory());
    ASSERT_TRUE (djplay::MidiMap::getMappingFile ("KZT-410").copyFileTo (mapping));
    plug ("BRENMAR KZT-410");
    testkit::pumpMessages (150);
    ASSERT_NE (registry.getDeviceMidi ("KZT-410"), nullptr);
    EXPECT_FALSE (ModelFWUpdater::forConnectedController ("KZT-410")->requestVersion());
    EXPECT_EQ (ModelFWUpdater::forConnectedController ("KZT-4100"), nullptr);
}

// A controller that already holds the image: nothing is written, and it
// comes back working (its buttons reach the components again).
TEST_F (FirmwareOverMidi, AnUpToDateControllerIsLeftAloneAndWorksAgain)
{
    const auto updater = startTransfer ("1.23", "1.23", 0x20261216);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return ! record.statuses.empty(); }));
    EXPECT_EQ (record.statuses, std::vector<int> { -14 });
    controller->locked ([] (firmwaretest::TestController& c, const std::vector<std::vector<int>>&) {
        EXPECT_EQ (c.countSent (0x02) + c.countSent (0x03), 0);
        EXPECT_EQ (c.countSent (0x01), 1);
        return 0;
    });

    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return listener.list().size() == 3; }));
    struct Press : djplay::DeviceComponent
    {
        Press() : DeviceComponent (1, "PlayPause", true) {}
        int presses = 0;
        void eventBool (DeviceObject&, bool) override { ++presses; }
    } play;
    midi->play ("KZT-410", controllertest::Bytes { 0x90, 0x0B, 0x7F });
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return play.presses == 1; }));
}
