#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace soundcloud
{

// Where the audio of a partly downloaded track lies: (byte offset, sample
// position) pairs on the decoder's timeline, built from the bytes received so
// far. Its user reads the number of entries and the last sample position.
struct FrameMapEntry
{
    juce::uint64 byteOffset = 0;
    juce::int64 samplePosition = 0;
};

using FrameMap = std::vector<FrameMapEntry>;

// A read-only view over the bytes received so far of a file of known total
// length. A read or seek beyond the bytes present, while the file is not
// complete, throws the 64-bit position it wanted (EndOfBytes), which is how a
// scan learns it has reached the end of what has arrived.
//
// Threads: the thread that builds a map.
class SoundCloudTemporaryStream : public juce::InputStream
{
public:
    struct EndOfBytes
    {
        juce::int64 position;
    };

    SoundCloudTemporaryStream (const char* bytes, juce::int64 available, juce::int64 total)
        : data (bytes), availableSize (available), totalLength (total)
    {
    }

    juce::int64 getTotalLength() override { return totalLength; }
    bool isExhausted() override { return position >= totalLength; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;
    int read (void* destination, int bytes) override;

private:
    const char* data;
    const juce::int64 availableSize, totalLength;
    juce::int64 position = 0;
};

// Rebuilds `map` over MPEG audio bytes (MPEG-1 and MPEG-2; MPEG-2.5 is not
// audio here): ID3v2 tags and "TAG" blocks are skipped, the first frame gives
// a lead-in of half a frame (one and a half when it is a "Xing"/"Info" frame)
// and then every agreeing frame one entry. `sampleRate` is written only when
// the map is not empty. A scan that finds nothing writes one line to the log
// sink.
void buildMp3FrameMap (const char* bytes, juce::int64 available, juce::int64 total, FrameMap& map, int& sampleRate);

// Rebuilds `map` over MPEG-4 audio bytes: one entry per sample of a
// non-fragmented file's sample tables, one per fragment of a fragmented one.
// Needs the "esds", "stbl" and "mdat" boxes; then writes the sample rate:
// the timescale of "sidx" in a fragmented file, of "mdhd" otherwise.
void analyseMp4FrameMap (const char* bytes, juce::int64 available, FrameMap& map, int& sampleRate);

} // namespace soundcloud
