/*
 * Walks chunked audio headers and turns interleaved 16- or 24-bit integer samples into stereo
 * float frames. Header parsing goes through readAt, which moves the one stream that read also
 * uses, so read sets its own position before it decodes. setPcmFormat has to run before
 * framesPresent and read, because both divide by or size their work from the channel count and
 * bytes per sample. In read, raw bytes go from the stream into scratch and through convertFrames
 * into the destination, and whatever was not delivered becomes silence.
 */
#include "PcmFileReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vqxfrm
{

// Compares exactly four bytes, since id has no terminator; padding spaces in an identifier count.
bool PcmFileReader::ChunkHeader::is (const char* fourCharacters) const noexcept
{
    return std::memcmp (id, fourCharacters, 4) == 0;
}

// Bytes 44 AC give 0xAC44 = 44100 when little-endian.
std::uint16_t PcmFileReader::readUInt16 (const std::uint8_t* b, bool bigEndian) noexcept
{
    return bigEndian ? (std::uint16_t) ((b[0] << 8) | b[1]) : (std::uint16_t) ((b[1] << 8) | b[0]);
}

std::uint32_t PcmFileReader::readUInt32 (const std::uint8_t* b, bool bigEndian) noexcept
{
    // Each byte is widened before the shift: a byte of 0x80 or more shifted left by 24 would not
    // fit a signed int.
    if (bigEndian)
        return ((std::uint32_t) b[0] << 24) | ((std::uint32_t) b[1] << 16) | ((std::uint32_t) b[2] << 8) | b[3];
    return ((std::uint32_t) b[3] << 24) | ((std::uint32_t) b[2] << 16) | ((std::uint32_t) b[1] << 8) | b[0];
}

// On a short read the destination may already be partly overwritten, so callers use it only after
// true.
bool PcmFileReader::readAt (std::int64_t offset, void* destination, int numBytes)
{
    if (stream == nullptr || offset < 0)
        return false;
    stream->setPosition (offset);
    return stream->read (destination, numBytes) == numBytes;
}

bool PcmFileReader::readChunkHeader (std::int64_t offset, ChunkHeader& header, bool bigEndianSizes)
{
    std::uint8_t bytes[8];
    if (! readAt (offset, bytes, 8))
        return false;
    // The identifier is kept in file order whatever the byte order of the sizes; only the size
    // field depends on bigEndianSizes.
    std::memcpy (header.id, bytes, 4);
    header.size = readUInt32 (bytes + 4, bigEndianSizes);
    return true;
}

void PcmFileReader::skipChunk (std::int64_t& cursor, std::uint32_t size)
{
    // Widened to 64 bits so that a declared size near 4 GB cannot wrap the cursor backwards. A
    // chunk of size 5 at offset 12 ends at 25, or at 26 with its pad byte.
    cursor += 8 + (std::int64_t) size;
    if ((size & 1u) != 0)
    {
        std::uint8_t pad = 1;
        if (readAt (cursor, &pad, 1) && pad == 0)
            ++cursor;
    }
}

// On success the cursor stays on the found chunk's header, so its data begins at cursor + 8 and a
// search for a later chunk must skip this one first. On failure the header holds the last chunk
// that could be read, if there was one.
bool PcmFileReader::findChunk (std::int64_t& cursor, const char* id, ChunkHeader& header, bool bigEndianSizes)
{
    for (;;)
    {
        if (! readChunkHeader (cursor, header, bigEndianSizes))
            return false;
        if (header.is (id))
            return true;
        skipChunk (cursor, header.size);
    }
}

void PcmFileReader::setPcmFormat (std::int32_t rate, std::uint16_t channels, std::uint16_t bits)
{
    samplingRate = rate;
    numChannels = channels;
    bitsPerSample = bits;
    bytesPerSample = (std::uint16_t) (bits / 8);
    // The first cast makes the whole product 64-bit, and the cap below keeps it within the field:
    // 2 channels of 16 bits at 44100 give 1411200.
    const auto bitsPerSecond = (std::int64_t) channels * bits * rate;
    bitRate = (std::int32_t) std::min<std::int64_t> (bitsPerSecond, std::numeric_limits<std::int32_t>::max());
    scale = Float2 (1.0f / 2147483648.0f); // samples sit in the top bits of an int32
    // Room for one full chunk, 2048 bytes for 16-bit stereo. read checks for this size before it
    // decodes.
    scratch.assign ((size_t) kFramesPerChunk * channels * bytesPerSample, 0);
}

std::uint32_t PcmFileReader::framesPresent (std::int64_t dataOffset, std::int64_t claimedBytes)
{
    const std::int64_t inFile = std::max<std::int64_t> (stream->getTotalLength() - dataOffset, 0);
    // A size larger than the file is cut to what is there, so a placeholder of all bits set takes
    // in everything up to the end of the file.
    const std::int64_t bytes = std::clamp<std::int64_t> (claimedBytes, 0, inFile);
    const std::int64_t frameBytes = (std::int64_t) numChannels * bytesPerSample;
    const auto present = (std::uint32_t) std::min<std::int64_t> (bytes / frameBytes, std::numeric_limits<std::uint32_t>::max());

    // Placeholder sizes are left out here, or a streamed file would be reported as missing a huge
    // tail. With 4-byte frames, 4000 bytes claimed and 1002 in the file, 250 frames are present
    // and 750 are noted as missing.
    const bool declaresSize = claimedBytes > 0 && claimedBytes != 0xffffffffLL && claimedBytes != 0x7fffffffLL;
    if (declaresSize && claimedBytes > inFile && frameBytes > 0)
        noteMissingTail (present, claimedBytes / frameBytes - present);
    return present;
}

void PcmFileReader::read (std::int64_t firstFrame, Float2* destination, std::int32_t frameCount)
{
    if (destination == nullptr || frameCount <= 0)
        return;

    // Without a stream or a completed setPcmFormat the whole request is noted as unreadable and
    // answered with silence.
    const int frameBytes = numChannels * bytesPerSample;
    if (stream == nullptr || frameBytes <= 0 || scratch.size() < (size_t) kFramesPerChunk * (size_t) frameBytes)
    {
        noteUnreadable (firstFrame, frameCount);
        writeSilence (destination, frameCount);
        return;
    }

    // A request for 10 frames from -3 writes three silent frames here and goes on at frame 0.
    std::int32_t done = 0;
    while (done < frameCount && firstFrame + done < 0)
        destination[done++] = Float2();

    // One seek serves the whole request, as the reads below follow on from each other.
    const std::int64_t startFrame = firstFrame + done;
    if (done < frameCount && startFrame < (std::int64_t) length)
        stream->setPosition (dataStart + startFrame * frameBytes);

    while (done < frameCount)
    {
        const std::int64_t frame = firstFrame + done;
        if (frame >= (std::int64_t) length)
            break;

        // The bound by length keeps bytes stored after the sample data from being decoded as
        // sound.
        const int wanted = (int) std::min<std::int64_t> ({ (std::int64_t) kFramesPerChunk,
                                                           (std::int64_t) (frameCount - done),
                                                           (std::int64_t) length - frame });
        const int bytesRead = stream->read (scratch.data(), wanted * frameBytes);
        // An error result counts as 0 and a partial frame is dropped: 1023 bytes of 4-byte frames
        // give 255.
        const int framesRead = std::max (bytesRead, 0) / frameBytes;

        convertFrames (scratch.data(), destination + done, framesRead);
        done += framesRead;

        // After a short read the stream may stand in the middle of a frame, so reading on could
        // shift the channels.
        if (framesRead < wanted)
            break;
    }

    // Frames inside the length that the stream did not deliver: the file
    // ends early.
    noteUnreadable (firstFrame + done, frameCount - done);
    // Reached after a complete read too, then with a count of 0.
    writeSilence (destination + done, frameCount - done);
}

namespace
{
// A 16- or 24-bit sample placed in the most significant bits of an int32,
// zeros below.
template <int bytes, bool bigEndian>
inline std::int32_t placeInTopBits (const std::uint8_t* s) noexcept
{
    // Both depths end up on the same full scale, so one factor serves them. The 24-bit
    // little-endian bytes 00 00 80 become 0x80000000, which is -1.0 after a scale of 1/2^31. At
    // most 24 bits are significant, so the conversion to float is exact.
    std::uint32_t word = 0;
    if constexpr (bytes == 2)
        word = bigEndian ? ((std::uint32_t) s[0] << 24) | ((std::uint32_t) s[1] << 16)
                         : ((std::uint32_t) s[1] << 24) | ((std::uint32_t) s[0] << 16);
    else
        word = bigEndian ? ((std::uint32_t) s[0] << 24) | ((std::uint32_t) s[1] << 16) | ((std::uint32_t) s[2] << 8)
                         : ((std::uint32_t) s[2] << 24) | ((std::uint32_t) s[1] << 16) | ((std::uint32_t) s[0] << 8);
    return (std::int32_t) word;
}

#if defined(__SSE2__)
// 16-bit little-endian stereo frames four at a time, as the loop below makes
// them: each sample goes into the top half of a 32-bit integer with zeros
// below (placeInTopBits), is converted to float and scaled by its side's
// factor, so every value is the same; the frames' samples lie in the file
// in the order of the Float2 sides. Answers the frames done, a multiple of 4.
int convertStereo16 (const std::uint8_t* source, Float2* destination, int frames, Float2 scale) noexcept
{
    static_assert (sizeof (Float2) == 2 * sizeof (float), "the sides lie side by side");
    const __m128 scales = _mm_setr_ps (scale.left, scale.right, scale.left, scale.right);
    const __m128i zero = _mm_setzero_si128();
    float* out = &destination[0].left;
    int i = 0;
    for (; i + 4 <= frames; i += 4)
    {
        // Four frames are 16 bytes; the unaligned load is needed because nothing guarantees the
        // source's alignment.
        const __m128i samples = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + 4 * i));
        // With zero as the first operand, each sample lands in the upper half of its 32-bit lane:
        // 0x4000 becomes 0x40000000, or 0.5 at a scale of 1/2^31. Swapping the operands would lose
        // the sign and the scale.
        const __m128 first = _mm_cvtepi32_ps (_mm_unpacklo_epi16 (zero, samples));
        const __m128 second = _mm_cvtepi32_ps (_mm_unpackhi_epi16 (zero, samples));
        _mm_storeu_ps (out + 2 * i, _mm_mul_ps (first, scales));
        _mm_storeu_ps (out + 2 * i + 4, _mm_mul_ps (second, scales));
    }
    return i;
}

// 16-bit little-endian mono frames four at a time, the same way, the one
// sample giving both sides.
int convertMono16 (const std::uint8_t* source, Float2* destination, int frames, Float2 scale) noexcept
{
    const __m128 scales = _mm_setr_ps (scale.left, scale.right, scale.left, scale.right);
    const __m128i zero = _mm_setzero_si128();
    float* out = &destination[0].left;
    int i = 0;
    for (; i + 4 <= frames; i += 4)
    {
        // Loads just the 8 bytes that four mono samples occupy, so it does not read beyond them.
        const __m128i samples = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (source + 2 * i));
        const __m128i placed = _mm_unpacklo_epi16 (zero, samples);
        // Pairing the register with itself repeats each sample, giving s0 s0 s1 s1 for the left
        // and right of two frames.
        const __m128 first = _mm_cvtepi32_ps (_mm_unpacklo_epi32 (placed, placed));
        const __m128 second = _mm_cvtepi32_ps (_mm_unpackhi_epi32 (placed, placed));
        _mm_storeu_ps (out + 2 * i, _mm_mul_ps (first, scales));
        _mm_storeu_ps (out + 2 * i + 4, _mm_mul_ps (second, scales));
    }
    return i;
}
#endif

template <int bytes, bool bigEndian>
void convert (const std::uint8_t* source, Float2* destination, int frames, int channels, Float2 scale) noexcept
{
    const int frameBytes = channels * bytes;
    // Offset of the last channel within a frame: 15 for six 24-bit channels, and 0 for mono, where
    // both sides then read the same sample.
    const int lastOffset = (channels - 1) * bytes;
    int i = 0;
#if defined(__SSE2__)
    if constexpr (bytes == 2 && ! bigEndian)
        if (channels == 1 || channels == 2)
        {
            i = channels == 2 ? convertStereo16 (source, destination, frames, scale)
                              : convertMono16 (source, destination, frames, scale);
            // Moves the source past the frames already converted, so the loop below finishes the
            // remaining 0 to 3 with i and source in step.
            source += i * frameBytes;
        }
#endif
    for (; i < frames; ++i, source += frameBytes)
        destination[i] = Float2 ((float) placeInTopBits<bytes, bigEndian> (source) * scale.left,
                                 (float) placeInTopBits<bytes, bigEndian> (source + lastOffset) * scale.right);
}
} // namespace

// Any sample width other than 2 bytes is decoded as 3, which relies on setPcmFormat being given
// only 16 or 24 bits.
void PcmFileReader::convertFrames (const std::uint8_t* source, Float2* destination, int frames) const noexcept
{
    // One loop per sample layout, so the per-sample work has no branches.
    if (bytesPerSample == 2)
        bigEndianSamples ? convert<2, true> (source, destination, frames, numChannels, scale)
                         : convert<2, false> (source, destination, frames, numChannels, scale);
    else
        bigEndianSamples ? convert<3, true> (source, destination, frames, numChannels, scale)
                         : convert<3, false> (source, destination, frames, numChannels, scale);
}

} // namespace vqxfrm
