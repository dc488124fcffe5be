#include "FileReadWav.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <cstring>

namespace vqxfrm
{

namespace
{
constexpr std::uint16_t kFormatIntegerPcm = 1;
constexpr int kFmtBytesRead = 18;
} // namespace

bool FileReadWav::analyze()
{
    dataStart = 0;
    bigEndianSamples = false;

    std::uint8_t riff[12];
    if (! readAt (0, riff, 12) || std::memcmp (riff, "RIFF", 4) != 0 || std::memcmp (riff + 8, "WAVE", 4) != 0)
    {
        VQX_CHECK_FAILED ("analyze");
        return false;
    }

    std::int64_t cursor = 12;
    ChunkHeader header;
    if (! findChunk (cursor, "fmt ", header, false))
    {
        VQX_CHECK_FAILED ("analyze");
        return false;
    }

    std::uint8_t fmt[kFmtBytesRead];
    if (! readAt (cursor + 8, fmt, kFmtBytesRead))
    {
        VQX_CHECK_FAILED ("analyze");
        return false;
    }

    const auto formatTag = readUInt16 (fmt, false);
    const auto channels = readUInt16 (fmt + 2, false);
    const auto rate = (std::int32_t) readUInt32 (fmt + 4, false);
    const auto bits = readUInt16 (fmt + 14, false);

    // A rate of 0 (or one past the int32 range) could only divide by zero
    // further down the chain.
    if (channels == 0 || channels > 2 || formatTag != kFormatIntegerPcm || (bits != 16 && bits != 24) || rate <= 0)
    {
        VQX_CHECK_FAILED ("analyze");
        return false;
    }

    setPcmFormat (rate, channels, bits);

    skipChunk (cursor, header.size);
    if (! findChunk (cursor, "data", header, false))
    {
        VQX_CHECK_FAILED ("analyze");
        return false;
    }

    dataStart = cursor + 8;
    // A data chunk claiming more than the file holds is cut to the frames
    // present, so the length is what can be played.
    length = framesPresent (dataStart, header.size);
    if (length == 0 && header.size >= (std::uint32_t) (channels * bytesPerSample))
    {
        VQX_CHECK_FAILED ("analyze");
        return false;
    }
    return true;
}

AbstractReader* FileReadWavFactory::createReader (const juce::String& location)
{
    if (locationEndsWith (location, ".WAV"))
        return new FileReadWav();
    return nullptr;
}

} // namespace vqxfrm
