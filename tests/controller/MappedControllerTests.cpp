#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/controller/DeviceComponent.h"
#include "Source/controller/MappedController.h"

#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace djplay;

namespace
{
// A bridge-side component recording the events of its deck and name: 'c'
// a summed count.
struct RecordingComponent : DeviceComponent
{
    RecordingComponent (int deck, const juce::String& name) : DeviceComponent (deck, name, true) {}
    std::vector<std::pair<char, double>> events;
    void eventBool (DeviceObject&, bool state) override { events.emplace_back ('b', state); }
    void eventInt (DeviceObject&, int value) override { events.emplace_back ('i', value); }
    void eventDelta (DeviceObject&, int value) override { events.emplace_back ('d', value); }
    void eventDouble (DeviceObject&, double value) override { events.emplace_back ('f', value); }
    void eventCount (DeviceObject&, int value) override { events.emplace_back ('c', value); }
};

class MappedControllerTest : public ::testing::Test
{
protected:
    MappedControllerTest()
    {
        MidiMap::setBuiltInFolder (folder.get());
        platform::DocumentsFolder::set (folder.file ("Documents").getFullPathName());
        folder.file ("KZT-Test.midi.csv")
            .replaceWithText ("@file,1,KZT-Test\n"
                              "PlayPause,Play,Button,,903C,913C,,,,903C,913C,,,,\n"
                              "TempoSlider,Tempo,Slider,,B000,B100,,,,,,,,,\n"
                              "JogRotate,Jog,JogRotate,,B021,B121,,,,,,,,,\n"
                              "Cue,Cue,Button,,,,,,,9040,9140,,,Blink=300;Max=100;,\n");
        controller = std::make_unique<MappedController> (
            "KZT-Test", [this] (const std::uint8_t* data, int size) { sent.emplace_back (data, data + size); }, blinks);
        EXPECT_TRUE (controller->open());
        sent.clear(); // what earlier tests' components left lit
    }

    ~MappedControllerTest() override
    {
        controller.reset();
        MidiMap::setBuiltInFolder ({});
        platform::DocumentsFolder::set ({});
    }

    void midi (std::uint8_t a, std::uint8_t b, std::uint8_t c)
    {
        const std::uint8_t message[] = { a, b, c };
        controller->handleMidi (message, 3);
    }

    testkit::TemporaryFolder folder;
    BlinkManager blinks;
    std::vector<std::vector<std::uint8_t>> sent;
    std::unique_ptr<MappedController> controller;
};
} // namespace

TEST_F (MappedControllerTest, IncomingKeysReachTheComponentsOfTheirDeckAndName)
{
    RecordingComponent play1 (1, "PlayPause"), play2 (2, "PlayPause"), tempo (2, "TempoSlider");
    midi (0x90, 0x3C, 127);
    midi (0x91, 0x3C, 0);
    midi (0xB1, 0x00, 64);
    midi (0xB1, 0x20, 127);
    midi (0x92, 0x3C, 127); // no element
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return tempo.events.size() == 1; }));
    EXPECT_EQ (play1.events, (std::vector<std::pair<char, double>> { { 'b', 1 } }));
    EXPECT_EQ (play2.events, (std::vector<std::pair<char, double>> { { 'b', 0 } }));
    EXPECT_EQ (tempo.events, (std::vector<std::pair<char, double>> { { 'i', 8319 } }));
}

TEST_F (MappedControllerTest, JogCountsArriveSummedAsFractionsOfATurn)
{
    RecordingComponent value (1, "@JogValue"), counts (2, "@JogCount");
    midi (0xB0, 0x21, 64 + 21);
    midi (0xB0, 0x21, 64 + 21);
    midi (0xB1, 0x21, 64 + 4);
    midi (0xB1, 0x21, 64 - 4);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return ! value.events.empty() && ! counts.events.empty(); }));
    testkit::pumpMessages (20);
    ASSERT_EQ (value.events.size(), 1u);
    EXPECT_NEAR (value.events[0].second, 0.1, 1e-12);
    EXPECT_EQ (counts.events, (std::vector<std::pair<char, double>> { { 'c', 0 } }));
}

TEST_F (MappedControllerTest, CommandsBecomeTheElementsBytesAndBlinkInSoftware)
{
    DeviceComponent play (2, "PlayPause", true), cue (1, "Cue", true);
    play.outputOnOff (true);
    play.outputOnOff (false);
    play.outputValue (33);
    using Bytes = std::vector<std::uint8_t>;
    EXPECT_EQ (sent, (std::vector<Bytes> { { 0x91, 0x3C, 127 }, { 0x91, 0x3C, 0 }, { 0x91, 0x3C, 33 } }));

    // The row's Blink option is the period when the command gives none; its
    // Max the on level.
    sent.clear();
    cue.outputBlink (true, 0, 2);
    for (int tick = 0; tick < 100; ++tick)
        blinks.tick();
    EXPECT_EQ (sent, (std::vector<Bytes> { { 0x90, 0x40, 100 }, { 0x90, 0x40, 0 }, { 0x90, 0x40, 100 },
                                           { 0x90, 0x40, 0 }, { 0x90, 0x40, 0 } }));
    // A direct output ends the blink.
    cue.outputBlink (true, 200, -1);
    cue.outputOnOff (true);
    sent.clear();
    for (int tick = 0; tick < 100; ++tick)
        blinks.tick();
    EXPECT_TRUE (sent.empty());
}

TEST_F (MappedControllerTest, AControllerConnectingLateStartsFromTheLastCommands)
{
    controller->close();
    DeviceComponent play (1, "PlayPause", true), cue (2, "Cue", true), stray (5, "PlayPause", true);
    play.outputOnOff (true);
    cue.outputValue (90);
    cue.outputOnOff (false);
    stray.outputOnOff (true);
    EXPECT_TRUE (sent.empty());
    EXPECT_TRUE (controller->open());
    // Each element of this test's components gets its last command once
    // (the other elements, what earlier tests left).
    using Bytes = std::vector<std::uint8_t>;
    std::vector<Bytes> mine;
    for (const auto& message : sent)
        if ((message[0] == 0x90 && message[1] == 0x3C) || (message[0] == 0x91 && message[1] == 0x40))
            mine.push_back (message);
    EXPECT_EQ (mine, (std::vector<Bytes> { { 0x90, 0x3C, 127 }, { 0x91, 0x40, 0 } }));

    // A deck outside 0..4 neither sends nor receives.
    sent.clear();
    RecordingComponent strayReceiver (5, "PlayPause");
    stray.outputOnOff (false);
    DeviceManager::getInstance().deliverButton (5, "PlayPause", 1);
    testkit::pumpMessages (20);
    EXPECT_TRUE (sent.empty());
    EXPECT_TRUE (strayReceiver.events.empty());
}

TEST_F (MappedControllerTest, PlayedInputsTakeTheElementsKeys)
{
    RecordingComponent play (1, "PlayPause"), tempo (2, "TempoSlider");
    EXPECT_TRUE (controller->playInput (1, "PlayPause", false, 1));
    EXPECT_TRUE (controller->playInput (2, "TempoSlider", true, 9000));
    EXPECT_FALSE (controller->playInput (1, "TempoSlider", false, 1)); // a fader has no press
    EXPECT_FALSE (controller->playInput (3, "PlayPause", false, 1));
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return tempo.events.size() == 1; }));
    EXPECT_EQ (play.events, (std::vector<std::pair<char, double>> { { 'b', 1 } }));
    EXPECT_EQ (tempo.events, (std::vector<std::pair<char, double>> { { 'i', 9000 } }));
}

TEST_F (MappedControllerTest, AClosedControllerReleasesTheButtonsItHeldDown)
{
    RecordingComponent play1 (1, "PlayPause"), play2 (2, "PlayPause"), cue (1, "Cue");
    midi (0x90, 0x3C, 127); // deck 1 pressed and held
    midi (0x91, 0x3C, 127); // deck 2 pressed ...
    midi (0x91, 0x3C, 0);   // ... and released
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return play2.events.size() == 2; }));
    controller->close();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return play1.events.size() == 2; }));
    testkit::pumpMessages (5);
    EXPECT_EQ (play1.events, (std::vector<std::pair<char, double>> { { 'b', 1 }, { 'b', 0 } }));
    EXPECT_EQ (play2.events, (std::vector<std::pair<char, double>> { { 'b', 1 }, { 'b', 0 } }));
    EXPECT_TRUE (cue.events.empty());
}
