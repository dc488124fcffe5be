#pragma once

#include <cstdint>

// Types of the platform codec layer: stream and packet descriptions, format
// identifiers and the status codes that its operations return. They are
// shaped after what the packet-decoding readers pass to and expect from the
// platform's audio converters; the values of the identifiers and codes are
// four-character codes, first character in the most significant byte.
namespace platform
{

// 0 is success; every other value names a failure.
using AudioStatus = std::int32_t;

constexpr AudioStatus kAudioNoError = 0;
constexpr AudioStatus kAudioFormatUnsupportedError = 0x666D743F;      // 'fmt?'
constexpr AudioStatus kAudioBadPropertyError = 0x2170726F;            // '!pro': argument out of range
constexpr AudioStatus kAudioCodecBadDataError = 0x62616461;           // 'bada': a packet the decoder rejects
constexpr AudioStatus kAudioCodecUnspecifiedError = 0x77686174;       // 'what'
constexpr AudioStatus kAudioConverterOutputTooSmallError = 0x6F757473; // 'outs'

// Format identifiers.
constexpr std::uint32_t kAudioFormatLinearPCM = 0x6C70636D;     // 'lpcm'
constexpr std::uint32_t kAudioFormatMPEG4AAC = 0x61616320;      // 'aac '
constexpr std::uint32_t kAudioFormatMPEG4AAC_HE = 0x61616368;   // 'aach'
constexpr std::uint32_t kAudioFormatMPEG4AAC_LD = 0x6161636C;   // 'aacl'
constexpr std::uint32_t kAudioFormatMPEG4AAC_HE_V2 = 0x61616370; // 'aacp'
constexpr std::uint32_t kAudioFormatMPEG4AAC_Spatial = 0x61616373; // 'aacs'
constexpr std::uint32_t kAudioFormatMPEGLayer1 = 0x2E6D7031;    // '.mp1'
constexpr std::uint32_t kAudioFormatMPEGLayer2 = 0x2E6D7032;    // '.mp2'
constexpr std::uint32_t kAudioFormatMPEGLayer3 = 0x2E6D7033;    // '.mp3'
constexpr std::uint32_t kAudioFormatAppleLossless = 0x616C6163; // 'alac'

// Linear PCM flags.
constexpr std::uint32_t kLinearPCMFormatFlagIsFloat = 1;
constexpr std::uint32_t kLinearPCMFormatFlagIsSignedInteger = 4;
constexpr std::uint32_t kLinearPCMFormatFlagIsPacked = 8;

// One stream's format (40 bytes). For linear PCM every field is set; for a
// compressed format the rate, the format identifier, the channel count and,
// when known, the frames per packet.
struct AudioStreamDescription
{
    double sampleRate = 0.0;       // Hz
    std::uint32_t formatId = 0;
    std::uint32_t formatFlags = 0;
    std::uint32_t bytesPerPacket = 0;
    std::uint32_t framesPerPacket = 0;
    std::uint32_t bytesPerFrame = 0;
    std::uint32_t channelsPerFrame = 0;
    std::uint32_t bitsPerChannel = 0;
    std::uint32_t reserved = 0;
};

static_assert (sizeof (AudioStreamDescription) == 40);

// Where one compressed packet lies in a buffer of packets.
struct AudioPacketDescription
{
    std::int64_t startOffset = 0;       // bytes from the start of the buffer
    std::uint32_t variableFrames = 0;   // 0 when the format has constant frames per packet
    std::uint32_t dataByteSize = 0;
};

// Whether `formatId` is one of the AAC family.
constexpr bool isAacFormat (std::uint32_t formatId) noexcept
{
    return formatId == kAudioFormatMPEG4AAC || formatId == kAudioFormatMPEG4AAC_HE
        || formatId == kAudioFormatMPEG4AAC_LD || formatId == kAudioFormatMPEG4AAC_HE_V2
        || formatId == kAudioFormatMPEG4AAC_Spatial;
}

// Whether `formatId` is MPEG audio layer I, II or III.
constexpr bool isMpegAudioFormat (std::uint32_t formatId) noexcept
{
    return formatId == kAudioFormatMPEGLayer1 || formatId == kAudioFormatMPEGLayer2
        || formatId == kAudioFormatMPEGLayer3;
}

} // namespace platform
