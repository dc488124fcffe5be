#pragma once

#include <cstdint>
#include <vector>

namespace platform
{

// Turns the bytes of the packets arriving at one MIDI input into complete
// messages: running status, real-time bytes (F8, FA..FF) delivered at once
// wherever they stand, system-exclusive messages collected across packets
// and packet lists and stamped with the arrival time of their first byte.
// A system-exclusive message that grows past kMaxSysexBytes without its F7
// is dropped whole and counted; its remaining data bytes are skipped.
//
// Threads: one thread at a time (the back-end's delivery thread).
class MidiInputParser
{
public:
    static constexpr int kMaxSysexBytes = 64 * 1024;

    class Sink
    {
    public:
        virtual ~Sink() = default;
        // A complete message; time in seconds.
        virtual void message (const std::uint8_t* data, int size, double timeSeconds) = 0;
        // The system-exclusive bytes collected so far, at the end of a packet
        // that did not finish the message.
        virtual void partialSysex (const std::uint8_t* /*data*/, int /*size*/, double /*timeSeconds*/) {}
    };

    MidiInputParser();

    // One packet's bytes, arrived at timeSeconds.
    void parse (const std::uint8_t* data, int size, double timeSeconds, Sink& sink);

    // System-exclusive messages dropped for their size.
    std::uint64_t getDroppedSysexCount() const noexcept { return droppedSysex; }

    // The number of bytes a message starting with `status` holds (1 for a
    // byte that is no channel or common status).
    static int messageLength (std::uint8_t status) noexcept;

private:
    void collectSysex (const std::uint8_t* data, int size, int& pos, double timeSeconds, Sink& sink);

    std::vector<std::uint8_t> pending; // the system-exclusive message being collected
    double pendingTime = 0.0;
    bool discarding = false; // skipping the rest of an oversized system-exclusive message
    std::uint8_t runningStatus = 0;
    std::uint64_t droppedSysex = 0;
};

} // namespace platform
