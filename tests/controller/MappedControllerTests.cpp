/*
 * Runs a mapped controller from a small map file written for each test, and checks both directions
 * of its traffic. Raw MIDI bytes go in through handleMidi and come out as events on components
 * with the same deck and name; commands on components come back as bytes in the fixture's sent
 * list. Some events are delivered through the message thread, so tests pump it before they
 * compare. Components share process-wide state that outlasts a test, which is why the fixture
 * discards what opening the controller sends.
 */
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/controller/DeviceComponent.h"
#include "Source/controller/MappedController.h"

#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace djplay;

namespace
{
// A bridge-side component recording the events of its deck and name: 'c'
// a summed count.
struct RecordingComponent : DeviceComponent
{
    RecordingComponent (int deck, const juce::String& name) : DeviceComponent (deck, name, true) {}
    // Kind letter and value in order of arrival. Each value is widened to double, so a press is {
    // 'b', 1 } and one comparison serves every kind.
    std::vector<std::pair<char, double>> events;
    void eventBool (DeviceObject&, bool state) override { events.emplace_back ('b', state); }
    void eventInt (DeviceObject&, int value) override { events.emplace_back ('i', value); }
    void eventDelta (DeviceObject&, int value) override { events.emplace_back ('d', value); }
    void eventDouble (DeviceObject&, double value) override { events.emplace_back ('f', value); }
    void eventCount (DeviceObject&, int value) override { events.emplace_back ('c', value); }
};

// Builds the controller on its own map and folders, so that no installed map can influence a
// result.
class MappedControllerTest : public ::testing::Test
{
protected:
    MappedControllerTest()
    {
        MidiMap::setBuiltInFolder (folder.get());
        platform::DocumentsFolder::set (folder.file ("Documents").getFullPathName());
        // The file must exist before open(), and its name carries the controller's name. In a row
        // the fifth field is the input key of deck 1 and the sixth that of deck 2; the tenth and
        // eleventh are their output keys, and the fourteenth holds the options. Cue has output
        // keys only, so no message can press it.
        folder.file ("KZT-Test.midi.csv")
            .replaceWithText ("@file,1,KZT-Test\n"
                              "PlayPause,Play,Button,,903C,913C,,,,903C,913C,,,,\n"
                              "TempoSlider,Tempo,Slider,,B000,B100,,,,,,,,,\n"
                              "JogRotate,Jog,JogRotate,,B021,B121,,,,,,,,,\n"
                              "Cue,Cue,Button,,,,,,,9040,9140,,,Blink=300;Max=100;,\n"
                              + row ("Level", "KnobSlider", "B003", "") + row ("Gain", "Value", "B004", "")
                              + row ("Browse", "Rotary", "B005", "") + row ("Pad1", "KztLmPad", "9740", "9740")
                              + row ("Pad2", "KztPvPad", "9741", "9741") + row ("Pad3", "KztPtPad", "9742", "9742")
                              + row ("Pad4", "KztLnPad", "9743", "9743")
                              + row ("JogRing", "JogIndicator", "", "B114", "Min=0;Max=72;")
                              + row ("Meter", "IndicatorHiRes", "", "B013"));
        // Each call of the sender adds one entry to sent, so tests can check how bytes are grouped
        // into sends as well as their values.
        controller = std::make_unique<MappedController> (
            "KZT-Test", [this] (const std::uint8_t* data, int size) { sent.emplace_back (data, data + size); }, blinks);
        EXPECT_TRUE (controller->open());
        sent.clear(); // what earlier tests' components left lit
    }

    ~MappedControllerTest() override
    {
        // The controller goes first, while the folders, the blink manager and the sent list that
        // its callback writes to still exist.
        controller.reset();
        MidiMap::setBuiltInFolder ({});
        platform::DocumentsFolder::set ({});
    }

    // A row of deck 1: its input and output keys, and options.
    static juce::String row (const char* name, const char* type, const char* input, const char* output,
                             const char* option = "")
    {
        // The runs of commas keep each value in its column: input in the fifth field, output in
        // the tenth, option in the fourteenth. Dropping one comma would move a key to another deck
        // or turn it into something else.
        return juce::String (name) + ",," + type + ",," + input + ",,,,," + output + ",,,," + option + ",\n";
    }

    void midi (std::uint8_t a, std::uint8_t b, std::uint8_t c)
    {
        // The first two bytes form the key of the map: 0x91 and 0x3C are the 913C of PlayPause on
        // deck 2.
        const std::uint8_t message[] = { a, b, c };
        controller->handleMidi (message, 3);
    }

    testkit::TemporaryFolder folder;
    BlinkManager blinks;
    std::vector<std::vector<std::uint8_t>> sent;
    std::unique_ptr<MappedController> controller;
};
} // namespace

// The same control on two decks differs only in its key, so each component must hear its own deck
// alone. The slider's two messages are halves of one value: 64 * 128 + 127 = 8319.
TEST_F (MappedControllerTest, IncomingKeysReachTheComponentsOfTheirDeckAndName)
{
    RecordingComponent play1 (1, "PlayPause"), play2 (2, "PlayPause"), tempo (2, "TempoSlider");
    midi (0x90, 0x3C, 127);
    midi (0x91, 0x3C, 0);
    midi (0xB1, 0x00, 64);
    // The low half arrives on the high half's key plus 0x20, here B120 for the B100 in the map.
    midi (0xB1, 0x20, 127);
    midi (0x92, 0x3C, 127); // no element
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return tempo.events.size() == 1; }));
    EXPECT_EQ (play1.events, (std::vector<std::pair<char, double>> { { 'b', 1 } }));
    EXPECT_EQ (play2.events, (std::vector<std::pair<char, double>> { { 'b', 0 } }));
    EXPECT_EQ (tempo.events, (std::vector<std::pair<char, double>> { { 'i', 8319 } }));
}

// Each element type: the message of its input key becomes the event its
// component gets, and its component's command the bytes of its output key.
TEST_F (MappedControllerTest, EachElementTypeRaisesItsEventAndSendsItsCommandsBytes)
{
    using Bytes = std::vector<std::uint8_t>;
    // One row holds an input with its expected event and a command with its expected bytes; either
    // side may be left out.
    struct Case
    {
        const char* name;
        std::uint16_t key;
        int in;             // the input's value byte, or -1 for an output only element
        char kind;          // the event
        double value;
        char command;       // 'o' on, 'f' off, 'v' value, 'l' long value, 0 none
        std::int64_t argument;
        Bytes out;
    };
    // Level spreads 7 bits over 14, so 64 becomes 8192, while Gain passes 100 through. Browse
    // turns a step of 3 into 5. A pad gives a press at 127, a release at 0 and a plain value
    // between, such as 90. JogRing maps a turn of 360 onto its Max of 72, so 180 gives 36.
    const Case cases[] = {
        { "PlayPause", 0x903C, 127, 'b', 1, 'o', 0, { 0x90, 0x3C, 127 } },
        { "PlayPause", 0x903C, 0, 'b', 0, 'f', 0, { 0x90, 0x3C, 0 } },
        { "Level", 0xB003, 64, 'i', 8192, 0, 0, {} },
        { "Gain", 0xB004, 100, 'i', 100, 0, 0, {} },
        { "Browse", 0xB005, 3, 'd', 5, 0, 0, {} },
        { "Pad1", 0x9740, 90, 'i', 90, 'v', 5, { 0x97, 0x40, 127 } },
        { "Pad1", 0x9740, 127, 'b', 1, 'v', 63, { 0x97, 0x40, 0 } },
        { "Pad2", 0x9741, 0, 'b', 0, 'v', 57, { 0x97, 0x41, 64 } },
        { "Pad3", 0x9742, 127, 'b', 1, 'v', 33, { 0x97, 0x42, 35 } },
        { "Pad4", 0x9743, 127, 'b', 1, 'v', 70, { 0x97, 0x43, 0 } },
        { "JogRing", 0xB114, -1, 0, 0, 'l', 180, { 0xB1, 0x14, 36 } },
        { "Meter", 0xB013, -1, 0, 0, 'l', 0x3FFF, { 0xB0, 0x13, 0x7F, 0xB0, 0x23, 0x7F } },
    };
    for (const auto& c : cases)
    {
        // A new component for each row starts with no events, so the comparison below sees this
        // row's message alone.
        RecordingComponent component (1, c.name);
        sent.clear();
        if (c.in >= 0)
            midi ((std::uint8_t) (c.key >> 8), (std::uint8_t) c.key, (std::uint8_t) c.in);
        const auto expected = c.in >= 0 ? std::vector<std::pair<char, double>> { { c.kind, c.value } }
                                        : std::vector<std::pair<char, double>> {};
        // There is no pumping before this check, so these events must reach the component within
        // the handleMidi call itself.
        EXPECT_EQ (component.events, expected) << c.name << " " << c.in;
        // No element raises "TakeOver": soft take-over is the application's.
        EXPECT_FALSE (component.isTakeOver()) << c.name;
        switch (c.command)
        {
            case 'o': component.outputOnOff (true); break;
            case 'f': component.outputOnOff (false); break;
            case 'v': component.outputValue ((int) c.argument); break;
            case 'l': component.outputLongValue (1, c.name, c.argument); break;
            default: break;
        }
        // An empty out means that nothing was sent at all, not that an empty message was. Meter's
        // six bytes count as one entry, so both of its messages must leave in a single send.
        EXPECT_EQ (sent, c.out.empty() ? std::vector<Bytes> {} : std::vector<Bytes> { c.out }) << c.name << " " << c.argument;
    }
}

// The pads of one-colour LEDs answer "isMonochromePad", those of full-colour
// LEDs "isFullColorPad"; nothing else answers either.
TEST_F (MappedControllerTest, PadsSayWhetherTheirLedsHaveOneColourOrAll)
{
    // Pad4 is a pad type that answers neither question, and PlayPause stands for controls that are
    // not pads.
    const std::tuple<const char*, bool, bool> cases[] = {
        { "Pad1", true, false }, { "Pad2", false, true }, { "Pad3", false, true },
        { "Pad4", false, false }, { "PlayPause", false, false },
    };
    for (const auto& [name, monochrome, fullColour] : cases)
    {
        DeviceComponent pad (1, name, true);
        // The variants start empty and stay so when nobody answers. Checking the type therefore
        // tells "no answer" from an answer of false, and the last two checks require that a given
        // answer is true.
        DeviceVariant one, full;
        pad.getProperty (1, name, "isMonochromePad", one);
        pad.getProperty (1, name, "isFullColorPad", full);
        EXPECT_EQ (one.getType(), monochrome ? DeviceVariant::kBool : DeviceVariant::kEmpty) << name;
        EXPECT_EQ (full.getType(), fullColour ? DeviceVariant::kBool : DeviceVariant::kEmpty) << name;
        EXPECT_TRUE (! monochrome || one.asBool()) << name;
        EXPECT_TRUE (! fullColour || full.asBool()) << name;
    }
}

// Deck 1 gets two messages of 21 counts above the centre of 64. Their sum of 42 must arrive as one
// event of 0.1, which makes 420 counts a full turn. On deck 2 the steps +4 and -4 cancel, yet one
// count event of 0 is still expected.
TEST_F (MappedControllerTest, JogCountsArriveSummedAsFractionsOfATurn)
{
    RecordingComponent value (1, "@JogValue"), counts (2, "@JogCount");
    midi (0xB0, 0x21, 64 + 21);
    midi (0xB0, 0x21, 64 + 21);
    midi (0xB1, 0x21, 64 + 4);
    midi (0xB1, 0x21, 64 - 4);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return ! value.events.empty() && ! counts.events.empty(); }));
    // The wait ends at the first event of each component; pumping on gives a second, unsummed
    // event time to appear and fail the size check.
    testkit::pumpMessages (20);
    ASSERT_EQ (value.events.size(), 1u);
    EXPECT_NEAR (value.events[0].second, 0.1, 1e-12);
    EXPECT_EQ (counts.events, (std::vector<std::pair<char, double>> { { 'c', 0 } }));
}

// On and off become 127 and 0 for a row without options, and a plain value passes unchanged. The
// blink is driven by calling tick() by hand, so the result does not depend on real time.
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
    // The period of 0 falls back to the row's Blink=300, and the count is 2. That gives on and off
    // twice at the level of Max=100, then one more off that ends the blink; 100 ticks are enough
    // for all of it.
    cue.outputBlink (true, 0, 2);
    for (int tick = 0; tick < 100; ++tick)
        blinks.tick();
    EXPECT_EQ (sent, (std::vector<Bytes> { { 0x90, 0x40, 100 }, { 0x90, 0x40, 0 }, { 0x90, 0x40, 100 },
                                           { 0x90, 0x40, 0 }, { 0x90, 0x40, 0 } }));
    // A direct output ends the blink.
    cue.outputBlink (true, 200, -1);
    cue.outputOnOff (true);
    // Clearing here removes the bytes of both commands, so anything found after the ticks could
    // only come from a blink still running.
    sent.clear();
    for (int tick = 0; tick < 100; ++tick)
        blinks.tick();
    EXPECT_TRUE (sent.empty());
}

// Commands given while the controller is closed send nothing, but the latest one for each element
// is kept and sent on open(). Cue gets 90 and then off, so only the off may appear.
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
    // The event is handed straight to the manager, since no key in the map leads to deck 5.
    DeviceManager::getInstance().deliverButton (5, "PlayPause", 1);
    testkit::pumpMessages (20);
    EXPECT_TRUE (sent.empty());
    EXPECT_TRUE (strayReceiver.events.empty());
}

// A reload of the map (at once or read in the background) between the two
// halves of a 14-bit move: the low half after it completes the high half
// that came before it, as the controller's control sits there.
TEST_F (MappedControllerTest, AReloadBetweenTheHalvesOfAFourteenBitMoveKeepsTheHighHalf)
{
    // The component is made anew on each pass, so the count of one event holds for both ways of
    // reloading.
    for (const bool inBackground : { false, true })
    {
        RecordingComponent tempo (2, "TempoSlider");
        midi (0xB1, 0x00, 64);
        if (inBackground)
        {
            bool loaded = false;
            controller->getMap().reloadInBackground ([&] (bool) { loaded = true; });
            // The callback sets a local flag by reference, so the test has to wait here until it
            // has run.
            ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return loaded; }));
        }
        else
        {
            ASSERT_TRUE (controller->getMap().reload());
        }
        midi (0xB1, 0x20, 127);
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return tempo.events.size() == 1; })) << inBackground;
        // 64 * 128 + 127 = 8319. With the high half reset to 0 by the reload, the value would be
        // 127.
        EXPECT_EQ (tempo.events, (std::vector<std::pair<char, double>> { { 'i', 8319 } })) << inBackground;
    }
}

// Inputs played from code must raise the same events as real messages. The third argument picks a
// press (false) or a value (true), and the result is false when the deck and name have no input of
// that sort. The value 9000 needs both halves of the slider, 70 * 128 + 40.
TEST_F (MappedControllerTest, PlayedInputsTakeTheElementsKeys)
{
    RecordingComponent play (1, "PlayPause"), tempo (2, "TempoSlider");
    EXPECT_TRUE (controller->playInput (1, "PlayPause", false, 1));
    EXPECT_TRUE (controller->playInput (2, "TempoSlider", true, 9000));
    EXPECT_FALSE (controller->playInput (1, "TempoSlider", false, 1)); // a fader has no press
    // The PlayPause row has no key for deck 3.
    EXPECT_FALSE (controller->playInput (3, "PlayPause", false, 1));
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return tempo.events.size() == 1; }));
    EXPECT_EQ (play.events, (std::vector<std::pair<char, double>> { { 'b', 1 } }));
    EXPECT_EQ (tempo.events, (std::vector<std::pair<char, double>> { { 'i', 9000 } }));
}

// A button still down at close() must get its release, or its component would stay pressed with no
// controller left to let it go. Deck 2 was already released and must not get a second release, and
// Cue, never pressed, must get nothing.
TEST_F (MappedControllerTest, AClosedControllerReleasesTheButtonsItHeldDown)
{
    RecordingComponent play1 (1, "PlayPause"), play2 (2, "PlayPause"), cue (1, "Cue");
    midi (0x90, 0x3C, 127); // deck 1 pressed and held
    midi (0x91, 0x3C, 127); // deck 2 pressed ...
    midi (0x91, 0x3C, 0);   // ... and released
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return play2.events.size() == 2; }));
    controller->close();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return play1.events.size() == 2; }));
    // Gives a surplus release for deck 2 or Cue time to arrive before the lists are compared.
    testkit::pumpMessages (5);
    EXPECT_EQ (play1.events, (std::vector<std::pair<char, double>> { { 'b', 1 }, { 'b', 0 } }));
    EXPECT_EQ (play2.events, (std::vector<std::pair<char, double>> { { 'b', 1 }, { 'b', 0 } }));
    EXPECT_TRUE (cue.events.empty());
}
