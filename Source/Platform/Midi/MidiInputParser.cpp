#include "MidiInputParser.h"

namespace platform
{
namespace
{
bool isRealtime (std::uint8_t byte) noexcept
{
    return byte == 0xF8 || byte >= 0xFA;
}
} // namespace

MidiInputParser::MidiInputParser()
{
    pending.reserve (2048);
}

int MidiInputParser::messageLength (std::uint8_t status) noexcept
{
    switch (status & 0xF0)
    {
        case 0x80:
        case 0x90:
        case 0xA0:
        case 0xB0:
        case 0xE0: return 3;
        case 0xC0:
        case 0xD0: return 2;
        default: break;
    }
    if (status == 0xF2)
        return 3;
    if (status == 0xF1 || status == 0xF3)
        return 2;
    return 1;
}

void MidiInputParser::collectSysex (const std::uint8_t* data, int size, int& pos, double timeSeconds, Sink& sink)
{
    if (data[pos] == 0xF0)
    {
        pending.clear();
        pendingTime = timeSeconds;
        discarding = false;
    }
    bool ended = false;
    while (pos < size)
    {
        const auto byte = data[pos];
        if (byte < 0x80 || pending.empty() || byte == 0xF7)
        {
            ++pos;
            if (! discarding)
            {
                if ((int) pending.size() >= kMaxSysexBytes)
                {
                    // Too long to be a message of any controller: drop it and
                    // skip its data up to the next status byte.
                    pending.clear();
                    discarding = true;
                    ++droppedSysex;
                }
                else
                    pending.push_back (byte);
            }
            if (byte == 0xF7)
            {
                discarding = false;
                ended = true;
                break;
            }
        }
        else if (isRealtime (byte))
        {
            ++pos;
            sink.message (&byte, 1, timeSeconds);
        }
        else
        {
            // Any other status byte abandons the collection; the caller goes
            // on with a short message from this byte.
            pending.clear();
            discarding = false;
            break;
        }
    }
    if (! pending.empty())
    {
        if (ended)
        {
            sink.message (pending.data(), (int) pending.size(), pendingTime);
            pending.clear();
        }
        else
            sink.partialSysex (pending.data(), (int) pending.size(), pendingTime);
    }
    runningStatus = 0;
}

void MidiInputParser::parse (const std::uint8_t* data, int size, double timeSeconds, Sink& sink)
{
    int pos = 0;
    while (pos < size)
    {
        if (! pending.empty() || discarding || data[pos] == 0xF0)
        {
            if (discarding && data[pos] >= 0x80 && data[pos] != 0xF7 && ! isRealtime (data[pos]))
                discarding = false; // a new status byte ends the skipping
            else
            {
                collectSysex (data, size, pos, timeSeconds, sink);
                continue;
            }
        }

        std::uint8_t message[3] = {};
        int used = 0, length = 0;
        while (pos < size)
        {
            const auto byte = data[pos];
            if (byte >= 0xF8)
            {
                ++pos;
                sink.message (&byte, 1, timeSeconds);
                continue;
            }
            if (used == 0)
            {
                if (byte < 0x80)
                {
                    if (runningStatus < 0x80)
                        break; // a data byte without any status: the rest of the packet is dropped
                    message[used++] = runningStatus;
                    length = messageLength (runningStatus);
                    continue; // the data byte is taken on the next turn
                }
                if (byte == 0xF0)
                    break;
                message[used++] = byte;
                length = messageLength (byte);
                ++pos;
            }
            else if (byte >= 0x80)
                break; // a status byte cuts the message short
            else
            {
                message[used++] = byte;
                ++pos;
            }
            if (used == length)
                break;
        }
        if (used == 0)
        {
            if (pos < size && data[pos] == 0xF0)
                continue;
            return;
        }
        if (used < length)
        {
            // Cut short by a status byte or the end of the packet.
            if (pos >= size)
                return;
            continue;
        }
        sink.message (message, used, timeSeconds);
        if (message[0] < 0xF0)
            runningStatus = message[0];
        else if (message[0] < 0xF8)
            runningStatus = 0;
    }
}

} // namespace platform
