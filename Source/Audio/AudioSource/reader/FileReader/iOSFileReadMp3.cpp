/*
 * Turns MPEG audio frames into 16-bit PCM through the platform converter. analyze builds the
 * packet table, derives the timeline and scale from it and creates the converter, so it has to
 * succeed before decodePacket can deliver anything. decodePacket answers lead-in entries itself
 * and hands the rest to the base's converter loop, which pulls compressed frames through
 * inputDataProc. The two sides share inputState.nextPacket: a seek sets it and each supplied frame
 * advances it. expectedLength works from the same table to judge a stream still arriving.
 */
#include "iOSFileReadMp3.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace platform;

iOSFileReadMp3::iOSFileReadMp3()
{
    compressedPacket.assign (kCompressedPacketBytes, 0);
    blockSampleBytes = 2;
    blockSampleShift = 0;
}

iOSFileReadMp3::~iOSFileReadMp3()
{
    releaseDecoder();
}

bool iOSFileReadMp3::analyze()
{
    if (stream == nullptr)
        return false;

    stream->setPosition (0);
    if (vqxfrm::MpegFrameScanner::scan (*stream, packetTable, streamInfo) == vqxfrm::MpegFrameScanner::Result::unreadableTag)
        return false;

    if (packetTable.empty())
    {
        printRefusal ("フレームマップ取得失敗");
        return false;
    }

    samplingRate = streamInfo.sampleRate;
    numChannels = std::uint16_t (streamInfo.channels);
    framesPerPacket = streamInfo.framesPerPacket;
    bitRate = streamInfo.bitRate;
    leadInFrames = streamInfo.leadInFrames;
    // Entries that start before the lead-in's end are the silent ones. With a lead-in of 576 and
    // entries starting at 0 and 576, the count is 1, because 576 is no longer below 576.
    leadInEntries = 0;
    while (std::size_t (leadInEntries) < packetTable.size() && packetTable[size_t (leadInEntries)].firstFrame < leadInFrames)
        ++leadInEntries;

    length = streamInfo.length;
    // A file cut short: its last frame ends past the file's end, or fewer
    // frames follow than its tag declares. What is missing is told as
    // undecodable (djdecode and djanalyze say so).
    if (streamInfo.lastFrameCut)
    {
        const auto& last = packetTable.back();
        noteUnreadable (last.firstFrame, last.frames);
    }
    // With 1000 frames declared, 990 listed and 1152 samples each, 11,520 frames from `length` on
    // are noted as missing. Without a declared count the value is negative and the test fails.
    if (streamInfo.declaredFrames > streamInfo.listedFrames)
        noteMissingTail (length, (streamInfo.declaredFrames - streamInfo.listedFrames) * framesPerPacket);
    bitsPerSample = 16;
    bytesPerSample = 2;
    // 1/32768, so the 16-bit value -32768 becomes exactly -1.0.
    const float unit = 1.0f / float (std::ldexp (1.0, 15));
    scale = vqxfrm::Float2 (unit, unit);
    // As many frames as the 16-bit block holds of this file's channels.
    scaledBlock.assign (size_t (kDecodedBlockBytes / 2 / std::max<int> (numChannels, 1)), vqxfrm::Float2());
    return initDecoder (primingFlag);
}

std::int64_t iOSFileReadMp3::expectedLength (std::int64_t totalBytes)
{
    const auto found = std::int64_t (length);
    // Lead-in entries stand for no bytes of their own here and would distort the average frame
    // size below.
    const auto listed = std::int64_t (packetTable.size()) - leadInEntries;
    if (listed <= 0 || framesPerPacket <= 0)
        return found;
    if (streamInfo.declaredFrames >= 0)
        return found + std::max<std::int64_t> (0, streamInfo.declaredFrames - streamInfo.listedFrames) * framesPerPacket;

    const auto& first = packetTable[size_t (leadInEntries)];
    const auto& last = packetTable.back();
    const auto firstByte = std::int64_t (first.byteOffset);
    const auto endByte = std::int64_t (last.byteOffset) + last.byteSize;

    // A closing ID3v1 tag holds no audio.
    if (stream != nullptr && totalBytes - 128 >= endByte && stream->setPosition (totalBytes - 128))
    {
        char tag[3] = {};
        if (stream->read (tag, 3) == 3 && std::memcmp (tag, "TAG", 3) == 0)
            totalBytes -= 128;
    }
    // Nothing lies behind the last listed frame, so there is nothing to add.
    if (endByte <= firstByte || totalBytes <= endByte)
        return found;
    const auto remaining = totalBytes - endByte;

    // At a constant bit rate a frame takes samples / 8 × bit rate / rate
    // bytes on average; the padding slots keep the running total within one
    // slot of that, so the bytes left hold exactly this many whole frames.
    // Otherwise the listed frames' average size judges it, rounded down.
    const auto& h = streamInfo.first;
    std::int64_t frames = 0;
    if (streamInfo.bitRate > 0 && h.sampleRate > 0 && h.samplesPerFrame > 0)
    {
        const double bytesPerFrame = double (h.samplesPerFrame) / 8.0 * double (streamInfo.bitRate) / double (h.sampleRate);
        const int slotBytes = h.layer == 1 ? 4 : 1;
        // Adding one slot makes up for padding not yet spent. At 1152 samples, 128,000 bit/s and
        // 44,100 Hz a frame averages 417.96 bytes, and ten frames may take 4179 bytes: 4179 /
        // 417.96 would round down to 9, while 4180 / 417.96 gives 10.
        frames = std::int64_t (std::floor (double (remaining + slotBytes) / bytesPerFrame));
    }
    else
    {
        // For example, 100 frames over 40,000 bytes average 400, so 1000 bytes left count as 2
        // more frames.
        const double bytesPerFrame = double (endByte - firstByte) / double (listed);
        frames = std::int64_t (std::floor (double (remaining) / bytesPerFrame));
    }
    return found + frames * framesPerPacket;
}

bool iOSFileReadMp3::getFileDataFormat (AudioStreamDescription& description) const
{
    // A sample rate of 0 is taken to mean that no first frame is known, and initDecoder then
    // refuses.
    const auto& h = streamInfo.first;
    if (h.sampleRate == 0)
        return false;
    description = AudioStreamDescription();
    description.sampleRate = h.sampleRate;
    description.formatId = h.layer == 1 ? kAudioFormatMPEGLayer1 : h.layer == 2 ? kAudioFormatMPEGLayer2 : kAudioFormatMPEGLayer3;
    description.framesPerPacket = std::uint32_t (h.samplesPerFrame);
    description.channelsPerFrame = std::uint32_t (h.channels());
    return true;
}

bool iOSFileReadMp3::initDecoder (bool)
{
    // The old converter goes first, so any failure below leaves none and decodePacket answers
    // false.
    releaseDecoder();

    AudioStreamDescription fileFormat;
    if (! getFileDataFormat (fileFormat))
    {
        printRefusal ("フォーマット取得失敗");
        return false;
    }

    if (! isMpegAudioFormat (fileFormat.formatId))
    {
        printRefusal ("フォーマット未サポート");
        return false;
    }

    const auto output = AudioConverter::makeIntegerPcmDescription (samplingRate, numChannels, 16);
    if (AudioConverter::create (fileFormat, output, converter) != kAudioNoError)
    {
        printRefusal ("デコーダ作成失敗");
        return false;
    }

    // MPEG audio carries no decoder configuration.
    inputState = { this, 0, fileFormat };
    return true;
}

void iOSFileReadMp3::releaseDecoder()
{
    converter.reset();
}

// Supplies one compressed frame per call, from the table entry that nextPacket points to. Zero
// packets together with kAudioNoError tell the converter that the input has ended.
AudioStatus iOSFileReadMp3::inputDataProc (AudioConverter&, std::uint32_t& ioPacketCount, AudioConverter::InputBuffer& buffer,
                                           const AudioPacketDescription** description, void* userData)
{
    auto& state = *static_cast<InputState*> (userData);
    auto& reader = *state.reader;
    buffer = {};
    if (description != nullptr)
        *description = nullptr;

    // The end of the file, a failed read or an oversized frame ends the
    // conversion without an error status.
    const std::int64_t index = std::int64_t (state.nextPacket) + reader.leadInEntries;
    if (state.nextPacket < 0 || index >= std::int64_t (reader.packetTable.size()))
    {
        ioPacketCount = 0;
        return kAudioNoError;
    }

    const auto& entry = reader.packetTable[size_t (index)];
    const int wanted = int (entry.byteSize);
    int got = 0;
    // The position is set for every frame because other methods, such as expectedLength, also move
    // the stream.
    if (wanted > 0 && wanted <= kCompressedPacketBytes && reader.stream->setPosition (entry.byteOffset))
        got = std::max (0, reader.stream->read (reader.compressedPacket.data(), wanted));

    if (got <= 0)
    {
        ioPacketCount = 0;
        return kAudioNoError;
    }

    // Passes on the bytes actually read, so a last frame cut short still reaches the converter
    // with what is there of it.
    reader.supplyCompressedPacket (got, state.description.channelsPerFrame, ioPacketCount, buffer, description);
    // Advances only after a frame was supplied; after a failed read the next call tries the same
    // frame again.
    ++state.nextPacket;
    return kAudioNoError;
}

bool iOSFileReadMp3::decodePacket (std::int64_t frame, std::int32_t packet, bool seek)
{
    clearBlock();
    if (converter == nullptr || packet < 0)
        return false;

    const int channels = std::max<int> (numChannels, 1);
    if (seek)
    {
        converter->reset();
        // Converts a table index to a platform packet. With one lead-in entry, packet 5 becomes 4,
        // and packet 0 becomes 0, so decoding after the silence starts at the first real frame.
        // The reset before it drops decoder state from the old position.
        inputState.nextPacket = std::max (packet - leadInEntries, 0);
    }

    const auto tableSize = std::int32_t (packetTable.size());
    std::int32_t i = packet;

    // Lead-in entries are silence without decoding.
    for (; i < tableSize && i < leadInEntries; ++i)
    {
        // Entries below currentPacket were already delivered. Once the lead-in is used up, the
        // loop ends with i at the first real frame.
        if (i < currentPacket)
            continue;
        const auto& entry = packetTable[size_t (i)];
        currentPacket = i + 1;
        // Both values count samples, not frames: in stereo, frame 100 of an entry starting at 0
        // gives a cursor of 200, and an entry of 576 frames fills 1152 samples.
        sampleCursor = (frame - entry.firstFrame) * channels;
        blockFill = std::int32_t (std::min<std::int64_t> (std::int64_t (entry.frames) * channels, blockCapacity()));
        std::fill_n (scaledBlock.begin(), std::max (blockFill, 0) / channels, vqxfrm::Float2());
        return blockFill > 0;
    }

    return decodeThroughConverter (*converter, &inputDataProc, &inputState, frame, i);
}

namespace vqxfrm
{

AbstractReader* FileReadMp3Factory::createReader (const juce::String& location)
{
    // Only the name is tested here; whether the file holds MPEG frames shows in analyze.
    return locationEndsWith (location, ".MP3") ? new iOSFileReadMp3() : nullptr;
}

} // namespace vqxfrm
