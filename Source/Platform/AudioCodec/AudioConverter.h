#pragma once

#include "AudioCodecTypes.h"

#include <cstdint>
#include <memory>

namespace platform
{

// Decodes compressed audio packets (AAC, MPEG audio layers I to III, Apple
// Lossless) to interleaved linear PCM. The caller finds the packets in its
// own container code and hands them over one at a time, either through an
// input callback (fillComplexBuffer) or directly (decodePacket).
//
// Output formats: packed signed integers of 16, 24 (three bytes) or 32 bits,
// little-endian, or 32-bit floats, interleaved. Integer output rounds to the
// nearest value and clips. When the decoded stream has fewer channels than the
// output, the last decoded channel repeats (mono fills both sides of stereo);
// when it has more, the first ones are taken. The converter does not change
// the sample rate: frames come out at the rate the decoder produces.
//
// Magic cookies: for AAC the AudioSpecificConfig; for Apple Lossless the
// 24-byte ALAC specific configuration, with or without the 'frma' and 'alac'
// atom headers in front of it. MPEG audio needs none.
//
// Threads: one thread at a time per converter; the input callback runs on the
// caller's thread inside fillComplexBuffer. Different converters are
// independent.
class AudioConverter
{
public:
    // One buffer of compressed input handed over by the input callback.
    struct InputBuffer
    {
        const void* data = nullptr;
        std::uint32_t byteSize = 0;
        std::uint32_t channels = 0;
    };

    // Asked for `ioPacketCount` packets (always 1); sets it to the number of
    // packets supplied (0 or 1), the buffer and, optionally, a description of
    // the packet within the buffer. A non-zero status, or no packet, ends the
    // conversion; fillComplexBuffer then returns that status.
    using InputDataProc = AudioStatus (*) (AudioConverter& converter, std::uint32_t& ioPacketCount,
                                           InputBuffer& buffer,
                                           const AudioPacketDescription** packetDescription,
                                           void* userData);

    // A converter from `input` (a compressed format) to `output` (linear PCM).
    // kAudioFormatUnsupportedError when either side is not supported.
    static AudioStatus create (const AudioStreamDescription& input, const AudioStreamDescription& output,
                               std::unique_ptr<AudioConverter>& converter);

    ~AudioConverter();

    // Configures the decoder with the stream's magic cookie (see above).
    // kAudioBadPropertyError when the decoder refuses the configuration.
    AudioStatus setDecompressionMagicCookie (const void* cookie, std::uint32_t byteSize);

    // Frames dropped from the start of the decoded stream after creation and
    // after every reset; trailing frames are kept as they are. Both 0 unless
    // set.
    AudioStatus setPrimeInfo (std::uint32_t leadingFrames, std::uint32_t trailingFrames);

    // Forgets all decoder history and any decoded frames not yet delivered.
    AudioStatus reset();

    // Fills `output` with up to `ioFrameCount` frames, pulling packets from
    // `inputProc` as needed; never writes more than `outputByteCapacity`
    // bytes. On return `ioFrameCount` and `bytesWritten` tell what was
    // produced. Decoded frames beyond the request wait for the next call.
    AudioStatus fillComplexBuffer (InputDataProc inputProc, void* userData, std::uint32_t& ioFrameCount,
                                   void* output, std::uint32_t outputByteCapacity,
                                   std::uint32_t& bytesWritten);

    // As fillComplexBuffer, for a converter made with 16-bit output of one or
    // two channels, but writes each frame as two floats, left then right:
    // each 16-bit sample that fillComplexBuffer would write, as a float,
    // times `leftScale` or `rightScale` (a mono output's sample on both
    // sides). Writes at most `frameCapacity` frames; `ioFrameCount` tells how
    // many it wrote. kAudioFormatUnsupportedError for any other output.
    AudioStatus fillComplexBufferAsScaledStereo (InputDataProc inputProc, void* userData, std::uint32_t& ioFrameCount,
                                                 float* stereoOutput, std::uint32_t frameCapacity, float leftScale,
                                                 float rightScale);

    // Decodes one packet and writes at most `frameCapacity` of its frames;
    // frames beyond the capacity are dropped. `framesDecoded` is 0 when the
    // packet produced no output.
    AudioStatus decodePacket (const void* packet, std::uint32_t byteSize, void* output,
                              std::uint32_t frameCapacity, std::uint32_t& framesDecoded);

    const AudioStreamDescription& getInputDescription() const noexcept;
    const AudioStreamDescription& getOutputDescription() const noexcept;

    // Decodes `packet` with a fresh decoder configured by `cookie` and
    // describes the stream it produces: rate, channels and frames per packet
    // (the input's format identifier is kept). This is how a stream's real
    // rate is learnt when its configuration leaves it open, such as AAC whose
    // spectral band replication is signalled only inside the packets.
    static AudioStatus describeDecodedStream (const AudioStreamDescription& input, const void* cookie,
                                              std::uint32_t cookieSize, const void* packet,
                                              std::uint32_t packetSize, AudioStreamDescription& decoded);

    // The linear PCM description of interleaved packed signed integers.
    static AudioStreamDescription makeIntegerPcmDescription (double sampleRate, std::uint32_t channels,
                                                             std::uint32_t bitsPerChannel);

    AudioConverter (const AudioConverter&) = delete;
    AudioConverter& operator= (const AudioConverter&) = delete;

private:
    struct Decoder;

    explicit AudioConverter (std::unique_ptr<Decoder> decoder);

    std::unique_ptr<Decoder> decoder;
};

} // namespace platform
