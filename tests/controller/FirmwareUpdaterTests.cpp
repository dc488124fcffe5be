#include "FirmwareTestSupport.h"

#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/controller/DeviceManager.h"
#include "Source/controller/FWUpdaterSlot.h"
#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

using djplay::FirmwareImage;
using djplay::FWModel;
using djplay::ModelFWUpdater;
using firmwaretest::ListenerRecord;
using firmwaretest::makeImage;
using firmwaretest::TestController;

namespace
{

TEST (FirmwareImage, Crc16XmodemOfTheCheckText)
{
    EXPECT_EQ (FirmwareImage::crc16Xmodem ("123456789", 9), 0x31C3);
    EXPECT_EQ (FirmwareImage::crc16Xmodem ("", 0), 0);
    // In pieces, the same as in one.
    EXPECT_EQ (FirmwareImage::crc16Xmodem ("6789", 4, FirmwareImage::crc16Xmodem ("12345", 5)), 0x31C3);
}

TEST (FirmwareImage, AcceptsOnlyWellFormedImages)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::MemoryBlock&)> spoil;
        bool accepted;
    };
    const auto byteAt = [] (juce::MemoryBlock& b, std::size_t at) -> std::uint8_t& {
        return static_cast<std::uint8_t*> (b.getData())[at];
    };
    const std::vector<Case> cases {
        { "intact", [] (juce::MemoryBlock&) {}, true },
        { "one byte short", [] (juce::MemoryBlock& b) { b.setSize (FirmwareImage::kSize - 1); }, false },
        { "one byte long", [] (juce::MemoryBlock& b) { b.setSize (FirmwareImage::kSize + 1, true); }, false },
        { "CRC bytes swapped",
          [&] (juce::MemoryBlock& b) {
              std::swap (byteAt (b, FirmwareImage::kCrcOffset), byteAt (b, FirmwareImage::kCrcOffset + 1));
          },
          false },
        { "one image byte changed", [&] (juce::MemoryBlock& b) { byteAt (b, 12345) ^= 0x10; }, false },
        { "month 0x13", [&] (juce::MemoryBlock& b) { byteAt (b, FirmwareImage::kDateStampOffset + 2) = 0x13; }, false },
    };
    for (const auto& c : cases)
    {
        auto image = makeImage();
        ASSERT_NE (byteAt (image, FirmwareImage::kCrcOffset), byteAt (image, FirmwareImage::kCrcOffset + 1));
        c.spoil (image);
        const auto checked = FirmwareImage::check (image);
        EXPECT_EQ (checked.accepted, c.accepted) << c.what;
        if (c.accepted)
        {
            EXPECT_EQ (checked.version, 123) << c.what;
            EXPECT_EQ (checked.dateStamp, 0x20261216u) << c.what;
        }
    }
    EXPECT_FALSE (FirmwareImage::check (makeImage ("1,23")).accepted);
    EXPECT_EQ (FirmwareImage::check (makeImage ("0.07")).version, 7);
}

// A firmware link whose far side is the test controller, with the map's
// registry name connected for the length of a test.
class FirmwareTransfer : public ::testing::Test
{
protected:
    void TearDown() override { djplay::DeviceManager::getInstance().disconnect ("KZT-410"); }

    juce::String writeImage (const juce::MemoryBlock& image)
    {
        auto file = folder.file ("kzt410__v123.bin");
        EXPECT_TRUE (file.replaceWithData (image.getData(), image.getSize()));
        return file.getFullPathName();
    }

    testkit::TemporaryFolder folder;
};

TEST_F (FirmwareTransfer, Kzt410SendsBothRegionsBlockByBlock)
{
    djplay::DeviceManager::getInstance().connect ("KZT-410", nullptr);
    const auto image = makeImage();
    TestController controller (FWModel::kzt410());
    ModelFWUpdater updater (FWModel::kzt410(), &controller);
    ListenerRecord record;
    updater.addListener (&record);

    ASSERT_TRUE (updater.startUpdate (writeImage (image)));
    EXPECT_FALSE (updater.requestVersion()); // busy
    controller.run (updater);

    EXPECT_EQ (record.statuses, std::vector<int> { 1 });
    EXPECT_EQ (controller.countSent (0x03), 8256); // 4 x 2,048 + 64
    std::vector<std::pair<std::uint32_t, std::uint32_t>> headers;
    for (const auto& m : controller.sent)
    {
        const auto* p = static_cast<const std::uint8_t*> (m.payload.getData());
        for (std::size_t i = 0; i < m.payload.getSize(); ++i)
            ASSERT_LT (p[i], 0x80);
        if (p[0] == 0x03)
        {
            ASSERT_EQ (m.payload.getSize(), 81u); // 92 bytes framed
        }
        else if (p[0] == 0x02)
        {
            headers.emplace_back (TestController::nibbles (p + 1, 8), TestController::nibbles (p + 10, 5));
        }
        else if (p[0] == 0x07)
        {
            EXPECT_EQ (m.payload.getSize() == 2 ? p[1] : 0, 80);
        }
    }
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected {
        { 0x90000, 0x20000 }, { 0xB0000, 0x20000 }, { 0xD0000, 0x20000 }, { 0xF0000, 0x20000 }, { 0x1D0000, 0x1000 }
    };
    EXPECT_EQ (headers, expected);
    EXPECT_EQ (controller.countSent (0x07), 5);
    EXPECT_EQ (controller.checksums, 5);
    EXPECT_EQ (controller.checksumsMatched, 5);
    EXPECT_EQ (controller.countSent (0x05), 15); // "C" twice, then "E", per block
    for (auto [from, to] : { std::pair<std::size_t, std::size_t> { 0x90000, 0x110000 }, { 0x1D0000, 0x1D1000 } })
        EXPECT_EQ (std::memcmp (controller.memory.begin() + from, image.begin() + from, to - from), 0);

    ASSERT_EQ (record.progress.size(), 8256u);
    EXPECT_FLOAT_EQ (record.progress.front(), 64.0f / 528384.0f);
    EXPECT_EQ (record.progress.back(), 1.0f);
    EXPECT_EQ (controller.firmwareModeEntries, 1);
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return controller.reconnects == 1; }, 2000));
}

TEST_F (FirmwareTransfer, Tiko4SendsNibblePairs)
{
    const auto image = makeImage ("2.00");
    TestController controller (FWModel::tiko4());
    ModelFWUpdater updater (FWModel::tiko4(), &controller);
    ListenerRecord record;
    updater.addListener (&record);
    ASSERT_TRUE (updater.startUpdate (writeImage (image)));
    controller.run (updater);

    EXPECT_EQ (record.statuses, std::vector<int> { 1 });
    EXPECT_EQ (controller.countSent (0x03), 29356); // 4 x 7,282 + 228
    std::vector<int> announced;
    for (const auto& m : controller.sent)
        if (static_cast<const std::uint8_t*> (m.payload.getData())[0] == 0x07)
            announced.push_back (static_cast<const std::uint8_t*> (m.payload.getData())[1]);
    EXPECT_EQ (announced, (std::vector<int> { 28, 28, 28, 28, 20 }));
    for (auto [from, to] : { std::pair<std::size_t, std::size_t> { 0xA0000, 0x120000 }, { 0x1D0000, 0x1D1000 } })
        EXPECT_EQ (std::memcmp (controller.memory.begin() + from, image.begin() + from, to - from), 0);
    EXPECT_EQ (controller.checksumsMatched, 5);
}

TEST_F (FirmwareTransfer, VersionRequestReadsTheAnswer)
{
    struct Case
    {
        const char* text;
        int version;
    };
    for (auto c : { Case { "1.23", 123 }, Case { "\x7f\x7f\x7f\x7f", 0 }, Case { "1,23", -1 } })
    {
        TestController controller (FWModel::kzt410(), c.text, 0x20240301);
        ModelFWUpdater updater (FWModel::kzt410(), &controller);
        ListenerRecord record;
        updater.addListener (&record);
        ASSERT_TRUE (updater.requestVersion());
        controller.run (updater);
        const std::pair<int, int> expected { c.version, c.version < 0 ? 0 : 0x20240301 };
        const std::vector<std::pair<int, int>> expectedVersions { expected };
        EXPECT_EQ (record.versions, expectedVersions) << c.text;
        EXPECT_EQ (controller.firmwareModeEntries, 0);
    }
    ModelFWUpdater unlinked (FWModel::kzt410(), nullptr);
    EXPECT_FALSE (unlinked.requestVersion());
    EXPECT_EQ (FWModel::forControllerName ("My KZT-410 clone"), nullptr);
    EXPECT_EQ (FWModel::forControllerName ("KZT-410"), &FWModel::kzt410());
}

// The ways a transfer fails, each with its one final status.
TEST_F (FirmwareTransfer, FailuresEndWithOneStatus)
{
    using Answer = TestController::Answer;
    using Reply = std::optional<std::optional<Answer>>;
    const auto code = [] (const TestController::Message& m) { return static_cast<const std::uint8_t*> (m.payload.getData())[0]; };
    struct Case
    {
        const char* what;
        const char* controllerVersion;
        TestController::Script script;
        std::function<void (ModelFWUpdater&, TestController&)> act; // after the answers ran out
        int status;
        bool reconnected;
    };
    const std::vector<Case> cases {
        { "silence after 00", "1.22", [&] (const auto& m) { return code (m) == 0x00 ? Reply (std::in_place) : Reply(); },
          [] (ModelFWUpdater& u, TestController&) { u.timerCallback (ModelFWUpdater::kStepTimer); }, -22, true },
        { "cancel during verification", "1.22",
          [&] (const auto& m) { return code (m) == 0x05 ? Reply (Answer { m.command, { "C", 1 } }) : Reply(); },
          [] (ModelFWUpdater& u, TestController& c) {
              // Verification polls on while the controller answers "C".
              for (int i = 0; i < 5; ++i)
              {
                  u.timerCallback (ModelFWUpdater::kPollTimer);
                  c.deliverOne (u);
              }
              EXPECT_EQ (u.getState(), 10);
              u.cancel();
          },
          -110, true },
        { "equal version", "1.23", {}, {}, -14, true },
        { "\"A\" with code 0", "1.22",
          [&] (const auto& m) { return code (m) == 0x03 ? Reply (Answer { m.command, { "A\0", 2 } }) : Reply(); }, {},
          -128, true },
        { "\"A\" with code 5", "1.22",
          [&] (const auto& m) { return code (m) == 0x02 ? Reply (Answer { m.command, { "A\x05", 2 } }) : Reply(); }, {},
          -5, true },
        { "\"@\" on header 7 while header 2 is current", "1.22",
          [&] (const auto& m) { return code (m) == 0x02 ? Reply (Answer { 0x77, { "@", 1 } }) : Reply(); }, {}, -11,
          true },
        { "verification never ends", "1.22",
          [&] (const auto& m) { return code (m) == 0x05 ? Reply (Answer { m.command, { "D", 1 } }) : Reply(); },
          [] (ModelFWUpdater& u, TestController&) { u.timerCallback (ModelFWUpdater::kStepTimer); }, -30, true },
    };
    const auto path = writeImage (makeImage());
    for (const auto& c : cases)
    {
        djplay::DeviceManager::getInstance().connect ("KZT-410", nullptr);
        TestController controller (FWModel::kzt410(), c.controllerVersion, 0x20261216);
        controller.script = c.script;
        ModelFWUpdater updater (FWModel::kzt410(), &controller);
        ListenerRecord record;
        updater.addListener (&record);
        ASSERT_TRUE (updater.startUpdate (path)) << c.what;
        // Deliver answers without firing poll timers, so verification waits.
        while (controller.deliverOne (updater))
        {
        }
        if (c.act)
            c.act (updater, controller);
        EXPECT_EQ (record.statuses, std::vector<int> { c.status }) << c.what;
        EXPECT_EQ (updater.getState(), 0) << c.what;
        EXPECT_FALSE (updater.isTimerRunning (0) || updater.isTimerRunning (1)) << c.what;
        if (c.status == -14)
        {
            EXPECT_EQ (controller.countSent (0x02) + controller.countSent (0x03), 0);
        }
        EXPECT_EQ (testkit::pumpMessagesUntil ([&] { return controller.reconnects == 1; }, 1000), c.reconnected)
            << c.what;
    }
}

// A poll left unanswered after the last byte: the compact model gives up at
// once, the entry model waits for "E" until the verification time-out.
TEST_F (FirmwareTransfer, UnansweredPollByModel)
{
    using Reply = std::optional<std::optional<TestController::Answer>>;
    const auto path = writeImage (makeImage());
    for (const auto* model : { &FWModel::tiko4(), &FWModel::kzt410() })
    {
        TestController controller (*model);
        // Silent to the polls of the last block only.
        controller.script = [] (const TestController::Message& m) {
            const bool lastPoll = m.command == 0x77 && static_cast<const std::uint8_t*> (m.payload.getData())[0] == 0x05;
            return lastPoll ? Reply (std::in_place) : Reply();
        };
        ModelFWUpdater updater (*model, &controller);
        ListenerRecord record;
        updater.addListener (&record);
        ASSERT_TRUE (updater.startUpdate (path));
        controller.run (updater);
        if (model == &FWModel::kzt410())
        {
            EXPECT_EQ (updater.getState(), 10);
            EXPECT_TRUE (record.statuses.empty());
            updater.timerCallback (ModelFWUpdater::kStepTimer);
            EXPECT_EQ (record.statuses, std::vector<int> { -30 });
        }
        else
        {
            EXPECT_EQ (record.statuses, std::vector<int> { -50 });
        }
    }
}

// A manager that cancels its updater when any controller goes, registered
// with the registry before or after the updater.
struct CancellingManager : djplay::DeviceManager::Listener
{
    ModelFWUpdater* updater = nullptr;
    void deviceDisconnected (const juce::String&) override
    {
        if (updater != nullptr)
            updater->cancel();
    }
};

TEST_F (FirmwareTransfer, DisconnectionGivesItsStatusInBothListenerOrders)
{
    const auto path = writeImage (makeImage());
    for (bool managerFirst : { true, false })
    {
        auto& registry = djplay::DeviceManager::getInstance();
        registry.connect ("KZT-410", nullptr);
        CancellingManager manager;
        if (managerFirst)
            registry.addListener (&manager);
        TestController controller (FWModel::kzt410());
        ModelFWUpdater updater (FWModel::kzt410(), &controller);
        if (! managerFirst)
            registry.addListener (&manager);
        manager.updater = &updater;
        ListenerRecord record;
        updater.addListener (&record);
        ASSERT_TRUE (updater.startUpdate (path));
        for (int i = 0; i < 100; ++i)
            controller.deliverOne (updater);
        registry.disconnect ("KZT-410");
        registry.removeListener (&manager);
        EXPECT_EQ (record.statuses, std::vector<int> { -80 }) << managerFirst;
        testkit::pumpMessages (20);
        EXPECT_EQ (controller.reconnects, 0);
    }
}

// The slot the UI manager keeps: one updater made on first use, its
// callbacks relayed as notifications with "info", and cancelled and deleted
// on release, its cancellation still heard.
TEST_F (FirmwareTransfer, TheSlotRelaysTheUpdaterAndReleasesIt)
{
    djplay::DeviceManager::getInstance().connect ("KZT-410", nullptr);
    testkit::pumpMessages (5);
    TestController controller (FWModel::kzt410());
    int made = 0;
    djplay::FWUpdaterSlot slot ([&] (const juce::String& model) -> std::unique_ptr<djplay::FWUpdater> {
        ++made;
        const auto* fwModel = FWModel::forControllerName (model);
        return fwModel != nullptr ? std::make_unique<ModelFWUpdater> (*fwModel, &controller) : nullptr;
    });
    juce::StringArray heard;
    auto& centre = platform::NotificationCenter::defaultCenter();
    for (const auto* name : { djplay::FWUpdaterSlot::kVersionNotification, djplay::FWUpdaterSlot::kProgressNotification,
                              djplay::FWUpdaterSlot::kStatusNotification })
        centre.addObserver (&heard, name, nullptr, [&heard] (const platform::Notification& n) {
            heard.add (n.name + " " + n.userInfo[djplay::FWUpdaterSlot::kInfoKey].toString());
        });

    EXPECT_EQ (slot.obtain ("KZT-4100"), nullptr);
    auto* updater = dynamic_cast<ModelFWUpdater*> (slot.obtain ("KZT-410"));
    ASSERT_NE (updater, nullptr);
    EXPECT_EQ (slot.obtain ("KZT-410"), updater);
    ASSERT_TRUE (updater->requestVersion());
    controller.run (*updater);
    ASSERT_TRUE (updater->startUpdate (writeImage (makeImage())));
    for (int i = 0; i < 4; ++i) // 00, 01, 08, 02: the first data unit goes out
        controller.deliverOne (*updater);
    slot.release();
    EXPECT_EQ (slot.get(), nullptr);
    centre.removeObserver (&heard);
    EXPECT_EQ (heard.joinIntoString (" / "),
               "DeviceNotificationFWVersion 122 / DeviceNotificationFWUpdateProgress "
                   + juce::var (64.0f / 528384.0f).toString() + " / DeviceNotificationFWUpdateStatus -106");
    EXPECT_EQ (made, 2);
}

TEST_F (FirmwareTransfer, LatestImageIsTheHighestNumber)
{
    testkit::TemporaryFolder documents;
    platform::DocumentsFolder::set (documents.get().getFullPathName());
    const auto write = [&] (const char* name, bool valid) {
        auto image = makeImage();
        if (! valid)
            static_cast<std::uint8_t*> (image.getData())[0] ^= 1;
        EXPECT_TRUE (documents.file (name).replaceWithData (image.getData(), image.getSize()));
    };
    struct Case
    {
        std::vector<std::pair<const char*, bool>> files;
        bool started; // number 12 is refused when it is the one chosen
    };
    const Case cases[] = {
        { { { "kzt410__v3.bin", true }, { "kzt410__v12.bin", false } }, false },
        { { { "kzt410__v3.bin", true } }, true },
        { { { "kzt410__v0.bin", true } }, false },
        { { { "kzt410__vx.bin", true } }, false },
        { { { "kzttiko4__v5.bin", true } }, false },
    };
    for (const auto& c : cases)
    {
        for (const auto& f : documents.get().findChildFiles (juce::File::findFiles, false))
            f.deleteFile();
        for (const auto& [name, valid] : c.files)
            write (name, valid);
        TestController controller (FWModel::kzt410());
        ModelFWUpdater updater (FWModel::kzt410(), &controller);
        EXPECT_EQ (updater.startUpdateWithLatestImage(), c.started) << c.files.front().first;
        updater.cancel();
    }
    platform::DocumentsFolder::set ({});
}

TEST_F (FirmwareTransfer, ListenersMayLeaveWhileCalled)
{
    struct Leaver : ListenerRecord
    {
        djplay::FWUpdater* from = nullptr;
        ListenerRecord* also = nullptr;
        void fwVersion (int v, int d) override
        {
            ListenerRecord::fwVersion (v, d);
            from->removeListener (this);
            from->removeListener (also);
        }
    };
    TestController controller (FWModel::kzt410(), "1.00");
    ModelFWUpdater updater (FWModel::kzt410(), &controller);
    ListenerRecord first, removed;
    Leaver leaver;
    leaver.from = &updater;
    leaver.also = &removed;
    updater.addListener (&first);
    updater.addListener (&removed);
    updater.addListener (&leaver);
    updater.addListener (&leaver);
    ASSERT_TRUE (updater.requestVersion());
    controller.run (updater);
    EXPECT_EQ (leaver.versions.size(), 1u);
    EXPECT_TRUE (removed.versions.empty());
    EXPECT_EQ (first.versions.size(), 1u);
}

} // namespace
