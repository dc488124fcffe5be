/*
 * Turns MP3 bytes, possibly just the first part of a file, into entries of byte offset and sample
 * position. buildMp3FrameMap walks from frame to frame through a stream that throws when a read
 * passes the bytes received, and that exception ends the scan with the entries found so far. Each
 * call starts again at byte 0 and keeps nothing of an earlier map.
 */
#include "SoundCloudFrameMap.h"

#include "Source/Audio/AudioSource/reader/FileReader/MpegFrameScanner.h"
#include "Source/Common/Tools/LogSink.h"

#include <cstring>

namespace soundcloud
{

bool SoundCloudTemporaryStream::setPosition (juce::int64 newPosition)
{
    if (newPosition < 0 || newPosition > availableSize)
        throw EndOfBytes { newPosition };
    position = newPosition;
    return true;
}

int SoundCloudTemporaryStream::read (void* destination, int bytes)
{
    // Running short means two things: with 1000 of 5000 bytes in, reading 4 at 998 throws; when
    // the total is 1000 as well, the same read returns 2, which readFour reports as the end.
    if (availableSize < totalLength && availableSize < position + bytes)
        throw EndOfBytes { position + bytes };
    const auto n = (int) juce::jlimit<juce::int64> (0, bytes, availableSize - position);
    std::memcpy (destination, data + position, (size_t) n);
    position += n;
    return n;
}

namespace
{

struct ScanRecord
{
    juce::uint32 byteOffset;
    juce::uint32 samplePosition;
};

bool spells (const std::uint8_t* b, const char* text)
{
    return std::memcmp (b, text, 4) == 0;
}

// Four bytes at `at`; false when fewer are there (a complete file's end).
bool readFour (SoundCloudTemporaryStream& stream, juce::int64 at, std::uint8_t* b)
{
    stream.setPosition (at);
    return stream.read (b, 4) == 4;
}

} // namespace

void buildMp3FrameMap (const char* bytes, juce::int64 available, juce::int64 total, FrameMap& map, int& sampleRate)
{
    map.clear();
    SoundCloudTemporaryStream stream (bytes, available, total);
    std::vector<ScanRecord> records;
    juce::uint32 p = 0, s = 0;
    bool first = true;
    int mismatches = 0;
    vqxfrm::MpegAudioHeader reference;
    bool reachedEnd = false; // the bytes ran out: no failure line

    try
    {
        for (;;)
        {
            std::uint8_t b[4];
            if (! readFour (stream, p, b))
                break;
            if (b[0] == 'T' && b[1] == 'A' && b[2] == 'G')
            {
                p += 128;
                continue;
            }
            if (b[0] == 'I' && b[1] == 'D' && b[2] == '3')
            {
                std::uint8_t size[4];
                if (! readFour (stream, juce::int64 (p) + 6, size))
                {
                    records.clear();
                    reachedEnd = true;
                    break;
                }
                // The size is stored in seven bits a byte and leaves out the ten-byte header: 0,
                // 0, 2, 1 gives 257, so p moves by 267.
                p += ((juce::uint32 (size[0] & 0x7f) << 21) | (juce::uint32 (size[1] & 0x7f) << 14)
                      | (juce::uint32 (size[2] & 0x7f) << 7) | juce::uint32 (size[3] & 0x7f))
                   + 10;
                continue;
            }
            vqxfrm::MpegAudioHeader header;
            if (! vqxfrm::MpegAudioHeader::parse (b, header) || header.frameBytes <= 0)
            {
                ++p;
                continue;
            }
            const auto spf = (juce::uint32) header.samplesPerFrame;
            if (first)
            {
                reference = header;
                const bool mono = header.channelMode == 3;
                // The tag is looked for behind the four-byte header and the side information, so
                // 36 bytes into a version 1 stereo frame. If those bytes are not in yet, nothing
                // has been recorded and the map stays empty.
                const int sideInformation = header.version == 1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
                std::uint8_t tag[4];
                if (! readFour (stream, juce::int64 (p) + 4 + sideInformation, tag))
                    break;
                if (spells (tag, "Xing") || spells (tag, "Info"))
                {
                    records.push_back ({ p, s });
                    s += spf;
                }
                // The first frame gets two entries at one byte offset, half a frame apart. At 1152
                // samples a frame they are 0 and 576, and the next frame starts at 1728; after a
                // tag entry at 0 they are 1152 and 1728, and the next frame starts at 2880.
                records.push_back ({ p, s });
                s += spf / 2;
                records.push_back ({ p, s });
                s += spf;
                p += (juce::uint32) header.frameBytes;
                first = false;
            }
            else if (header.agreesWith (reference))
            {
                records.push_back ({ p, s });
                p += (juce::uint32) header.frameBytes;
                s += spf;
                // An agreeing frame clears the count; otherwise, with more than three entries, the
                // fourth disagreeing header ends the scan and the entries so far stand.
                mismatches = 0;
            }
            else if (records.size() <= 3)
            {
                // The first frame was a false sync.
                p = records.back().byteOffset + 1;
                s = 0;
                records.clear();
                mismatches = 0;
                first = true;
            }
            else if (mismatches > 2)
                break;
            else
            {
                ++mismatches;
                ++p;
            }
        }
    }
    catch (const SoundCloudTemporaryStream::EndOfBytes&)
    {
        reachedEnd = true;
    }

    if (records.empty())
    {
        if (! reachedEnd)
            vqxfrm::LogSink::write ("フレームマップ取得失敗");
        // sampleRate keeps the caller's value when no frame was found.
        return;
    }
    map.reserve (records.size());
    for (const auto& r : records)
        map.push_back ({ r.byteOffset, (juce::int64) r.samplePosition });
    sampleRate = reference.sampleRate;
}

} // namespace soundcloud
