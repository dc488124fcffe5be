/*
 * Turns MIDI bytes into ALSA sequencer events and back, with one alsa-lib parser for each
 * direction. Bytes go in one at a time and each event is handed on as it completes, in send with
 * the addressing added. The encoder keeps a half-received message between calls until reset, while
 * decoding starts afresh with each event.
 */
#include "AlsaMidiCodec.h"

namespace platform
{

AlsaMidiCodec::AlsaMidiCodec()
{
    if (snd_midi_event_new (kSysexChunkBytes, &encoder) < 0)
        encoder = nullptr;
    if (snd_midi_event_new (kSysexChunkBytes, &decoder) < 0)
        decoder = nullptr;
    if (decoder != nullptr)
        snd_midi_event_no_status (decoder, 1);
    if (encoder != nullptr)
        snd_midi_event_no_status (encoder, 1);
}

AlsaMidiCodec::~AlsaMidiCodec()
{
    if (encoder != nullptr)
        snd_midi_event_free (encoder);
    if (decoder != nullptr)
        snd_midi_event_free (decoder);
}

void AlsaMidiCodec::reset()
{
    if (encoder != nullptr)
        snd_midi_event_reset_encode (encoder);
    if (decoder != nullptr)
        snd_midi_event_reset_decode (decoder);
}

void AlsaMidiCodec::encode (const std::uint8_t* data, int size,
                            const std::function<void (const snd_seq_event_t&)>& onEvent)
{
    if (encoder == nullptr)
        return;
    // A 600-byte system-exclusive message gives events of 256, 256 and 88 bytes. The callback has
    // to use each before it returns, as later bytes overwrite the data.
    for (int i = 0; i < size; ++i)
    {
        snd_seq_event_t event;
        snd_seq_ev_clear (&event);
        // 1: the byte completed an event (or filled a system-exclusive chunk).
        if (snd_midi_event_encode_byte (encoder, data[i], &event) == 1 && event.type != SND_SEQ_EVENT_NONE)
            onEvent (event);
    }
}

void AlsaMidiCodec::send (snd_seq_t* seq, int port, const std::uint8_t* data, int size)
{
    encode (data, size, [seq, port] (const snd_seq_event_t& encoded) {
        // The copy is shallow: system-exclusive data still lies in the encoder, so the event has
        // to go out at once.
        auto event = encoded;
        snd_seq_ev_set_source (&event, (unsigned char) port);
        snd_seq_ev_set_subs (&event);
        snd_seq_ev_set_direct (&event);
        snd_seq_event_output_direct (seq, &event);
    });
}

std::vector<std::uint8_t> AlsaMidiCodec::decode (const snd_seq_event_t& event)
{
    std::vector<std::uint8_t> bytes;
    if (decoder == nullptr)
        return bytes;
    // System-exclusive data can be longer than the 16-byte buffer below, so it is copied straight
    // from the event; chunks are not joined.
    if (event.type == SND_SEQ_EVENT_SYSEX)
    {
        const auto* from = static_cast<const std::uint8_t*> (event.data.ext.ptr);
        bytes.assign (from, from + event.data.ext.len);
        return bytes;
    }
    std::uint8_t buffer[16];
    snd_midi_event_reset_decode (decoder);
    const long written = snd_midi_event_decode (decoder, buffer, sizeof (buffer), &event);
    if (written > 0)
        bytes.assign (buffer, buffer + written);
    return bytes;
}

} // namespace platform
