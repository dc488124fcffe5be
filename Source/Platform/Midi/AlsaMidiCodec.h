#pragma once

#include <alsa/asoundlib.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace platform
{

// MIDI bytes to sequencer events and back, through alsa-lib's MIDI event
// parser (which needs no sequencer). Running status is neither assumed on
// encoding nor produced on decoding. A long system-exclusive message is
// encoded as several events of at most kSysexChunkBytes each.
//
// Threads: one thread at a time.
class AlsaMidiCodec
{
public:
    static constexpr int kSysexChunkBytes = 256;

    AlsaMidiCodec();
    ~AlsaMidiCodec();
    AlsaMidiCodec (const AlsaMidiCodec&) = delete;
    AlsaMidiCodec& operator= (const AlsaMidiCodec&) = delete;

    bool isValid() const noexcept { return encoder != nullptr && decoder != nullptr; }

    // Every complete event the bytes make (a system-exclusive event's data
    // points into the codec and lasts until the next call).
    void encode (const std::uint8_t* data, int size, const std::function<void (const snd_seq_event_t&)>& onEvent);
    // Encodes the bytes and sends each event at once from a port of the
    // sequencer to its subscribers.
    void send (snd_seq_t* seq, int port, const std::uint8_t* data, int size);
    // The bytes of one event; empty for an event that carries no MIDI.
    std::vector<std::uint8_t> decode (const snd_seq_event_t& event);
    // Forgets a half-encoded message.
    void reset();

private:
    snd_midi_event_t* encoder = nullptr;
    snd_midi_event_t* decoder = nullptr;
};

} // namespace platform
