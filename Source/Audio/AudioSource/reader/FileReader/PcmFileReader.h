#pragma once

#include "FileReader.h"

#include <cstdint>
#include <vector>

namespace vqxfrm
{

// What the WAV and AIFF readers share: the walk over 8-byte chunk headers
// (four-character identifier and 32-bit size) and the decoding of
// interleaved 16- or 24-bit integer samples in chunks of 512 frames.
//
// Threads: as FileReader; the scratch buffer is per reader.
class PcmFileReader : public FileReader
{
public:
    static constexpr int kFramesPerChunk = 512;

    // Decodes frames from the sample data: channel 0 to the left lane, the
    // last channel to the right lane. Frames before 0 or at or beyond the
    // length, and frames the file does not hold, are silence.
    void read (std::int64_t firstFrame, Float2* destination, std::int32_t frameCount) override;

protected:
    struct ChunkHeader
    {
        char id[4] {};
        std::uint32_t size = 0;

        bool is (const char* fourCharacters) const noexcept;
    };

    // Reads exactly `numBytes` at `offset`; false on a short read.
    bool readAt (std::int64_t offset, void* destination, int numBytes);

    bool readChunkHeader (std::int64_t offset, ChunkHeader& header, bool bigEndianSizes);

    // Moves `cursor` past the chunk at it (header and `size` bytes). After a
    // chunk of odd size a zero pad byte is skipped too; writers that leave
    // the pad out are still followed, since no identifier starts with 0.
    void skipChunk (std::int64_t& cursor, std::uint32_t size);

    // Walks from the chunk at `cursor` until one with identifier `id`; false
    // when the file ends first. Every step moves at least 8 bytes forward,
    // so any chunk sizes end the walk.
    bool findChunk (std::int64_t& cursor, const char* id, ChunkHeader& header, bool bigEndianSizes);

    // Sets the format fields shared by both formats once the header is read,
    // and sizes the scratch buffer. `bits` is 16 or 24.
    void setPcmFormat (std::int32_t rate, std::uint16_t channels, std::uint16_t bits);

    // Frames of sample data that the file holds from `dataOffset` on, of the
    // `claimedBytes` that the data chunk declares. Declared frames that the
    // file lacks (it was cut short) are recorded as unreadable after them;
    // the sizes of a file written as a stream (0 or all bits set) declare
    // nothing.
    std::uint32_t framesPresent (std::int64_t dataOffset, std::int64_t claimedBytes);

    // Converts raw interleaved frames to stereo frames: channel 0 left, the
    // last channel right, each sample in the top bits of an int32 times scale.
    void convertFrames (const std::uint8_t* source, Float2* destination, int frames) const noexcept;

    static std::uint16_t readUInt16 (const std::uint8_t* bytes, bool bigEndian) noexcept;
    static std::uint32_t readUInt32 (const std::uint8_t* bytes, bool bigEndian) noexcept;

    std::int64_t dataStart = 0;     // byte offset of the first sample
    bool bigEndianSamples = false;
    std::vector<std::uint8_t> scratch; // raw samples of one chunk of frames
};

} // namespace vqxfrm
