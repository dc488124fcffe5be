/*
 * Finds Apple Lossless packets in an MP4 container and decodes them one at a time for the base
 * class's read. analyze takes the decoder configuration from the sample entry, then the timing,
 * chunk and size tables, and turns them into packetTable before it calls initDecoder, which sizes
 * the buffers from the format found. decodePacket relies on that table, the buffers and the
 * decoder. A packet is taken to start at its index times framesPerPacket, both in the table and in
 * the search.
 */
#include "FileReadAlac.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace platform;

namespace vqxfrm
{

FileReadAlac::FileReadAlac()
{
    primingFlag = false;
}

FileReadAlac::~FileReadAlac()
{
    releaseDecoder();
}

// Size of one packet as plain PCM plus 8 bytes: 4096 frames of 16-bit stereo give 16392. It limits
// the compressed bytes read for a packet, and without the 8 it is the size of the decoded block.
std::int64_t FileReadAlac::packetBudget() const noexcept
{
    return std::int64_t (framesPerPacket) * numChannels * (bitsPerSample / 8) + 8;
}

// Division replaces the table search because packets start at multiples of framesPerPacket: frame
// 10000 at 4096 gives 2. The result may lie past the table, and decodePacket then returns false.
std::int32_t FileReadAlac::findTargetPacket (std::int64_t frame) const
{
    if (framesPerPacket <= 0 || frame < 0)
        return 0;
    return std::int32_t (std::min<std::int64_t> (frame / framesPerPacket, std::numeric_limits<std::int32_t>::max()));
}

bool FileReadAlac::analyze()
{
    if (stream == nullptr)
        return false;
    juce::InputStream& s = *stream;

    atoms.collectAtoms (s);
    const AtomRecord* alac = atoms.find (Mp4AtomWalker::atomType ("alac"));
    const AtomRecord* mdat = atoms.find (Mp4AtomWalker::atomType ("mdat"));
    if (alac == nullptr || mdat == nullptr)
        return false;

    // The configuration closes the sample entry as a 36-byte 'alac' atom:
    // size, type, version and flags, then the 24 bytes.
    cookie.clear();
    const std::int64_t end = alac->contentOffset + alac->contentSize;
    std::uint8_t header[8];
    // The length test keeps the 36 bytes inside the atom's content before anything is read back
    // from its end.
    if (alac->contentSize <= 35 || ! Mp4AtomWalker::readAt (s, end - 36, header, 8) || Mp4AtomWalker::bigEndian32 (header) != 36
        || std::memcmp (header + 4, "alac", 4) != 0)
        return false;
    std::uint8_t config[kConfigBytes];
    if (! Mp4AtomWalker::readAt (s, end - kConfigBytes, config, kConfigBytes))
        return false;
    cookie.assign (config, config + kConfigBytes);

    // frame length (32), compatible version (8), bit depth (8), pb, mb, kb,
    // channels (8), maximum run (16), maximum frame bytes (32), average bit
    // rate (32), sampling rate (32).
    samplingRate = 0;
    numChannels = 0;
    bitsPerSample = 0;
    const std::uint32_t frameLength = Mp4AtomWalker::bigEndian32 (config);
    const int bitDepth = config[5];
    const int channels = config[9];
    bitRate = std::int32_t (std::min<std::uint32_t> (Mp4AtomWalker::bigEndian32 (config + 16), std::numeric_limits<std::int32_t>::max()));
    const std::uint32_t rate = Mp4AtomWalker::bigEndian32 (config + 20);

    if (channels < 1 || channels > 2 || (bitDepth != 16 && bitDepth != 24) || frameLength < 1
        || frameLength > std::uint32_t (kMaxFrameLength) || rate == 0 || rate > std::uint32_t (std::numeric_limits<std::int32_t>::max()))
        return false;

    samplingRate = std::int32_t (rate);
    numChannels = std::uint16_t (channels);
    bitsPerSample = std::uint16_t (bitDepth);
    bytesPerSample = std::uint16_t (bitDepth / 8);
    // Maps the 32-bit sample range to -1 up to just under 1; 16-bit and 24-bit samples are both
    // raised to that range first.
    const float unit = float (std::ldexp (1.0, -31));
    scale = Float2 (unit, unit);

    packetTable.clear();
    const AtomRecord* stts = atoms.find (Mp4AtomWalker::atomType ("stts"));
    if (stts == nullptr)
        return false;
    framesPerPacket = 0;
    std::int64_t totalFrames = 0;
    for (const auto& entry : Mp4AtomWalker::readTimeToSample (s, *stts))
    {
        // The first non-zero duration counts as the packet length; later entries only add to the
        // total. Ten packets of 4096 and a last one of 1000 give a length of 41960 frames.
        if (framesPerPacket == 0 && entry.sampleDelta != 0)
            framesPerPacket = std::int32_t (std::min<std::uint32_t> (entry.sampleDelta, std::numeric_limits<std::int32_t>::max()));
        // Both factors are 32-bit, so their product fits in 64 unsigned bits;
        // stop adding once the track is beyond the timeline, before the sum
        // can overflow.
        const auto frames = std::uint64_t (entry.sampleCount) * entry.sampleDelta;
        if (frames > std::uint64_t (std::numeric_limits<std::int32_t>::max()))
        {
            // One past the limit, so that the check after the loop refuses the track.
            totalFrames = std::int64_t (std::numeric_limits<std::int32_t>::max()) + 1;
            break;
        }
        totalFrames += std::int64_t (frames);
        if (totalFrames > std::numeric_limits<std::int32_t>::max())
            break;
    }
    // Packets without frames, or more frames than any ALAC packet holds,
    // and tracks beyond the 32-bit timeline are refused.
    if (framesPerPacket < 1 || framesPerPacket > kMaxFrameLength || totalFrames > std::numeric_limits<std::int32_t>::max())
        return false;
    length = std::uint32_t (totalFrames);

    std::vector<std::uint32_t> chunkOffsets;
    if (const AtomRecord* stco = atoms.find (Mp4AtomWalker::atomType ("stco")))
        chunkOffsets = Mp4AtomWalker::readChunkOffsets (s, *stco);
    else if (const AtomRecord* co64 = atoms.find (Mp4AtomWalker::atomType ("co64")))
        chunkOffsets = Mp4AtomWalker::readChunkOffsets (s, *co64);
    if (chunkOffsets.empty())
        return false;

    const AtomRecord* stsc = atoms.find (Mp4AtomWalker::atomType ("stsc"));
    const auto sampleToChunk = stsc != nullptr ? Mp4AtomWalker::readSampleToChunk (s, *stsc, chunkOffsets.size())
                                               : std::vector<Mp4AtomWalker::SampleToChunk>();
    if (sampleToChunk.empty())
        return false;

    const AtomRecord* stsz = atoms.find (Mp4AtomWalker::atomType ("stsz"));
    if (stsz == nullptr)
        return false;
    const auto sizes = Mp4AtomWalker::readSampleSizes (s, *stsz);

    // Packet offsets are stored as 32-bit integers, so the stream is treated as ending where that
    // range ends.
    const std::int64_t streamLength = std::min<std::int64_t> (s.getTotalLength(), std::numeric_limits<std::int32_t>::max());
    // Keeps index times framesPerPacket within 32 bits: at 4096 frames a packet, at most 524287
    // packets are listed.
    const std::int64_t maxPackets = std::numeric_limits<std::int32_t>::max() / framesPerPacket;
    auto addPacket = [this] (std::int64_t k, std::int64_t offset)
    {
        PacketEntry entry;
        entry.byteOffset = std::int32_t (offset);
        entry.firstFrame = std::int32_t (k * framesPerPacket);
        packetTable.push_back (entry);
    };

    if (sizes.constantSize != 0)
    {
        // Packets laid end to end from the start of the media data.
        const std::int64_t count = std::min<std::int64_t> (sizes.sampleCount, maxPackets);
        for (std::int64_t k = 0; k < count; ++k)
        {
            const std::int64_t offset = mdat->contentOffset + k * std::int64_t (sizes.constantSize);
            // A file that was cut short keeps the packets that are complete.
            if (offset + sizes.constantSize > streamLength)
                break;
            addPacket (k, offset);
        }
    }
    else if (sizes.sampleCount != 0 && sizes.hasTable)
    {
        Mp4AtomWalker::walkChunks (chunkOffsets, sampleToChunk, std::min<std::uint64_t> (sizes.sampleCount, std::uint64_t (maxPackets)),
                                   streamLength,
                                   [&sizes] (std::uint64_t k) -> std::int64_t
                                   { return k < sizes.sizes.size() ? std::int64_t (sizes.sizes[size_t (k)]) : -1; },
                                   [&addPacket] (std::uint64_t k, std::int64_t offset, std::int64_t) { addPacket (std::int64_t (k), offset); });
    }

    if (packetTable.empty())
        return false;
    return initDecoder (primingFlag);
}

// Ignores the priming flag. A failure leaves decoder null, and decodePacket then returns false.
bool FileReadAlac::initDecoder (bool)
{
    releaseDecoder();
    if (cookie.size() != std::size_t (kConfigBytes))
        return false;

    AudioStreamDescription input;
    input.formatId = kAudioFormatAppleLossless;
    input.sampleRate = samplingRate;
    input.channelsPerFrame = numChannels;
    input.framesPerPacket = std::uint32_t (framesPerPacket);
    const auto output = AudioConverter::makeIntegerPcmDescription (samplingRate, numChannels, bitsPerSample);
    if (AudioConverter::create (input, output, decoder) != kAudioNoError
        || decoder->setDecompressionMagicCookie (cookie.data(), std::uint32_t (cookie.size())) != kAudioNoError)
    {
        decoder.reset();
        return false;
    }

    compressedPacket.assign (size_t (packetBudget()), 0);
    decodedBlock.assign (size_t (packetBudget() - 8), 0);
    blockSampleBytes = bytesPerSample;
    // 16-bit samples need the shift to reach the upper half of the 32-bit word; sampleAtByte
    // already places 24-bit ones at the top.
    blockSampleShift = bytesPerSample == 2 ? 16 : 0;
    return true;
}

void FileReadAlac::releaseDecoder()
{
    decoder.reset();
}

bool FileReadAlac::decodePacket (std::int64_t frame, std::int32_t packet, bool seek)
{
    // Emptied first, so that after a failure the base class finds no samples and does not play the
    // previous block.
    clearBlock();
    if (decoder == nullptr || packet < 0 || stream == nullptr)
        return false;

    // A restarted decoder forgets all history, as a newly created one.
    if (seek && decoder->reset() != kAudioNoError)
        return false;

    const int channels = std::max<int> (numChannels, 1);
    const std::int64_t budget = std::min<std::int64_t> (packetBudget(), std::int64_t (compressedPacket.size()));
    for (auto i = std::size_t (packet); i < packetTable.size(); ++i)
    {
        std::int64_t bytes = budget;
        // The table holds no sizes, so a packet's length is the distance to the next offset,
        // capped by the budget: offsets 5000 and 9200 give 4200 bytes. The last packet may take
        // the whole budget, and an offset that does not increase makes the decode fail below.
        if (i + 1 < packetTable.size())
            bytes = std::min<std::int64_t> (budget, std::int64_t (packetTable[i + 1].byteOffset) - packetTable[i].byteOffset);
        if (bytes <= 0 || ! stream->setPosition (packetTable[i].byteOffset))
            return false;

        const int got = stream->read (compressedPacket.data(), int (bytes));
        std::uint32_t frames = 0;
        if (got <= 0
            || decoder->decodePacket (compressedPacket.data(), std::uint32_t (got), decodedBlock.data(),
                                      std::uint32_t (framesPerPacket), frames) != kAudioNoError
            || frames == 0)
            return false;

        // Pre-roll is decoded for the decoder's history only; the next packet overwrites it.
        if (std::int64_t (i) < currentPacket)
            continue;

        currentPacket = std::int32_t (i) + 1;
        // Frame 10000 lies 1808 frames into packet 2, which starts at 8192 with 4096 frames a
        // packet, so the stereo cursor is 3616.
        sampleCursor = (frame - packetTable[i].firstFrame) * channels;
        blockFill = std::int32_t (frames) * channels;
        return blockFill > 0;
    }
    return false;
}

// Accepts the same extensions as the AAC reader, which stands earlier in the default order, so
// this reader gets its turn when no earlier one has opened the file.
AbstractReader* FileReadAlacFactory::createReader (const juce::String& location)
{
    if (locationEndsWith (location, ".M4A") || locationEndsWith (location, ".MP4"))
        return new FileReadAlac();
    return nullptr;
}

} // namespace vqxfrm
