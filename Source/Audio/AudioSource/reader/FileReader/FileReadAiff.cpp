/*
 * Checks an AIFF or AIFF-C header and derives from it what the PCM base class needs to read
 * samples: format, byte order, start and length. analyze walks the chunks with one cursor, first
 * to COMM and then on to SSND, and a refusal along the way returns false.
 */
#include "FileReadAiff.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace vqxfrm
{

namespace
{
// Channel count 2 bytes, frame count 4, sample size 2 and rate 10. The frame count is not used;
// the length comes from the sound chunk.
constexpr int kCommBytesRead = 18;
constexpr std::uint32_t kCommSizeWithCompressionType = 22;
} // namespace

double FileReadAiff::extendedToDouble (const std::uint8_t* b) noexcept
{
    const bool negative = (b[0] & 0x80) != 0;
    const int exponent = ((b[0] & 0x7F) << 8) | b[1];
    const std::uint32_t high = readUInt32 (b + 2, true);
    const std::uint32_t low = readUInt32 (b + 6, true);

    // The exponent bias is 16383 and the 64-bit mantissa carries its integer bit, so the high word
    // is scaled by 2^(exponent - 16414) and the low word by 2^32 less. For 44100 the exponent is
    // 16398 and the high word 44100 x 65536, scaled by 2^-16. A NaN also comes out as infinity,
    // which analyze refuses.
    double value = 0.0;
    if (exponent == 0 && high == 0 && low == 0)
        value = 0.0;
    else if (exponent == 0x7FFF)
        value = std::numeric_limits<double>::infinity();
    else
        value = std::ldexp ((double) high, exponent - 16414) + std::ldexp ((double) low, exponent - 16446);

    return negative ? -value : value;
}

bool FileReadAiff::analyze()
{
    dataStart = 0;
    bigEndianSamples = true;

    std::uint8_t form[12];
    if (! readAt (0, form, 12) || std::memcmp (form, "FORM", 4) != 0
        || (std::memcmp (form + 8, "AIFF", 4) != 0 && std::memcmp (form + 8, "AIFC", 4) != 0))
    {
        VQX_CHECK_FAILED ("analyze");
        return false;
    }
    const bool isAifc = std::memcmp (form + 8, "AIFC", 4) == 0;

    std::int64_t cursor = 12;
    ChunkHeader header;
    if (! findChunk (cursor, "COMM", header, true))
    {
        VQX_CHECK_FAILED ("analyze");
        return false;
    }

    std::uint8_t comm[kCommBytesRead];
    if (! readAt (cursor + 8, comm, kCommBytesRead))
    {
        VQX_CHECK_FAILED ("analyze");
        return false;
    }

    const auto channels = readUInt16 (comm, true);
    const auto bits = readUInt16 (comm + 6, true);
    const double rate = extendedToDouble (comm + 8);

    // Rates that do not fit a positive int32 (infinity, NaN, 0, negative)
    // cannot be converted to one without undefined behaviour.
    if (channels == 0 || channels > 2 || (bits != 16 && bits != 24)
        || ! std::isfinite (rate) || rate < 1.0 || rate > (double) std::numeric_limits<std::int32_t>::max())
    {
        VQX_CHECK_FAILED ("analyze");
        return false;
    }

    setPcmFormat ((std::int32_t) rate, channels, bits);

    // An AIFF-C file whose COMM chunk is too short for a compression type keeps the big-endian
    // default.
    if (isAifc && header.size >= kCommSizeWithCompressionType)
    {
        char compression[4];
        if (! readAt (cursor + 8 + kCommBytesRead, compression, 4))
        {
            VQX_CHECK_FAILED ("analyze");
            return false;
        }
        if (std::memcmp (compression, "sowt", 4) == 0)
            bigEndianSamples = false;
        else if (std::memcmp (compression, "NONE", 4) != 0 && std::memcmp (compression, "twos", 4) != 0)
        {
            VQX_CHECK_FAILED ("analyze");
            return false;
        }
    }

    skipChunk (cursor, header.size);
    if (! findChunk (cursor, "SSND", header, true) || header.size == 0)
    {
        length = 0;
        VQX_CHECK_FAILED ("analyze");
        return false;
    }

    // The chunk's offset and block-size fields come before the samples.
    dataStart = cursor + 16;
    // A size of 4008 leaves 4000 bytes, or 1000 frames of 16-bit stereo; sizes below 8 count as no
    // data.
    const std::int64_t claimed = header.size >= 8 ? (std::int64_t) header.size - 8 : 0;
    length = framesPresent (dataStart, claimed);
    // A claim of less than one frame is accepted as an empty file; a claim of at least one frame
    // with none present is refused.
    if (length == 0 && claimed >= (std::int64_t) (channels * bytesPerSample))
    {
        VQX_CHECK_FAILED ("analyze");
        return false;
    }
    return true;
}

AbstractReader* FileReadAiffFactory::createReader (const juce::String& location)
{
    if (locationEndsWith (location, ".AIF") || locationEndsWith (location, ".AIFF"))
        return new FileReadAiff();
    return nullptr;
}

} // namespace vqxfrm
