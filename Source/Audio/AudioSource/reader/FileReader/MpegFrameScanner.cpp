#include "MpegFrameScanner.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vqxfrm
{

namespace
{

// Kilobits per second by bit-rate index 1..14 (ISO/IEC 11172-3, 13818-3).
constexpr int kBitRates[5][14] = {
    { 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 }, // MPEG-1 layer I
    { 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },    // MPEG-1 layer II
    { 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 },     // MPEG-1 layer III
    { 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },    // MPEG-2 layer I
    { 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },         // MPEG-2 layers II and III
};

constexpr int kSampleRates[2][3] = { { 22050, 24000, 16000 }, { 44100, 48000, 32000 } };

// Reads the file through a window of its own, so that the byte-by-byte
// search costs a memory access rather than a stream call per byte.
class WindowedReader
{
public:
    explicit WindowedReader (juce::InputStream& s) : stream (s) {}

    // Copies `n` (at most 16) bytes at `offset`; false on a short read.
    bool read (std::int64_t offset, std::uint8_t* destination, int n)
    {
        if (offset < 0)
            return false;
        if (offset < windowStart || offset + n > windowStart + windowLength)
        {
            windowStart = offset;
            windowLength = 0;
            if (stream.setPosition (offset))
                windowLength = std::max (0, stream.read (window, kWindowBytes));
        }
        if (offset + n > windowStart + windowLength)
            return false;
        std::memcpy (destination, window + (offset - windowStart), size_t (n));
        return true;
    }

private:
    static constexpr int kWindowBytes = 32 * 1024;
    juce::InputStream& stream;
    std::uint8_t window[kWindowBytes];
    std::int64_t windowStart = 0;
    int windowLength = 0;
};

bool spells (const std::uint8_t* b, const char* text) noexcept
{
    return std::memcmp (b, text, 4) == 0;
}

std::int64_t bigEndian32 (const std::uint8_t* b) noexcept
{
    return (std::int64_t (b[0]) << 24) | (std::int64_t (b[1]) << 16) | (std::int64_t (b[2]) << 8) | std::int64_t (b[3]);
}

// The frame count a "Xing"/"Info" or "VBRI" tag in the frame at `frame`
// declares; -1 when it holds none.
std::int64_t declaredFrameCount (WindowedReader& reader, std::int64_t frame, const MpegAudioHeader& header)
{
    if (header.layer != 3)
        return -1;
    const int sideInformation = header.version == 1 ? (header.channels() == 2 ? 32 : 17) : (header.channels() == 2 ? 17 : 9);
    // "VBRI", version, delay, quality (2 bytes each), byte count, frame count (4 each).
    std::uint8_t b[18];
    if (reader.read (frame + 4 + sideInformation, b, 12) && (spells (b, "Xing") || spells (b, "Info")))
        return (b[7] & 1) != 0 ? bigEndian32 (b + 8) : -1; // flags, then the frame count when flag 1 is set
    if (reader.read (frame + 4 + 32, b, 18) && spells (b, "VBRI"))
        return bigEndian32 (b + 14);
    return -1;
}

// Whether the frame at `position` is followed by kConfirmingFrames frames
// that agree with it, back to back; a stream that ends (or meets a tag)
// right after a frame confirms as well.
bool startsFrameChain (WindowedReader& reader, std::int64_t position, const MpegAudioHeader& first)
{
    constexpr int kConfirmingFrames = 3;
    auto at = position + first.frameBytes;
    for (int i = 0; i < kConfirmingFrames; ++i)
    {
        std::uint8_t b[4];
        if (! reader.read (at, b, 4))
            return reader.read (at - 1, b, 1) && ! reader.read (at, b, 1); // the stream ends exactly here
        if ((b[0] == 'T' && b[1] == 'A' && b[2] == 'G') || (b[0] == 'I' && b[1] == 'D' && b[2] == '3'))
            return i > 0;
        MpegAudioHeader next;
        if (! MpegAudioHeader::parse (b, next) || ! next.agreesWith (first) || next.frameBytes <= 4)
            return false;
        at += next.frameBytes;
    }
    return true;
}

} // namespace

bool MpegAudioHeader::parse (const std::uint8_t* b, MpegAudioHeader& h) noexcept
{
    if (b[0] != 0xFF || (b[1] & 0xF0) != 0xF0)
        return false;
    const int layerBits = (b[1] >> 1) & 3;
    const int bitRateIndex = b[2] >> 4;
    const int samplingIndex = (b[2] >> 2) & 3;
    if (layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 || samplingIndex == 3)
        return false;

    h.version = (b[1] >> 3) & 1;
    h.layer = 4 - layerBits;
    h.samplingIndex = samplingIndex;
    h.bitRateIndex = bitRateIndex;
    h.padding = (b[2] >> 1) & 1;
    h.channelMode = b[3] >> 6;
    h.sampleRate = kSampleRates[h.version][samplingIndex];

    const int table = h.version == 1 ? h.layer - 1 : (h.layer == 1 ? 3 : 4);
    h.kilobitsPerSecond = kBitRates[table][bitRateIndex - 1];

    if (h.layer == 1)
    {
        // Layer I frames are 384 samples in slots of four bytes.
        h.samplesPerFrame = 384;
        h.frameBytes = (12 * 1000 * h.kilobitsPerSecond / h.sampleRate + h.padding) * 4;
    }
    else
    {
        h.samplesPerFrame = (h.layer == 3 && h.version == 0) ? 576 : 1152;
        h.frameBytes = int (double (h.samplesPerFrame) / 8.0 * 1000.0 * h.kilobitsPerSecond / h.sampleRate) + h.padding;
    }
    return true;
}

MpegFrameScanner::Result MpegFrameScanner::scan (juce::InputStream& stream, std::vector<PacketEntry>& table,
                                                 MpegStreamInfo& info)
{
    WindowedReader reader (stream);
    table.clear();
    info = MpegStreamInfo();

    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    std::int64_t position = 0;      // M
    std::int64_t nextFrame = 0;     // S
    bool firstFrameMode = true;
    int mismatches = 0;
    std::int64_t firstFrameOffset = 0;
    // The first frame header met: a tag frame whose channel mode differs
    // from the audio's is no frame of the stream, but its count holds.
    std::int64_t firstHeaderOffset = -1;
    MpegAudioHeader firstHeader;

    auto addEntry = [&] (std::int64_t offset, int frames, int bytes)
    {
        PacketEntry entry;
        entry.byteOffset = std::int32_t (offset);
        entry.firstFrame = std::int32_t (nextFrame);
        entry.frames = frames;
        entry.byteSize = std::uint32_t (bytes);
        table.push_back (entry);
        nextFrame += frames;
    };

    for (;;)
    {
        std::uint8_t b[4];
        if (position > kLimit || ! reader.read (position, b, 4))
            break;

        if (b[0] == 'T' && b[1] == 'A' && b[2] == 'G')
        {
            position += 128;
            continue;
        }

        if (b[0] == 'I' && b[1] == 'D' && b[2] == '3')
        {
            std::uint8_t s[4];
            if (! reader.read (position + 6, s, 4))
                return Result::unreadableTag;
            const std::int64_t tagSize = (std::int64_t (s[0] & 0x7F) << 21) | (std::int64_t (s[1] & 0x7F) << 14)
                                       | (std::int64_t (s[2] & 0x7F) << 7) | std::int64_t (s[3] & 0x7F);
            position += tagSize + 10;
            continue;
        }

        MpegAudioHeader header;
        if (! MpegAudioHeader::parse (b, header))
        {
            ++position;
            continue;
        }

        if (firstHeaderOffset < 0)
        {
            firstHeaderOffset = position;
            firstHeader = header;
        }

        // The timeline is counted in 32-bit frames.
        if (nextFrame + 3 * std::int64_t (header.samplesPerFrame) > kLimit)
            break;

        // A stream starts only where several frames follow each other, each
        // header where the previous frame ends: a lone sync pattern in other
        // data (a FLAC file, random bytes) is no MPEG stream.
        if (firstFrameMode && ! startsFrameChain (reader, position, header))
        {
            ++position;
            continue;
        }

        if (firstFrameMode)
        {
            info.first = header;
            info.sampleRate = header.sampleRate;
            info.channels = header.channels();
            info.framesPerPacket = header.samplesPerFrame;
            firstFrameOffset = position;

            // The probe looks at a fixed offset from the start of the file:
            // the layer III side-information size of this kind of frame.
            const std::int64_t probe = header.version == 1 ? (header.channels() == 2 ? 32 : 17)
                                                           : (header.channels() == 2 ? 17 : 9);
            std::uint8_t tag[4];
            if (! reader.read (probe, tag, 4))
                break;

            bool variableBitRate = false;
            if (spells (tag, "Xing") || spells (tag, "Info"))
            {
                info.leadInFrames = header.samplesPerFrame;
                addEntry (position, header.samplesPerFrame, 0);
                variableBitRate = spells (tag, "Xing");
            }
            else
            {
                info.leadInFrames = 0;
                if (probe != 32)
                {
                    if (! reader.read (32, tag, 4))
                        break;
                    variableBitRate = spells (tag, "VBRI");
                }
            }

            info.leadInFrames += header.samplesPerFrame / 2;
            addEntry (position, header.samplesPerFrame / 2, 0);
            info.declaredFrames = declaredFrameCount (reader, position, header);
            // A tag's frame carries no audio of the count.
            info.listedFrames = info.declaredFrames >= 0 ? -1 : 0;
            if (info.declaredFrames < 0 && firstHeaderOffset >= 0 && firstHeaderOffset < position)
                info.declaredFrames = declaredFrameCount (reader, firstHeaderOffset, firstHeader);
            addEntry (position, header.samplesPerFrame, header.frameBytes);
            ++info.listedFrames;
            position += header.frameBytes;

            info.bitRate = variableBitRate ? 0 : header.kilobitsPerSecond * 1000;
            firstFrameMode = false;
            continue;
        }

        if (header.agreesWith (info.first))
        {
            addEntry (position, header.samplesPerFrame, header.frameBytes);
            ++info.listedFrames;
            position += header.frameBytes;
            mismatches = 0;
            if (header.kilobitsPerSecond * 1000 != info.bitRate)
                info.bitRate = 0;
            continue;
        }

        if (table.size() < 4)
        {
            // Only the first frame's entries: it was a false header.
            position = firstFrameOffset + 1;
            nextFrame = 0;
            table.clear();
            info = MpegStreamInfo();
            firstFrameMode = true;
            mismatches = 0;
            continue;
        }

        if (mismatches > 2)
            break;
        ++mismatches;
        ++position;
    }

    info.length = std::uint32_t (nextFrame);
    if (! table.empty())
    {
        const auto& last = table.back();
        std::uint8_t byte = 0;
        info.lastFrameCut = last.byteSize > 0 && ! reader.read (std::int64_t (last.byteOffset) + last.byteSize - 1, &byte, 1);
    }
    return Result::scanned;
}

} // namespace vqxfrm
