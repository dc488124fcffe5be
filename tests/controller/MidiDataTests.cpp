/*
 * Checks the MIDI elements one type at a time, below the level of a whole controller. Most tests
 * build a single element from a row, feed it raw messages and read the events caught by a recorder
 * that listens for given decks and names. Types that split a value over two keys are tested
 * through a map instead, because the map finds the element for each half. The last tests cover the
 * bytes that elements encode for output and the payloads taken from system exclusive messages.
 */
#include "ControllerTestSupport.h"

#include "Source/controller/MidiMap.h"

#include "support/MessageThread.h"

#include <gtest/gtest.h>

using namespace djplay;
using controllertest::bytesOf;
using controllertest::EventRecorder;

namespace
{
// A min or max of -1 leaves the range to the element type: a value row without a max passes 0 to
// 127 through unchanged.
MidiMapRow rowOf (int type, std::uint16_t key, int min = -1, int max = -1)
{
    MidiMapRow row;
    row.deck = 1;
    row.name = "Control";
    row.type = type;
    row.key = row.pairKey = key;
    row.min = min;
    row.max = max;
    return row;
}

// The value of the one event a single message raises, or nothing.
std::vector<double> decodeEach (const MidiMapRow& row, const std::vector<int>& values, char kind)
{
    EventRecorder recorder ({ { row.deck, row.name } });
    // One element decodes the whole list, so state it keeps from one message is there for the
    // next.
    auto element = MidiData::create (row, nullptr);
    std::vector<double> out;
    for (const int v : values)
    {
        recorder.events.clear();
        const std::uint8_t message[] = { (std::uint8_t) (row.key >> 8), (std::uint8_t) row.key, (std::uint8_t) v };
        element->decode (message, 3, 0.0);
        for (const auto& event : recorder.events)
            if (event.kind == kind)
                out.push_back (event.value);
    }
    return out;
}
} // namespace

TEST (MidiElements, ValueControlsSpreadTheirTravelOverTheirRange)
{
    struct Case
    {
        int type, max;
        std::vector<int> in;
        std::vector<double> out;
    };
    // A knob multiplies by 128, so 63 gives 8064, but 127 must reach the full 16383 and not 16256.
    // A max of 20000 does not lift it above that limit. A value row stretches to its max instead:
    // with 200, an input of 64 gives 100 and 127 gives 200.
    const Case cases[] = {
        { MidiType::knobSlider, -1, { 0, 63, 64, 127 }, { 0, 8064, 8192, 16383 } },
        { MidiType::knobSlider, 20000, { 127 }, { 16383 } },
        { MidiType::value, -1, { 0, 1, 64, 100, 127 }, { 0, 1, 64, 100, 127 } },
        { MidiType::value, 200, { 64, 127 }, { 100, 200 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (decodeEach (rowOf (c.type, 0xB010, -1, c.max), c.in, 'i'), c.out) << "type " << c.type;
}

TEST (MidiElements, EncoderStepsAreAcceleratedAndValuesOutsideBothEncodingsDoNotMove)
{
    // Two encodings share the byte. Near 0 and 128 it is a signed step: 3 is +3 and 125 is -3.
    // Around 64 it is an offset: 66 is +2 and 62 is -2. Steps of 31 or more in either encoding
    // give 0, while 30 and 98, which are +30 and -30, are the largest that move. Acceleration
    // makes 3 into 5 and 30 into 164.
    const std::vector<int> in { 3, 125, 66, 62, 64, 0, 31, 32, 33, 95, 96, 97, 30, 98 };
    const std::vector<double> out { 5, -5, 2, -2, 0, 0, 0, 0, 0, 0, 0, 0, 164, -164 };
    EXPECT_EQ (decodeEach (rowOf (MidiType::rotary, 0xB020), in, 'd'), out);
}

TEST (MidiElements, ButtonsAndPadsPressAtFullAndReleaseAtZero)
{
    // The 64 is neither full nor zero and raises no button event, so three messages give two
    // results.
    EXPECT_EQ (decodeEach (rowOf (MidiType::button, 0x903C), { 127, 64, 0 }, 'b'), (std::vector<double> { 1, 0 }));
    EXPECT_EQ (decodeEach (rowOf (MidiType::kztLmPad, 0x9040), { 127, 0 }, 'b'), (std::vector<double> { 1, 0 }));
    EXPECT_EQ (decodeEach (rowOf (MidiType::kztLmPad, 0x9040), { 90 }, 'i'), (std::vector<double> { 90 }));

    // A two-byte message to a button reads as a release.
    EventRecorder recorder ({ { 1, "Control" } });
    auto button = MidiData::create (rowOf (MidiType::button, 0x903C), nullptr);
    const std::uint8_t shortMessage[] = { 0x90, 0x3C };
    button->decode (shortMessage, 2, 0.0);
    ASSERT_EQ (recorder.events.size(), 1u);
    EXPECT_EQ (recorder.events[0].value, 0.0);
}

// Each message raises its own step at once, 66 - 64 = 2 and 60 - 64 = -4, while the counts are
// gathered and delivered later. The jog's two steps of 2 must arrive as a single count of 4.
TEST (MidiElements, JogWheelsWithoutAChainRaiseTheirStepAndACountSummedOnTheMessageThread)
{
    EventRecorder recorder ({ { 1, "Control" }, { 1, "@JogCount" }, { 1, "@JogDiffCount" } });
    auto jog = MidiData::create (rowOf (MidiType::jogRotate, 0xB021), nullptr);
    auto search = MidiData::create (rowOf (MidiType::difference, 0xB022), nullptr);
    const std::uint8_t forward[] = { 0xB0, 0x21, 66 }, back[] = { 0xB0, 0x22, 60 };
    jog->decode (forward, 3, 0.0);
    jog->decode (forward, 3, 0.0);
    search->decode (back, 3, 0.0);
    ASSERT_EQ (recorder.events.size(), 3u);
    for (const auto& event : recorder.events)
        EXPECT_EQ (event.kind, 'd');
    EXPECT_EQ (recorder.events[0].value, 2);
    EXPECT_EQ (recorder.events[2].value, -4);
    // The counts reach their components later, summed.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return recorder.events.size() == 5; }));
    // A third count event, if the sums were split, would turn up here and fail the size check that
    // follows.
    testkit::pumpMessages (5);
    ASSERT_EQ (recorder.events.size(), 5u);
    for (int i = 3; i < 5; ++i)
    {
        const auto& count = recorder.events[(size_t) i];
        EXPECT_EQ (count.kind, 'c');
        // The two counts are matched by name, so the test does not depend on which arrives first.
        EXPECT_EQ (count.value, count.name == "@JogCount" ? 4 : -4) << count.name;
    }
}

// A slider row for key 0x10 also answers on 0x30, the low half. A high half is only stored; each
// low half raises an event with the high half stored last. So 64 with 127 gives 8319, 64 with 0
// gives 8192, and 1 with 5 gives 133.
TEST (MidiElements, FourteenBitPairCombinesTheStoredHighHalfWithEachNewLowHalf)
{
    EventRecorder recorder ({ { 1, "Control" } });
    MidiMap map ("KZT-410", nullptr);
    ASSERT_TRUE (map.addInput (rowOf (MidiType::slider, 0xB010)));
    const auto send = [&map] (std::uint8_t key, std::uint8_t v) {
        const std::uint8_t message[] = { 0xB0, key, v };
        // The result is used without a null check, so only keys that addInput registered may be
        // sent.
        map.findElement (message, 3)->decode (message, 3, 0.0);
    };
    send (0x10, 64);
    EXPECT_TRUE (recorder.events.empty()); // nothing until the low half
    send (0x30, 127);
    send (0x30, 0);
    send (0x10, 1);
    send (0x30, 5);
    std::vector<double> values;
    for (const auto& event : recorder.events)
        values.push_back (event.value);
    EXPECT_EQ (values, (std::vector<double> { 8319, 8192, 133 }));
    EXPECT_EQ (recorder.events[0].name, "Control");
}

TEST (MidiElements, TrimCurveKeepsItsPiecesAndLimit)
{
    EventRecorder recorder ({ { 1, "Control" } });
    MidiMap map ("BRENMAR KZT-LM2", nullptr);
    auto row = rowOf (MidiType::knobSliderHiResTrim, 0xB204);
    ASSERT_TRUE (map.addInput (row));
    // The pairs sit on both sides of the curve's two breaks. The output drops from 1655 to 1221
    // between 3490 and 3491 and jumps from 12039 to 12227 between 9694 and 9695, so smoothing the
    // curve would fail here. Both ends of the travel stay fixed.
    const std::pair<int, int> cases[] = { { 3490, 1655 }, { 3491, 1221 }, { 9694, 12039 },
                                          { 9695, 12227 }, { 16383, 16383 }, { 0, 0 } };
    for (const auto& [in, out] : cases)
    {
        recorder.events.clear();
        // The 14-bit input is split into 7-bit halves: 3490 becomes 27 and 34, since 27 * 128 + 34
        // = 3490.
        const std::uint8_t high[] = { 0xB2, 0x04, (std::uint8_t) (in >> 7) }, low[] = { 0xB2, 0x24, (std::uint8_t) (in & 0x7F) };
        map.findElement (high, 3)->decode (high, 3, 0.0);
        map.findElement (low, 3)->decode (low, 3, 0.0);
        ASSERT_EQ (recorder.events.size(), 1u);
        EXPECT_EQ (recorder.events[0].value, out) << in;
    }
    // Elsewhere on the LM2 the low half is plain.
    ASSERT_TRUE (map.addInput (rowOf (MidiType::knobSliderHiResTrim, 0xB205)));
    const std::uint8_t lowOther[] = { 0xB2, 0x25, 0 };
    EXPECT_EQ (map.findElement (lowOther, 3)->getType(), MidiType::variableLsb);
}

TEST (MidiElements, EncodingsGiveTheControllersBytes)
{
    auto value = MidiData::create (rowOf (MidiType::indicatorHiRes, 0xB013), nullptr);
    // A long value leaves as two messages of 7 bits each; a short one needs only the first key.
    EXPECT_EQ (bytesOf (value->encodeLong (0x3FFF)), (std::vector<std::uint8_t> { 0xB0, 0x13, 0x7F, 0xB0, 0x23, 0x7F }));
    EXPECT_EQ (bytesOf (value->encodeShort (0x45)), (std::vector<std::uint8_t> { 0xB0, 0x13, 0x45 }));

    auto ring = MidiData::create (rowOf (MidiType::jogIndicator, 0xB114, 0, 72), nullptr);
    // The ring scales a turn of 360 to its max of 72, so 180 gives 36. A full turn wraps to 0 and
    // does not send 72.
    EXPECT_EQ (bytesOf (ring->encodeLong (180)), (std::vector<std::uint8_t> { 0xB1, 0x14, 36 }));
    EXPECT_EQ (bytesOf (ring->encodeLong (360)), (std::vector<std::uint8_t> { 0xB1, 0x14, 0 }));

    // Pads send their LED's own byte for a colour.
    struct PadCase
    {
        int type, in, out;
    };
    // The table depends on the pad type, so a colour number has no meaning without it.
    const PadCase pads[] = { { MidiType::kztLmPad, 5, 127 },   { MidiType::kztLmPad, 63, 0 },
                             { MidiType::kztLm2Pad, 65, 0 },   { MidiType::kztLm2Pad, 33, 35 },
                             { MidiType::kztPtPad, 41, 42 },   { MidiType::kztLnPad, 70, 0 },
                             { MidiType::kztPvPad, 57, 64 },   { MidiType::kztPvPad, 127, 121 } };
    for (const auto& c : pads)
    {
        auto pad = MidiData::create (rowOf (c.type, 0x9740), nullptr);
        // The first two bytes are the key; the third carries the LED's value.
        EXPECT_EQ (pad->encodeShort (c.in).bytes[2], c.out) << c.type << " " << c.in;
    }
}

TEST (MidiElements, SystemExclusivePayloads)
{
    controllertest::PayloadRecorder recorder;
    auto row = rowOf (MidiType::sysEx, 0xF000);
    row.deck = 0;
    auto element = MidiData::create (row, &recorder);
    const auto message = [] (std::uint8_t command, int size, std::uint8_t length) {
        // The closing 0xF7 is written last. In a message of 11 bytes it lands on index 10 and
        // replaces the length, so that message ends right after its command and must give no
        // payload.
        std::vector<std::uint8_t> m ((size_t) size, 0x11);
        m[0] = 0xF0;
        m[9] = command;
        m[10] = length;
        m.back() = 0xF7;
        return m;
    };
    const auto eleven = message (0x7A, 11, 0);
    element->decode (eleven.data(), 11, 0.0);
    EXPECT_TRUE (recorder.payloads.empty());
    const auto firmware = message (0x7A, 14, 0x22);
    element->decode (firmware.data(), 14, 0.0);
    ASSERT_EQ (recorder.payloads.size(), 1u);
    // Three bytes lie between the command at index 9 and the closing byte at index 13, and all
    // three are expected, although byte 10 holds 0x22.
    EXPECT_EQ (recorder.payloads[0].second.getSize(), 3u);
    const auto emptyPayload = message (0x10, 14, 2);
    element->decode (emptyPayload.data(), 14, 0.0);
    ASSERT_EQ (recorder.payloads.size(), 2u);
    // An empty payload is still reported, so the recorder's count rises to 2 even though there is
    // no data.
    EXPECT_EQ (recorder.payloads[1].second.getSize(), 0u);
}
