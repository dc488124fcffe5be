/*
 * Serves frame requests at any position from packets that have to be decoded in order. read
 * compares the start with currentPosition, asks decodePacket for a block when it has to search,
 * then copies runs of frames out of that block with convertRun and fetches the following packet
 * once the cursor reaches the fill. currentPacket, sampleCursor and blockFill are the state shared
 * with the concrete reader and must be set together when a packet is kept. decodeThroughConverter
 * does this for readers that use a platform converter.
 */
#include "AbstractFileReadDec.h"

#include "Source/Common/Tools/LogSink.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

namespace vqxfrm
{

AbstractFileReadDec::~AbstractFileReadDec() = default;

void AbstractFileReadDec::printRefusal (const char* text)
{
    LogSink::write (text);
}

// blockFill changes only when a packet is kept, so the caller has to empty the block first;
// otherwise a failed run would return true on the old block's samples.
bool AbstractFileReadDec::decodeThroughConverter (platform::AudioConverter& converter,
                                                  platform::AudioConverter::InputDataProc inputProc, void* inputState,
                                                  std::int64_t frame, std::int32_t first)
{
    const int channels = std::max<int> (numChannels, 1);
    for (auto i = std::size_t (std::max (first, 0)); i < packetTable.size(); ++i)
    {
        const auto& entry = packetTable[i];
        // The 16-bit samples at unit scale (no shift), times the reader's
        // scale: what convertRun would make of the 16-bit block.
        std::uint32_t frames = std::uint32_t (std::max (entry.frames, 0));
        // frames goes in as the packet's expected count and comes back as the number delivered,
        // which is why zero ends the loop just as an error does.
        const auto status = converter.fillComplexBufferAsScaledStereo (
            inputProc, inputState, frames, reinterpret_cast<float*> (scaledBlock.data()),
            std::uint32_t (scaledBlock.size()), scale.left, scale.right);
        if (status != platform::kAudioNoError || frames == 0)
            break;
        if (std::int64_t (i) < currentPacket)
            continue;

        currentPacket = std::int32_t (i) + 1;
        // For frame 2500 in a stereo packet that starts at frame 2048 the cursor becomes 452 x 2 =
        // 904.
        sampleCursor = (frame - entry.firstFrame) * channels;
        blockFill = std::int32_t (frames) * channels;
        break;
    }
    return blockFill > 0;
}

void AbstractFileReadDec::supplyCompressedPacket (int bytes, std::uint32_t channels, std::uint32_t& ioPacketCount,
                                                  platform::AudioConverter::InputBuffer& buffer,
                                                  const platform::AudioPacketDescription** description) noexcept
{
    buffer.data = compressedPacket.data();
    buffer.byteSize = std::uint32_t (bytes);
    buffer.channels = channels;
    // The description lives in a member because the converter gets a pointer to it that must
    // outlive this call.
    packetDescription = { 0, 0, std::uint32_t (bytes) };
    if (description != nullptr)
        *description = &packetDescription;
    ioPacketCount = 1;
}

std::int32_t AbstractFileReadDec::findTargetPacket (std::int64_t frame) const
{
    // upper_bound finds the first packet that starts after the frame, and the one before it holds
    // the frame: with packets at 0, 1024 and 2048, frame 1500 gives 2 - 1 = 1. The table must be
    // sorted by first frame.
    const auto after = std::upper_bound (packetTable.begin(), packetTable.end(), frame,
                                         [] (std::int64_t f, const PacketEntry& e) { return f < e.firstFrame; });
    return after == packetTable.begin() ? 0 : std::int32_t (after - packetTable.begin() - 1);
}

std::int32_t AbstractFileReadDec::sampleAtByte (std::int64_t byteOffset) const noexcept
{
    const std::uint8_t* b = decodedBlock.data() + byteOffset;
    // The three bytes go to the top of the word so that the sample's sign bit becomes bit 31;
    // blockSampleShift is not applied here. Bytes 00 00 80 give -2^31.
    if (blockSampleBytes == 3)
        return std::int32_t (std::uint32_t (b[0]) << 8 | std::uint32_t (b[1]) << 16 | std::uint32_t (b[2]) << 24);
    return std::int32_t (std::int16_t (std::uint16_t (b[0] | (b[1] << 8)))) * (1 << blockSampleShift);
}

void AbstractFileReadDec::convertRun (Float2* destination, std::int32_t frames, int channels) noexcept
{
    if (! scaledBlock.empty())
    {
        std::memcpy (static_cast<void*> (destination), scaledBlock.data() + sampleCursor / channels,
                     size_t (frames) * sizeof (Float2));
        sampleCursor += std::int64_t (frames) * channels;
        return;
    }

    const std::uint8_t* b = decodedBlock.data() + sampleCursor * blockSampleBytes;
    const std::int64_t step = std::int64_t (channels) * blockSampleBytes;
    // Offset of the frame's last channel: 0 for mono, so both sides get the same sample, and 2 for
    // 16-bit stereo.
    const std::int64_t last = std::int64_t (channels - 1) * blockSampleBytes;
    const float l = scale.left;
    const float r = scale.right;

    if (blockSampleBytes == 2)
    {
        // With a shift of 16 the unit is 65536: sample 16384 becomes 2^30, and a scale of 2^-31
        // makes it 0.5.
        const float unit = float (1 << blockSampleShift);
        std::int32_t n = 0;
#if defined(__SSE2__)
        if (channels == 2)
        {
            // Four interleaved stereo frames a step, each sample as the loop
            // below computes it: the 16-bit value as a float, times the unit,
            // times its side's scale. Float2 is two floats, left first, so
            // the lanes land as the frames do.
            const __m128 units = _mm_set1_ps (unit);
            const __m128 scales = _mm_setr_ps (l, r, l, r);
            auto* out = reinterpret_cast<float*> (destination);
            for (; n + 4 <= frames; n += 4, b += 4 * step)
            {
                const __m128i samples = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (b));
                // Pairing each 16-bit value with itself and shifting right arithmetically by 16
                // leaves it sign-extended to 32 bits.
                const __m128i low = _mm_srai_epi32 (_mm_unpacklo_epi16 (samples, samples), 16);
                const __m128i high = _mm_srai_epi32 (_mm_unpackhi_epi16 (samples, samples), 16);
                _mm_storeu_ps (out + 2 * n, _mm_mul_ps (_mm_mul_ps (_mm_cvtepi32_ps (low), units), scales));
                _mm_storeu_ps (out + 2 * n + 4, _mm_mul_ps (_mm_mul_ps (_mm_cvtepi32_ps (high), units), scales));
            }
        }
#endif
        for (; n < frames; ++n, b += step)
        {
            const auto left = std::int16_t (std::uint16_t (b[0] | (b[1] << 8)));
            const auto right = std::int16_t (std::uint16_t (b[last] | (b[last + 1] << 8)));
            destination[n] = Float2 (float (left) * unit * l, float (right) * unit * r);
        }
    }
    else
    {
        for (std::int32_t n = 0; n < frames; ++n, b += step)
            destination[n] = Float2 (float (sampleAtByte (b - decodedBlock.data())) * l,
                                     float (sampleAtByte (b - decodedBlock.data() + last)) * r);
    }
    sampleCursor += std::int64_t (frames) * channels;
}

void AbstractFileReadDec::read (std::int64_t start, Float2* destination, std::int32_t count)
{
    if (destination == nullptr || count <= 0)
        return;
    if (stream == nullptr)
    {
        noteUnreadable (start, count);
        writeSilence (destination, count);
        return;
    }

    // Each pass either ends the call or consumes frames of the request, so
    // the loop ends.
    for (;;)
    {
        if (start != currentPosition)
        {
            const std::int32_t target = findTargetPacket (start);
            std::int32_t begin = target;
            bool decoded;
            if (target != currentPacket)
            {
                // currentPacket is set to the target before decoding, since decodePacket discards
                // whatever lies below it: with target 20 and a pre-roll of 5, packets 15 to 19 are
                // decoded and dropped.
                currentPacket = target;
                begin = std::max (target - getPrerollPackets(), 0);
                decoded = decodePacket (start, begin, true);
            }
            else
            {
                // The packet that follows the decoded block: the decoder is
                // already positioned at it.
                decoded = decodePacket (start, currentPacket, false);
            }

            if (! decoded)
            {
                if (std::size_t (begin) + 1 >= packetTable.size())
                {
                    noteUnreadable (start, count);
                    writeSilence (destination, count);
                    return;
                }

                // Frames of the packet where decoding began. If that is 1024 and 4096 frames were
                // asked for, 1024 become silence and the next pass looks up the remaining 3072.
                const std::int64_t n = std::int64_t (packetTable[size_t (begin) + 1].firstFrame) - packetTable[size_t (begin)].firstFrame;
                if (n <= 0 || n >= count)
                {
                    // A packet without frames cannot move the request on.
                    noteUnreadable (start, count);
                    writeSilence (destination, count);
                    return;
                }

                noteUnreadable (start, n);
                writeSilence (destination, n);
                // Both are made invalid so that the next pass searches and restarts the decoder
                // instead of continuing from the failed state.
                currentPosition = -1;
                currentPacket = -1;
                start += n;
                destination += n;
                count -= std::int32_t (n);
                continue;
            }
        }

        const int channels = std::max<int> (numChannels, 1);
        for (std::int32_t i = 0; i < count; ++i)
        {
            const std::int64_t f = start + i;
            if (f >= std::int64_t (length))
            {
                destination[i] = Float2();
                continue;
            }

            if (sampleCursor >= blockFill && ! decodePacket (f, currentPacket, false))
            {
                noteUnreadable (f, count - i);
                writeSilence (destination + i, count - i);
                return;
            }

            // The block starts after this frame, for example when the previous packet gave 1000 of
            // its 1024 frames: the next one puts a stereo cursor at -48, and 24 silent frames keep
            // the timeline in place.
            if (sampleCursor < 0)
            {
                destination[i] = Float2();
                sampleCursor += channels;
            }
            else if (sampleCursor + channels - 1 < blockFill && sampleCursor + channels - 1 < blockCapacity())
            {
                // The run of whole frames left in the block, within the
                // request and the length, converted in one go.
                const std::int64_t inBlock = (std::min<std::int64_t> (blockFill, blockCapacity()) - sampleCursor) / channels;
                // With 2048 samples in a stereo block and the cursor at 904, 572 frames are left;
                // a request for 512 converts 512.
                const auto run = std::int32_t (std::min<std::int64_t> ({ inBlock, std::int64_t (count - i), std::int64_t (length) - f }));
                convertRun (destination + i, run, channels);
                i += run - 1;
            }
            else
            {
                destination[i] = Float2();
            }
        }

        currentPosition = start + count;
        return;
    }
}

} // namespace vqxfrm
