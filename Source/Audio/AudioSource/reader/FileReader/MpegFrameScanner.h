#pragma once

#include "PacketEntry.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace vqxfrm
{

// One MPEG audio frame header (MPEG-1 and MPEG-2, layers I to III).
struct MpegAudioHeader
{
    int version = 0;          // 1: MPEG-1, 0: MPEG-2
    int layer = 0;            // 1, 2 or 3
    int samplingIndex = 0;    // 0..2
    int bitRateIndex = 0;     // 1..14
    int padding = 0;
    int channelMode = 0;      // 3: single channel
    int sampleRate = 0;       // Hz
    int kilobitsPerSecond = 0;
    int samplesPerFrame = 0;  // 384 (layer I), 1152 (layer II, MPEG-1 layer III), 576 (MPEG-2 layer III)
    int frameBytes = 0;       // including the header and the padding

    int channels() const noexcept { return channelMode == 3 ? 1 : 2; }

    // Whether the four bytes are a frame header (sync, a layer, a bit-rate
    // index other than free and bad, a valid sampling index) and, when so,
    // its fields.
    static bool parse (const std::uint8_t* bytes, MpegAudioHeader& header) noexcept;

    // Same version, layer, sampling index and channel mode.
    bool agreesWith (const MpegAudioHeader& other) const noexcept
    {
        return version == other.version && layer == other.layer && samplingIndex == other.samplingIndex
            && channelMode == other.channelMode;
    }
};

// What a scan of an MPEG audio file found.
struct MpegStreamInfo
{
    MpegAudioHeader first;      // the first frame's header
    std::int32_t leadInFrames = 0;
    std::int32_t sampleRate = 0;
    std::int32_t channels = 0;
    std::int32_t framesPerPacket = 0;
    std::int32_t bitRate = 0;   // bits per second; 0 for a variable bit rate
    std::uint32_t length = 0;   // frames on the reader's timeline
    // What tells a file cut short: the frame count that a "Xing"/"Info" or
    // "VBRI" tag in the first frame declares (-1 without one; the tag's own
    // frame not counted), the audio frames listed (the tag's frame not
    // counted), and whether the last listed frame ends past the file's end.
    std::int64_t declaredFrames = -1;
    std::int64_t listedFrames = 0;
    bool lastFrameCut = false;
};

// Scans a whole MPEG audio file once and builds its packet table: skips ID3v2
// tags by their size and 128-byte "TAG" blocks, finds the first frame header
// that three agreeing frame headers follow back to back (fewer only where the
// file or a tag comes first), puts a silent lead-in of half a frame before it (one and a half frames when
// a "Xing" or "Info" tag is seen at the probe offset), then lists every frame
// that agrees with the first in version, layer, sampling index and channel
// mode. A false first frame (one not followed by an agreeing frame) restarts
// the search one byte after it; the fourth disagreeing header since the last
// agreeing frame ends the scan.
//
// A frame count in a "Xing"/"Info" tag (after the first frame's side
// information) or a "VBRI" tag (32 bytes after its header) is kept, with the
// frames found and whether the last one is cut short, so a reader can tell a
// truncated file.
//
// Lead-in entries have frame bytes 0. First frames on the timeline stay below
// 2^31 and byte offsets below 2^31: a scan stops before either would overflow.
//
// Threads: the thread that opens the reader.
class MpegFrameScanner
{
public:
    enum class Result
    {
        scanned,         // the table holds what was found (possibly nothing)
        unreadableTag    // an ID3v2 tag whose size cannot be read
    };

    static Result scan (juce::InputStream& stream, std::vector<PacketEntry>& table, MpegStreamInfo& info);
};

} // namespace vqxfrm
