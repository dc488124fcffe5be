/*
 * Checks what depends on the controller model and the fixed tables behind it. A device name picks
 * a ModelMap, which supplies keep-alive facts, named messages, lamp levels, jog processors and
 * system-exclusive elements; the tests compare its answers with tables or follow an input until a
 * fake deck or a recorder receives it. Bridge components reach the jog chains by deck and name,
 * without a direct call to the map. The last two tests compare the key texts, the device records,
 * the transition names and the effect records with copies written out here, so a deliberate change
 * to a table has to be made in both places.
 */
#include "ControllerTestSupport.h"
#include "jog/JogTestSupport.h"

#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/controller/ControllerModel.h"
#include "Source/controller/DeviceDefinition.h"
#include "Source/controller/DeviceEventKeys.h"
#include "Source/controller/EffectDefinition.h"
#include "Source/controller/MappedController.h"
#include "Source/controller/MidiMap.h"
#include "Source/controller/ModelMap.h"
#include "Source/controller/TransitionFxNames.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <vector>

using djplay::ModelMap;
using Model = djplay::ModelMap::Model;

namespace
{

// A system-exclusive message of a KZT-410 with a command and some data.
std::vector<std::uint8_t> kzt410SysEx (std::uint8_t command)
{
    // The command is the tenth byte, followed by three data bytes and the closing F7.
    return { 0xF0, 0x00, 0x4B, 0x5A, 0x00, 0x00, 0x01, 0x10, 0x00, command, 0x11, 0x22, 0x33, 0xF7 };
}

} // namespace

// Each name must give its model and that model's facts, and ControllerModel must give the same
// facts from the name as it was passed in, before any shortening.
TEST (ModelMap, NamesPickTheirModel)
{
    struct Case
    {
        const char* name;
        const char* normalized;
        Model model;
        int keepAliveMs, packetBytes;
        bool skipAfterKeepAlive;
        int jogDecks;
    };
    // Case is ignored when a whole name is compared, so kzt-410 is a KZT-410. Dropping what
    // follows the name does heed case: "KZT-410 x" is shortened, "kzt-410 x" is not and ends up
    // plain. KZT-4100 is plain too, so a mere common beginning does not count.
    for (const auto& c : { Case { "KZT-410 x", "KZT-410", Model::kzt410, 250, 48, true, 2 },
                           Case { "kzt-410", "kzt-410", Model::kzt410, 250, 48, true, 2 },
                           Case { "KZT-410", "KZT-410", Model::kzt410, 250, 48, true, 2 },
                           Case { "KZT-4100", "KZT-4100", Model::plain, 200, 0, false, 0 },
                           Case { "kzt-410 x", "kzt-410 x", Model::plain, 200, 0, false, 0 },
                           Case { "KZT-Tiko4", "KZT-Tiko4", Model::kztTiko4, 200, 48, true, 2 },
                           Case { "BRENMAR KZT-Tiko4", "BRENMAR KZT-Tiko4", Model::plain, 200, 0, false, 0 },
                           Case { "brenmar kzt-tiko3", "brenmar kzt-tiko3", Model::kztTiko3, 200, 0, false, 2 } })
    {
        // A variable and not a temporary, because createForDevice may shorten the name in place;
        // the check below reads the result.
        juce::String name (c.name);
        const auto map = ModelMap::createForDevice (name, nullptr);
        EXPECT_EQ (name, c.normalized);
        EXPECT_EQ (map->getModel(), c.model) << c.name;
        EXPECT_EQ (map->getKeepAlivePeriodMs(), c.keepAliveMs) << c.name;
        EXPECT_EQ (map->getMaxSysExPacketSize(), c.packetBytes) << c.name;
        EXPECT_EQ (map->skipQueueAfterKeepAlive(), c.skipAfterKeepAlive) << c.name;
        // A model with jogs has a processor for decks 1 and 2, with and without search, and gives
        // null for decks 3 and 4. A plain model gives null for all four.
        for (int deck = 1; deck <= 4; ++deck)
            for (const bool search : { false, true })
                EXPECT_EQ (map->getJogProcessor (deck, search) != nullptr, deck <= c.jogDecks) << c.name << " deck " << deck;

        // The connection reads the same facts without a map.
        const auto facts = djplay::ControllerModel::forDevice (c.name);
        // A message the model does not have is turned into an empty vector, so it compares equal
        // to an empty entry in the facts.
        const auto bytes = [&map] (const char* message) {
            const auto* block = map->getNamedMessage (message);
            return block == nullptr ? std::vector<std::uint8_t>()
                                    : std::vector<std::uint8_t> (block->begin(), block->end());
        };
        EXPECT_EQ (facts.keepAlive, bytes ("@Activate")) << c.name;
        EXPECT_EQ (facts.dump, bytes ("@Dump")) << c.name;
        EXPECT_EQ (facts.keepAlivePeriodMs, c.keepAliveMs) << c.name;
        EXPECT_EQ (facts.maxSysexPacketSize, c.packetBytes) << c.name;
        EXPECT_EQ (facts.skipQueueAfterKeepAlive, c.skipAfterKeepAlive) << c.name;
    }
}

// KZT-Tiko4 answers 0 for true and 127 for false. The other two models answer -1 in both cases,
// which cannot be mistaken for a MIDI value.
TEST (ModelMap, CompactControllerTakesItsIsolatorModeWhenReady)
{
    for (const char* model : { "KZT-Tiko4", "KZT-410", "BRENMAR KZT-Tiko3" })
    {
        juce::String name (model);
        const auto map = ModelMap::createForDevice (name, nullptr);
        const bool compact = map->getModel() == Model::kztTiko4;
        EXPECT_EQ (map->isolatorModeOnReady (true), compact ? 0 : -1) << model;
        EXPECT_EQ (map->isolatorModeOnReady (false), compact ? 127 : -1) << model;
    }
}

// A level in dB is turned into a lamp value and handed out when it changes; asking again with the
// same level gives -1.
TEST (ModelMap, ChannelLevelsLightTheMeterOncePerChange)
{
    struct Case
    {
        int db, led;
    };
    juce::String name ("KZT-Tiko4");
    const auto map = ModelMap::createForDevice (name, nullptr);
    // From -6 dB upwards the lamp value stays at 127. At -40 dB it is still 42, and from -41 dB
    // downwards it is 0, so the bottom of the scale is a jump.
    for (const auto& c : { Case { -6, 127 }, Case { -7, 118 }, Case { -40, 42 }, Case { -41, 0 }, Case { -100, 0 },
                           Case { 3, 127 }, Case { -16, 90 }, Case { -25, 66 } })
    {
        EXPECT_EQ (ModelMap::levelToLed (c.db), c.led) << c.db;
        // Clears the remembered level between cases. -41 and -100 both give 0, and the second must
        // not be taken for a repeat of the first.
        map->forgetChannelLevels();
        EXPECT_EQ (map->channelLevelValue (1, c.db), c.led) << c.db;
        EXPECT_EQ (map->channelLevelValue (1, c.db), -1) << "a repeat is not resent";
    }
    juce::String plainName ("Other");
    // A plain model does no conversion: -7 dB comes back as -7.
    EXPECT_EQ (ModelMap::createForDevice (plainName, nullptr)->channelLevelValue (1, -7), -7);
}

// Goes from lamp state to level to MIDI bytes. The level is not the velocity: the element's
// encoder turns it into one of the limits in the row.
TEST (ModelMap, Kzt410LmPadLampsUseTheirLevels)
{
    djplay::MidiMapRow row;
    row.deck = 1;
    row.name = "Pad1";
    row.type = djplay::MidiType::kztLmPad;
    row.key = 0x9040;
    row.min = 5;
    row.max = 90;
    const auto pad = djplay::MidiData::create (row, nullptr);
    juce::String name ("KZT-410");
    const auto map = ModelMap::createForDevice (name, nullptr);
    // Level 36 for a lit pad is encoded as the row's Max, 90, and level 100 for a dark one as its
    // Min, 5. The larger level thus gives the smaller velocity.
    EXPECT_EQ (map->getElementLevel (*pad, true), 36);
    EXPECT_EQ (map->getElementLevel (*pad, false), 100);
    EXPECT_EQ (controllertest::bytesOf (pad->encodeShort (map->getElementLevel (*pad, true))),
               (std::vector<std::uint8_t> { 0x90, 0x40, 90 }));
    EXPECT_EQ (controllertest::bytesOf (pad->encodeShort (map->getElementLevel (*pad, false))),
               (std::vector<std::uint8_t> { 0x90, 0x40, 5 }));
}

// Both decks get the same jog count, but the pause is on for deck 2 alone, so a scratch command
// must show up there and not on deck 1.
TEST (ModelMap, JogPauseReachesTheScratchChainOfItsDeck)
{
    // Declared before the map, so the fake decks outlive it.
    jogtest::FakeDeckList decks;
    juce::String name ("KZT-Tiko4");
    const auto map = ModelMap::createForDevice (name, nullptr);
    // The bridge's component of deck 2 switches its jog pause on.
    djplay::DeviceComponent pause (2, "@JogPause", true);
    // Switched on before the first count, so that the pause is in force when the blocks below run.
    pause.outputOnOff (true);
    for (int deck = 1; deck <= 2; ++deck)
        map->jogCount (deck, false, 1.0, 0.0);
    // Commands are looked for after the decks have run a few blocks, not straight after the
    // counts.
    for (int i = 0; i < 3; ++i)
    {
        decks.deck (1).runBlock();
        decks.deck (2).runBlock();
    }
    // An assertion, because the lines below read the first command.
    ASSERT_FALSE (decks.deck (2).commands.empty());
    EXPECT_EQ (decks.deck (2).commands[0].what, "scratch");
    EXPECT_TRUE (decks.deck (2).commands[0].touching);
    // The largest finite float is the value that holds the deck; it is no real speed.
    EXPECT_EQ ((float) decks.deck (2).commands[0].value, 3.4028235e38f) << "jog pause holds the deck";
    EXPECT_EQ (decks.deck (1).countOf ("scratch"), 0);
    pause.outputOnOff (false);
}

// Sends the same six commands before and after the switch to firmware mode. Ahead of it just 0x70
// is translated; afterwards 0x71, 0x72 and 0x77 are as well, while 0x03 and 0x50 are left out both
// times.
TEST (ModelMap, FirmwareModeTranslatesOnlyTheFirmwareHeaders)
{
    controllertest::PayloadRecorder recorder;
    juce::String name ("KZT-410");
    const auto model = ModelMap::createForDevice (name, &recorder);
    djplay::MidiMap map (name, nullptr);
    djplay::MidiMapRow play;
    play.deck = 1;
    play.name = "PlayPause";
    play.key = 0x900B;
    // Gives the map an input that firmware mode has to take away; the lookup of note 900B further
    // down depends on it.
    ASSERT_TRUE (map.addInput (play));

    // Returns the commands for which the model has an element, in the order sent. It decodes them
    // as well, which is what fills the recorder.
    const auto translated = [&] {
        std::vector<int> commands;
        for (const int command : { 0x03, 0x50, 0x70, 0x71, 0x72, 0x77 })
        {
            const auto message = kzt410SysEx ((std::uint8_t) command);
            if (auto element = model->findSysEx (message.data(), (int) message.size()))
            {
                element->decode (message.data(), (int) message.size(), 0.0);
                commands.push_back (command);
            }
        }
        return commands;
    };
    EXPECT_EQ (translated(), (std::vector<int> { 0x70 }));
    EXPECT_NE (model->getNamedMessage ("@Activate"), nullptr);

    // Changes two objects: the model gains the firmware headers and loses its @Activate message,
    // and the map passed in no longer finds its inputs.
    model->enterFirmwareUpdateMode (map);
    EXPECT_EQ (translated(), (std::vector<int> { 0x70, 0x71, 0x72, 0x77 }));
    const std::uint8_t note[] = { 0x90, 0x0B, 0x7F };
    EXPECT_EQ (map.findElement (note, 3), nullptr);
    EXPECT_EQ (model->getNamedMessage ("@Activate"), nullptr);
    ASSERT_FALSE (recorder.payloads.empty());
    // 0x77 is the last command sent, so the last payload recorded belongs to it. Its 3 bytes are
    // 11, 22 and 33.
    EXPECT_EQ (recorder.payloads.back().first, "@FWUPDATE_HEADER7");
    EXPECT_EQ (recorder.payloads.back().second.getSize(), 3u) << "the payload between the command and F7";
}

// Runs the whole path from MIDI bytes through the controller to the decks. Both jogs are touched,
// but vinyl is off for deck 1, so a scratch may start on deck 2 alone.
TEST (ModelMap, BridgeJogSettingsAndJogElementsReachTheChains)
{
    testkit::TemporaryFolder folder;
    djplay::MidiMap::setBuiltInFolder (folder.get());
    platform::DocumentsFolder::set (folder.file ("Documents").getFullPathName());
    // The fifth and sixth fields are the inputs of decks 1 and 2: touch arrives as 9036 or 9136,
    // rotation as B021 or B121.
    folder.file ("KZT-Tiko4.midi.csv")
        .replaceWithText ("@file,1,KZT-Tiko4\n"
                          "JogTouch,Jog,JogTouch,,9036,9136,,,,,,,,,\n"
                          "JogRotate,Jog,JogRotate,,B021,B121,,,,,,,,,\n");
    jogtest::FakeDeckList decks;
    djplay::BlinkManager blinks;
    {
        // The output callback discards what the controller sends, as this test looks at the decks
        // and not at the lamps.
        djplay::MappedController controller ("KZT-Tiko4", [] (const std::uint8_t*, int) {}, blinks);
        ASSERT_TRUE (controller.open());
        // The bridge's scratch component of deck 1 switches vinyl off.
        djplay::DeviceComponent settings (1, "@JogScratch", true);
        // Set after open and before the touches, so that the setting is already in force when deck
        // 1 is touched.
        settings.setProperty ("Vinyl", djplay::DeviceVariant::ofBool (false));
        // Status 0x90 with note 0x36 is the touch of deck 1, and 0x91 that of deck 2.
        for (const std::uint8_t status : { 0x90, 0x91 })
        {
            const std::uint8_t touch[] = { status, 0x36, 127 };
            controller.handleMidi (touch, 3, 0.0);
        }
        for (int i = 0; i < 4; ++i)
        {
            decks.deck (1).runBlock();
            decks.deck (2).runBlock();
        }
        EXPECT_EQ (decks.deck (1).countOf ("scratch"), 0) << "vinyl off: a touch does not scratch";
        // Four blocks run but one command is expected: the hold is sent once and not repeated with
        // every block.
        ASSERT_EQ (decks.deck (2).countOf ("scratch"), 1);
        EXPECT_EQ ((float) decks.deck (2).commands[0].value, 3.4028235e38f);
    }
    // The controller has been destroyed at the end of the block above, so it never sees the
    // folders being reset.
    djplay::MidiMap::setBuiltInFolder ({});
    platform::DocumentsFolder::set ({});
}

// The controller definitions: the eighteen keys are their own texts; the
// device table's 36 records in their order, with the flags the output
// layout reads.
TEST (ControllerDefinitions, KeysAndTheDeviceTable)
{
    namespace keys = djplay::DeviceEventKeys;
    // The texts matter because properties are also set by plain string, as "Vinyl" is in the jog
    // test above. A changed key would no longer meet such a string.
    const std::pair<const juce::Identifier*, const char*> texts[] = {
        { &keys::DeviceMIDI, "DeviceMIDI" }, { &keys::DeviceHID, "DeviceHID" }, { &keys::DeviceEXP, "DeviceEXP" },
        { &keys::TakeOver, "TakeOver" }, { &keys::CountPerRotate, "CountPerRotate" }, { &keys::BendRatio, "BendRatio" },
        { &keys::Vinyl, "Vinyl" }, { &keys::Rpm, "Rpm" }, { &keys::eventBoolValue, "eventBoolValue" },
        { &keys::eventIntValue, "eventIntValue" }, { &keys::eventDoubleValue, "eventDoubleValue" },
        { &keys::isMonochromePad, "isMonochromePad" }, { &keys::isFullColorPad, "isFullColorPad" },
        { &keys::connectedUnitCount, "connectedUnitCount" }, { &keys::loopAdjust, "loopAdjust" },
        { &keys::SysEx, "SysEx" }, { &keys::MidiLearn, "MidiLearn" }, { &keys::jogSampler, "jogSampler" },
    };
    for (const auto& [key, text] : texts)
        EXPECT_EQ (key->toString(), text);

    using djplay::deviceDefinitions;
    // An assertion, since the lines below index up to 35, the last record.
    ASSERT_EQ (djplay::kNumDeviceDefinitions, 36);
    EXPECT_STREQ (deviceDefinitions[0].name, "BRENMAR KZT-GH");
    EXPECT_STREQ (deviceDefinitions[35].name, "Brenmar MIX ASIO");
    struct Case
    {
        // Counted from 1, so row 9 is the record at index 8.
        int row;
        const char* name;
        bool flags4to7[4];
    };
    const Case cases[] = {
        { 9, "KZT-410", { false, false, false, true } },
        { 1, "BRENMAR KZT-GH", { true, false, false, false } },
        { 25, "VWQ-520", { false, true, true, false } },
        { 34, "Brenmar HPN/VWQ", { true, true, false, true } },
    };
    for (const auto& c : cases)
    {
        const auto& record = deviceDefinitions[c.row - 1];
        EXPECT_STREQ (record.name, c.name);
        // Flags are numbered from 4 here while the array starts at 0: flag 7 is compared with
        // entry 3.
        for (int flag = 4; flag <= 7; ++flag)
            EXPECT_EQ (record.flag (flag), c.flags4to7[flag - 4]) << c.name << " flag " << flag;
    }
    // Class by group of rows; row 22's second index group.
    EXPECT_EQ (deviceDefinitions[20].deviceClass, 0);
    EXPECT_EQ (deviceDefinitions[24].deviceClass, 2);
    EXPECT_EQ (deviceDefinitions[34].deviceClass, 1);
    EXPECT_EQ (deviceDefinitions[21].secondGroup.index1, 10);
    EXPECT_EQ (deviceDefinitions[21].further[3], 9);
    // Numbers 0 and 10 answer false on a record that does have a flag set, number 4.
    EXPECT_FALSE (deviceDefinitions[0].flag (0));
    EXPECT_FALSE (deviceDefinitions[0].flag (10));
}

// The transition effects' eleven names by number, and the effect table's 32
// records: each one's number is its position, its group, flag and presets
// those of its block of numbers, its list empty.
TEST (ControllerDefinitions, TransitionNamesAndTheEffectTable)
{
    const char* const names[] = { "ROLL CUT IN",     "NOISE ECHO CUT IN", "NOISE SPIN CUT IN", "ROLL MIX",
                                  "NOISE ECHO MIX",  "NOISE SPIN MIX",    "ECHO OUT CUT IN",   "ECHO SPIN CUT IN",
                                  "ECHO OUT MIX",    "ECHO SPIN MIX",     "FILTER MIX" };
    // Both sizes are asserted first, so the loop cannot run past the end of either list.
    ASSERT_EQ (djplay::kNumTransitionFxNames, 11);
    ASSERT_EQ (djplay::transitionFxNames.size(), std::size (names));
    for (int i = 0; i < djplay::kNumTransitionFxNames; ++i)
        EXPECT_STREQ (djplay::transitionFxNames[(std::size_t) i], names[i]) << "number " << i;
    EXPECT_STREQ (djplay::transitionFxNames[10], "FILTER MIX");

    struct Block
    {
        std::vector<int> numbers;
        int group, flag;
        std::array<int, 7> presets;
    };
    // Effects that share group, flag and presets stand together, so the numbers in a block need
    // not follow one another. Number 26 is apart from 19 to 25 and 27 because its flag is 1 and
    // its sixth preset is 50 instead of -1.
    const Block blocks[] = {
        { { 0, 1, 2, 4, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18 }, 0, 1, { 1, 1, -1, -1, -1, 50, 2 } },
        { { 3 }, 0, 1, { -1, -1, 50, -1, -1, 50, 2 } },
        { { 5, 6, 7 }, 0, 1, { 4, 1, -1, -1, -1, 50, 2 } },
        { { 8 }, 0, 1, { -1, -1, -1, 0, -1, 50, 2 } },
        { { 19, 20, 21, 22, 23, 24, 25, 27 }, 1, 0, { -1, -1, -1, -1, 50, -1, 2 } },
        { { 26 }, 1, 1, { -1, -1, -1, -1, 50, 50, 2 } },
        { { 28 }, 2, 0, { 1, 1, -1, -1, -1, -1, 2 } },
        { { 29 }, 3, 1, { 3, 4, -1, -1, -1, -1, 1 } },
        { { 30 }, 3, 1, { 1, 2, -1, -1, -1, -1, 1 } },
        { { 31 }, 3, 1, { 1, 1, -1, -1, -1, -1, 1 } },
    };
    ASSERT_EQ (djplay::kNumEffectDefinitions, 32);
    // Counts how often the blocks name each number, so that the expected table is checked as well
    // as the real one.
    std::array<int, djplay::kNumEffectDefinitions> seen {};
    for (const auto& block : blocks)
        for (const int number : block.numbers)
        {
            ++seen[(std::size_t) number];
            const auto& record = djplay::effectDefinitions[number];
            EXPECT_EQ (record.number, number);
            EXPECT_EQ (record.group, block.group) << "number " << number;
            EXPECT_EQ (record.flag, block.flag) << "number " << number;
            EXPECT_TRUE (record.values.isEmpty()) << "number " << number;
            // Gathers the seven separate fields into one array, so a single comparison covers
            // them.
            const std::array<int, 7> presets { record.p1, record.p2, record.p3, record.p4, record.p5, record.p6, record.p7 };
            EXPECT_EQ (presets, block.presets) << "number " << number;
        }
    // A number left out of the blocks would count 0 and one listed twice 2; either fails here, so
    // no record goes unchecked.
    for (int number = 0; number < djplay::kNumEffectDefinitions; ++number)
        EXPECT_EQ (seen[(std::size_t) number], 1) << "number " << number;
}
