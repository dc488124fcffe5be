#pragma once

#include "FileReader.h"

#include "Source/Platform/AudioCodec/AudioConverter.h"

#include <cstdint>
#include <vector>

namespace vqxfrm
{

// Base of the readers that decode a compressed file packet by packet (ALAC,
// AAC in MP4, MPEG audio). The concrete reader fills the packet table and the
// format fields, and decodes one packet at a time into the decoded block;
// this class turns random-access frame requests into sequential packet
// decoding: a read at the position where the previous one ended continues in
// the decoded block, a jump restarts the decoder a few packets before the
// target (pre-roll) and discards their output.
//
// Decoding failures never reach the caller: the frames concerned are
// silence. After a failed jump the silence covers the frames of the packet
// where decoding began and the rest of the request is read as a new jump, so
// a request always ends.
//
// Threads: one thread at a time reads (the owner of the reader); no lock.
class AbstractFileReadDec : public FileReader
{
public:
    ~AbstractFileReadDec() override;

    void read (std::int64_t start, Float2* destination, std::int32_t count) override;

    // Makes the decoder ready; `priming` is the reader's priming flag.
    virtual bool initDecoder (bool priming) = 0;

    // Releases the decoder and its platform resources.
    virtual void releaseDecoder() = 0;

    // Decodes packets from `packet` on (restarting the decoder first when
    // `seek` is set). Packets below the current packet are pre-roll: decoded
    // and discarded. The first packet at or after the current packet is kept:
    // the current packet becomes the one after it, the sample cursor stands
    // at `frame` within it and the block fill is its sample count. True when
    // the kept block holds at least one sample.
    virtual bool decodePacket (std::int64_t frame, std::int32_t packet, bool seek) = 0;

    // Packets decoded and discarded before a jump target.
    virtual std::int32_t getPrerollPackets() { return 5; }

protected:
    // Writes a refusal of open ("Atom取得失敗", "フォーマット未サポート" ...)
    // as one line to the log sink (LogSink).
    static void printRefusal (const char* text);

    // The packet at which decoding for `frame` begins: the last packet whose
    // first frame is not after it (0 when there is none).
    virtual std::int32_t findTargetPacket (std::int64_t frame) const;

    // Decodes table packets from `first` on through `converter`, which pulls
    // their bytes with `inputProc` (16-bit output), into the scaled block:
    // packets below the current packet are discarded, the first at or after
    // it is kept as decodePacket describes. True when the kept block holds a
    // sample.
    bool decodeThroughConverter (platform::AudioConverter& converter, platform::AudioConverter::InputDataProc inputProc,
                                 void* inputState, std::int64_t frame, std::int32_t first);

    // For an input callback: hands the first `bytes` bytes of the
    // compressed-packet buffer to the converter as one packet.
    void supplyCompressedPacket (int bytes, std::uint32_t channels, std::uint32_t& ioPacketCount,
                                 platform::AudioConverter::InputBuffer& buffer,
                                 const platform::AudioPacketDescription** description) noexcept;

    // Empties the decoded block (cursor and fill 0).
    void clearBlock() noexcept
    {
        sampleCursor = 0;
        blockFill = 0;
    }

    // Capacity of the decoded block (or of the scaled block, when the reader
    // decodes into it) in samples.
    std::int64_t blockCapacity() const noexcept
    {
        if (! scaledBlock.empty())
            return std::int64_t (scaledBlock.size()) * std::max<int> (numChannels, 1);
        return std::int64_t (decodedBlock.size()) / blockSampleBytes;
    }

    std::int64_t currentPosition = -1; // frame where the next sequential read continues; -1: search
    std::int32_t currentPacket = -1;   // next packet to decode in sequence
    std::int64_t sampleCursor = 0;     // in samples (frames × channels) into the decoded block
    std::int32_t blockFill = 0;        // valid samples in the decoded block, never above its capacity

    std::vector<std::uint8_t> compressedPacket; // bytes of one packet
    // Decoded samples of one packet, interleaved by frame, little-endian
    // integers of `blockSampleBytes` bytes. A sample is taken as a 32-bit
    // integer shifted left by `blockSampleShift` bits, then scaled.
    std::vector<std::uint8_t> decodedBlock;
    int blockSampleBytes = 2;
    int blockSampleShift = 0;
    // Decoded frames of one packet as the caller receives them, each side
    // already times its scale, for the readers whose converter writes them
    // so (decodeThroughConverter); when it is not empty the read takes
    // frames from it instead of the decoded block. The sample cursor and the
    // fill still count samples (frames x channels), so frame n of the block
    // is at sample n x channels.
    std::vector<Float2> scaledBlock;

    std::int32_t framesPerPacket = 0;
    bool primingFlag = true;
    platform::AudioPacketDescription packetDescription; // of the packet being handed to a converter

private:
    // The sample that begins at `byteOffset` in the decoded block, as a
    // 32-bit integer with the shift applied.
    std::int32_t sampleAtByte (std::int64_t byteOffset) const noexcept;

    // Converts `frames` whole frames from the sample cursor on (all inside
    // the block) and advances the cursor past them.
    void convertRun (Float2* destination, std::int32_t frames, int channels) noexcept;
};

} // namespace vqxfrm
