/*
 * Feeds raw packets to the MIDI input parser and checks the messages it hands to its sink, then
 * checks how the output side cuts long messages into packets. The parser keeps state between
 * calls, so a system-exclusive message may span several packets; the sink sees its unfinished part
 * separately from the complete message. A recorder stores both kinds in one list, in order of
 * arrival.
 */
#include "Source/Platform/Midi/MidiBackend.h"
#include "Source/Platform/Midi/MidiInputParser.h"

#include <gtest/gtest.h>

using platform::MidiInputParser;

namespace
{
struct Parsed
{
    std::vector<std::uint8_t> bytes;
    double time = 0.0;
    bool partial = false;
};

// Copies the bytes during the call and marks unfinished system-exclusive parts, so a test can look
// at everything or at complete messages alone.
struct Recorder : MidiInputParser::Sink
{
    std::vector<Parsed> out;
    void message (const std::uint8_t* data, int size, double time) override
    {
        out.push_back ({ { data, data + size }, time, false });
    }
    void partialSysex (const std::uint8_t* data, int size, double time) override
    {
        out.push_back ({ { data, data + size }, time, true });
    }
    std::vector<std::vector<std::uint8_t>> complete() const
    {
        std::vector<std::vector<std::uint8_t>> result;
        for (const auto& parsed : out)
            if (! parsed.partial)
                result.push_back (parsed.bytes);
        return result;
    }
};

using Bytes = std::vector<std::uint8_t>;

// Uses a new parser for each packet, so no status or half-read message carries over from one case
// to the next.
std::vector<Bytes> parseOne (const Bytes& packet)
{
    MidiInputParser parser;
    Recorder recorder;
    parser.parse (packet.data(), (int) packet.size(), 1.0, recorder);
    return recorder.complete();
}
} // namespace

TEST (MidiInputParser, PacketsBecomeMessages)
{
    // A clock byte (0xF8) may fall inside another message: it is delivered at once, ahead of that
    // message, which then continues. Running status repeats the last status, so 90 40 7F 40 00
    // gives two notes. A packet that starts with data and has no status yet yields nothing, not
    // even the note after it. A status byte inside a system-exclusive message discards that
    // message but starts its own.
    const struct
    {
        const char* what;
        Bytes packet;
        std::vector<Bytes> messages;
    } cases[] = {
        { "running status", { 0x90, 0x40, 0x7F, 0x40, 0x00 }, { { 0x90, 0x40, 0x7F }, { 0x90, 0x40, 0x00 } } },
        { "clock inside a note", { 0x90, 0xF8, 0x40, 0x7F }, { { 0xF8 }, { 0x90, 0x40, 0x7F } } },
        { "program change and pressure", { 0xC1, 0x05, 0xD1, 0x20 }, { { 0xC1, 0x05 }, { 0xD1, 0x20 } } },
        { "system-exclusive between notes",
          { 0x90, 0x01, 0x02, 0xF0, 0x7D, 0x01, 0xF7, 0x80, 0x01, 0x00 },
          { { 0x90, 0x01, 0x02 }, { 0xF0, 0x7D, 0x01, 0xF7 }, { 0x80, 0x01, 0x00 } } },
        { "clock inside a system-exclusive", { 0xF0, 0x01, 0xF8, 0x02, 0xF7 }, { { 0xF8 }, { 0xF0, 0x01, 0x02, 0xF7 } } },
        { "data without status", { 0x40, 0x7F, 0x90, 0x01, 0x02 }, {} },
        { "system-exclusive cut by a status", { 0xF0, 0x01, 0x02, 0xB0, 0x07, 0x64 }, { { 0xB0, 0x07, 0x64 } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseOne (c.packet), c.messages) << c.what;
}

// The first packet is reported as a partial message. The second completes it, and the sink gets
// all eight bytes with the time 10.0, when the message began, not 10.5.
TEST (MidiInputParser, SysexSplitOverTwoPacketListsArrivesOnceWithItsFirstTime)
{
    MidiInputParser parser;
    Recorder recorder;
    const Bytes first { 0xF0, 0x00, 0x4B, 0x5A, 0x01 }, second { 0x02, 0x03, 0xF7 };
    parser.parse (first.data(), (int) first.size(), 10.0, recorder);
    parser.parse (second.data(), (int) second.size(), 10.5, recorder);

    ASSERT_EQ (recorder.out.size(), 2u);
    EXPECT_TRUE (recorder.out[0].partial);
    EXPECT_EQ (recorder.out[0].bytes, first);
    EXPECT_FALSE (recorder.out[1].partial);
    EXPECT_EQ (recorder.out[1].bytes, (Bytes { 0xF0, 0x00, 0x4B, 0x5A, 0x01, 0x02, 0x03, 0xF7 }));
    EXPECT_EQ (recorder.out[1].time, 10.0);
}

TEST (MidiInputParser, SysexWithoutEndIsDroppedAtItsCapAndCounted)
{
    MidiInputParser parser;
    Recorder recorder;
    Bytes packet (1024, 0x11);
    packet[0] = 0xF0;
    parser.parse (packet.data(), (int) packet.size(), 1.0, recorder);
    // From here the packet is plain data, so the 69 repeats continue the message begun above: 70 *
    // 1024 = 71680 bytes without an end.
    packet[0] = 0x11;
    for (int i = 1; i < 70; ++i) // 70 KiB, no F7
        parser.parse (packet.data(), (int) packet.size(), 1.0, recorder);
    // The late F7 belongs to the dropped message and must produce nothing, while the note behind
    // it must come through.
    const Bytes after { 0xF7, 0x90, 0x40, 0x7F };
    parser.parse (after.data(), (int) after.size(), 2.0, recorder);

    // One overlong message counts once, however many packets it came in.
    EXPECT_EQ (parser.getDroppedSysexCount(), 1u);
    EXPECT_EQ (recorder.complete(), (std::vector<Bytes> { { 0x90, 0x40, 0x7F } }));
    // The limit holds for the partial reports too, not just for complete messages.
    for (const auto& parsed : recorder.out)
        EXPECT_LE ((int) parsed.bytes.size(), MidiInputParser::kMaxSysexBytes);
}

TEST (MidiOutputPort, SysexIsCutIntoPacketsOfTheLimit)
{
    Bytes sysex (600, 0x01);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    const struct
    {
        int limit;
        std::vector<size_t> sizes;
    } cases[] = { { -1, { 256, 256, 88 } }, { 64, { 64, 64, 64, 64, 64, 64, 64, 64, 64, 24 } } };
    // A limit that isn't positive is replaced by 256 here, before the call. 600 bytes then give
    // 256 + 256 + 88, and a limit of 64 gives nine full packets and one of 24. Joined again, the
    // packets must equal the message.
    for (const auto& c : cases)
    {
        const auto packets = platform::MidiOutputPort::packetsFor (sysex.data(), (int) sysex.size(),
                                                                   c.limit > 0 ? c.limit : 256);
        std::vector<size_t> sizes;
        Bytes joined;
        for (const auto& packet : packets)
        {
            sizes.push_back (packet.size());
            joined.insert (joined.end(), packet.begin(), packet.end());
        }
        EXPECT_EQ (sizes, c.sizes) << c.limit;
        EXPECT_EQ (joined, sysex);
    }
    const Bytes note { 0x90, 0x40, 0x7F };
    EXPECT_EQ (platform::MidiOutputPort::packetsFor (note.data(), 3, 64).size(), 1u);
}
