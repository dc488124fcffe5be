#pragma once

#include "Source/controller/FirmwareImage.h"
#include "Source/controller/FirmwareLink.h"
#include "Source/controller/ModelFWUpdater.h"
#include "Source/Platform/Midi/LoopbackMidi.h"

#include <mutex>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace firmwaretest
{

// A valid image of pseudo-random bytes with the given version text and date
// stamp and a correct CRC.
inline juce::MemoryBlock makeImage (const char* versionText = "1.23",
                                    std::uint32_t dateStamp = 0x20261216, std::uint32_t seed = 1)
{
    juce::MemoryBlock image (djplay::FirmwareImage::kSize);
    auto* bytes = static_cast<std::uint8_t*> (image.getData());
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < image.getSize(); ++i)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = static_cast<std::uint8_t> (x);
    }
    std::memcpy (bytes + djplay::FirmwareImage::kVersionOffset, versionText, 4);
    for (int i = 0; i < 4; ++i)
        bytes[djplay::FirmwareImage::kDateStampOffset + i] = static_cast<std::uint8_t> (dateStamp >> (24 - 8 * i));
    const auto crc = djplay::FirmwareImage::crc16Xmodem (bytes, djplay::FirmwareImage::kCrcOffset);
    bytes[djplay::FirmwareImage::kCrcOffset] = static_cast<std::uint8_t> (crc & 0xFF);
    bytes[djplay::FirmwareImage::kCrcOffset + 1] = static_cast<std::uint8_t> (crc >> 8);
    return image;
}

// A controller on the far side of the firmware link: it answers "@" to each
// step, "B" with its version to 01, "C" twice and then "E" to a block's
// polls (or at once, verifiedAtChecksum), and rebuilds the memory it was
// sent from the block headers and data units. `script` may replace any
// answer (nullopt: stay silent).
class TestController : public djplay::FirmwareLink
{
public:
    struct Message
    {
        std::uint8_t command;
        juce::MemoryBlock payload;
    };
    struct Answer
    {
        std::uint8_t command;
        juce::MemoryBlock bytes;
    };
    using Script = std::function<std::optional<std::optional<Answer>> (const Message&)>;

    explicit TestController (const djplay::FWModel& modelIn, const char* versionText = "1.22",
                             std::uint32_t dateStampIn = 0x20250101)
        : model (modelIn), memory (djplay::FirmwareImage::kSize, true), dateStamp (dateStampIn)
    {
        std::memcpy (version, versionText, 4);
    }

    void sendFirmwareMessage (std::uint8_t command, const juce::MemoryBlock& payload) override
    {
        sent.push_back ({ command, payload });
        const auto& message = sent.back();
        if (script)
            if (auto replaced = script (message))
            {
                if (*replaced)
                    pending.push_back (**replaced);
                return;
            }
        const auto* p = static_cast<const std::uint8_t*> (payload.getData());
        switch (p[0])
        {
            case 0x01:
            {
                std::uint8_t b[10] = { 'B', std::uint8_t (dateStamp >> 24), std::uint8_t (dateStamp >> 16),
                                       std::uint8_t (dateStamp >> 8), std::uint8_t (dateStamp), 0,
                                       version[0], version[1], version[2], version[3] };
                answer (command, { b, 10 });
                return;
            }
            case 0x02:
                cursor = nibbles (p + 1, 8);
                blockStart = cursor;
                polls = 0;
                break;
            case 0x03:
                receiveUnit (p + 1, static_cast<int> (payload.getSize()) - 1);
                break;
            case 0x04:
            {
                std::uint32_t sum = 0;
                for (auto a = blockStart; a < cursor; ++a)
                    sum += static_cast<const std::uint8_t*> (memory.getData())[a];
                checksumsMatched += nibbles (p + 1, 8) == sum ? 1 : 0;
                ++checksums;
                if (verifiedAtChecksum)
                {
                    answer (command, { "@", 1 });
                    answer (command, { "E", 1 });
                    return;
                }
                break;
            }
            case 0x05:
                if (! verifiedAtChecksum) // else the block is verified already
                    answer (command, { ++polls > 2 ? "E" : "C", 1 });
                return;
            case 0x06:
                return;
            default:
                break;
        }
        answer (command, { "@", 1 });
    }

    void enterFirmwareMode() override { ++firmwareModeEntries; }
    void reconnect() override { ++reconnects; }

    // Hands the next queued answer to the updater; false when none is queued.
    bool deliverOne (djplay::ModelFWUpdater& updater)
    {
        if (pending.empty())
            return false;
        auto next = std::move (pending.front());
        pending.pop_front();
        updater.handleAnswer (next.command, next.bytes);
        return true;
    }

    // Answers until the updater waits for nothing; poll timers fire as soon
    // as no answer is queued.
    void run (djplay::ModelFWUpdater& updater)
    {
        for (;;)
        {
            if (deliverOne (updater))
                continue;
            if (updater.isTimerRunning (djplay::ModelFWUpdater::kPollTimer))
            {
                updater.timerCallback (djplay::ModelFWUpdater::kPollTimer);
                continue;
            }
            return;
        }
    }

    int countSent (std::uint8_t code) const
    {
        int n = 0;
        for (const auto& m : sent)
            n += static_cast<const std::uint8_t*> (m.payload.getData())[0] == code ? 1 : 0;
        return n;
    }

    static std::uint32_t nibbles (const std::uint8_t* p, int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value |= std::uint32_t (p[i] & 0x0F) << (4 * i);
        return value;
    }

    const djplay::FWModel& model;
    juce::MemoryBlock memory;
    std::vector<Message> sent;
    std::deque<Answer> pending;
    Script script;
    // The block is verified as soon as its checksum is acknowledged ("E"
    // right behind the "@") and polls go unanswered, so no poll waits on the
    // updater's 100 ms timer.
    bool verifiedAtChecksum = false;
    int firmwareModeEntries = 0, reconnects = 0, checksums = 0, checksumsMatched = 0;

private:
    void answer (std::uint8_t command, juce::MemoryBlock bytes) { pending.push_back ({ command, std::move (bytes) }); }

    void receiveUnit (const std::uint8_t* p, int size)
    {
        auto* out = static_cast<std::uint8_t*> (memory.getData());
        if (model.nibbleUnits)
        {
            for (int i = 0; i + 1 < size; i += 2)
                out[cursor++] = static_cast<std::uint8_t> (p[i] | (p[i + 1] << 4));
            return;
        }
        for (int i = 0; i + 4 < size; i += 5)
        {
            const std::uint32_t w = (std::uint32_t (p[i]) << 28) | (std::uint32_t (p[i + 1]) << 21)
                                    | (std::uint32_t (p[i + 2]) << 14) | (std::uint32_t (p[i + 3]) << 7) | p[i + 4];
            for (int b = 0; b < 4; ++b)
                out[cursor++] = static_cast<std::uint8_t> (w >> (8 * b));
        }
    }

    std::uint8_t version[4];
    std::uint32_t dateStamp;
    std::uint32_t cursor = 0, blockStart = 0;
    int polls = 0;
};

// The test controller plugged into the loopback MIDI back-end: it reads the
// firmware messages the system sends to its destination (header bytes up to
// the command byte at index 9, the payload, F7), answers through its source
// in the same framing, and keeps the packet sizes of every data unit.
// Everything else the system sends (lamps, keep-alive) is ignored.
//
// Threads: the loopback calls it on the sending thread; read the results
// with `locked` once the transfer has ended.
class LoopbackFirmwareController
{
public:
    LoopbackFirmwareController (platform::LoopbackMidi& midiIn, const juce::String& nameIn, const djplay::FWModel& model,
                                const char* versionText = "1.22", std::uint32_t dateStamp = 0x20250101)
        : midi (midiIn), name (nameIn), controller (model, versionText, dateStamp)
    {
        midi.setWatcher ([this] (const juce::String& to, const platform::MidiPacketList& packets) {
            if (to == name)
                received (packets);
        });
    }

    ~LoopbackFirmwareController() { midi.setWatcher (nullptr); }

    template <typename Fn>
    auto locked (Fn&& fn)
    {
        const std::lock_guard<std::mutex> held (lock);
        return fn (controller, unitPackets);
    }

private:
    void received (const platform::MidiPacketList& packets)
    {
        std::vector<std::uint8_t> bytes;
        std::vector<int> sizes;
        for (const auto& packet : packets)
        {
            bytes.insert (bytes.end(), packet.begin(), packet.end());
            sizes.push_back (static_cast<int> (packet.size()));
        }
        if (bytes.size() < 12 || bytes[0] != 0xF0 || (bytes[9] & 0xF0) != 0x70 || bytes.back() != 0xF7)
            return;
        const std::lock_guard<std::mutex> held (lock);
        const juce::MemoryBlock payload (bytes.data() + 10, bytes.size() - 11);
        if (bytes[10] == 0x03)
            unitPackets.push_back (sizes);
        controller.sendFirmwareMessage (bytes[9], payload);
        for (const auto& answer : controller.pending)
        {
            std::vector<std::uint8_t> framed (bytes.begin(), bytes.begin() + 9);
            framed.push_back (answer.command);
            const auto* data = static_cast<const std::uint8_t*> (answer.bytes.getData());
            framed.insert (framed.end(), data, data + answer.bytes.getSize());
            framed.push_back (0xF7);
            midi.play (name, framed);
        }
        controller.pending.clear();
    }

    platform::LoopbackMidi& midi;
    const juce::String name;
    std::mutex lock;
    TestController controller;
    std::vector<std::vector<int>> unitPackets;
};

struct ListenerRecord : djplay::FWUpdater::Listener
{
    std::vector<std::pair<int, int>> versions;
    std::vector<int> statuses;
    std::vector<float> progress;

    void fwVersion (int version, int dateStamp) override { versions.emplace_back (version, dateStamp); }
    void fwUpdateStatus (int status) override { statuses.push_back (status); }
    void fwUpdateProgress (float p) override { progress.push_back (p); }
};

} // namespace firmwaretest
