// The frame maps of partly downloaded tracks, over MP3 and MPEG-4 files that
// ffmpeg makes in the test.

#include "Source/streaming/SoundCloud/FrameMapAnalyzerMP4.h"
#include "Source/Common/Tools/LogSink.h"
#include "support/TemporaryFolder.h"
#include "support/codec/CodecFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using soundcloud::FrameMap;

// Returns the encoded bytes of a 440 Hz tone, or an empty vector when ffmpeg fails, which is why
// callers assert that the result isn't empty before indexing into it.
std::vector<std::uint8_t> makeFile (const testkit::TemporaryFolder& folder, const char* name, int sampleRate,
                                    double seconds, const juce::StringArray& arguments)
{
    const auto pcm = testkit::makeTonePcm (sampleRate, 2, 16, size_t (seconds * sampleRate), 440.0);
    const auto file = folder.file (name);
    if (! testkit::encodeWithFfmpeg (pcm, file, arguments))
        return {};
    return testkit::readBytes (file);
}

// Plays the part of a download in progress: only the first `available` bytes count as present,
// while the size of the complete file is passed beside them. `sampleRate` is handed straight
// through, so a caller can preset it and see whether the builder wrote to it.
FrameMap mp3Map (const std::vector<std::uint8_t>& bytes, size_t available, int& sampleRate)
{
    FrameMap map;
    soundcloud::buildMp3FrameMap (reinterpret_cast<const char*> (bytes.data()), (juce::int64) available,
                                  (juce::int64) bytes.size(), map, sampleRate);
    return map;
}

// Unlike the MP3 helper, this passes no total size; the analyser learns only how many bytes are
// there.
FrameMap mp4Map (const std::vector<std::uint8_t>& bytes, size_t available, int& sampleRate)
{
    FrameMap map;
    soundcloud::analyseMp4FrameMap (reinterpret_cast<const char*> (bytes.data()), (juce::int64) available, map,
                                    sampleRate);
    return map;
}

struct Mp3Case
{
    const char* name;
    juce::StringArray arguments;
    bool id3;
    // Must stay shorter than the map, since the test indexes the map by it.
    std::vector<juce::int64> firstSamples; // the first entries' sample positions
};

// Both encodings step by 576 samples once near the start and by 1152 elsewhere. The Xing file goes
// 0, 1152, 1728, so its short step comes second; the plain file goes 0, 576, 1728, so it comes
// first.
TEST (SoundCloudMp3FrameMap, LeadInFollowsTheFirstFrameAndTagsAreSkipped)
{
    testkit::TemporaryFolder folder;
    const std::vector<Mp3Case> cases {
        { "xing.mp3", { "-c:a", "libmp3lame", "-b:a", "320k", "-joint_stereo", "0" }, true, { 0, 1152, 1728, 2880, 4032 } },
        { "plain.mp3", { "-c:a", "libmp3lame", "-b:a", "320k", "-write_xing", "0", "-id3v2_version", "0" }, false,
          { 0, 576, 1728, 2880 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bytes = makeFile (folder, c.name, 44100, 1.0, c.arguments);
        ASSERT_FALSE (bytes.empty());
        const bool startsWithTag = bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3';
        ASSERT_EQ (startsWithTag, c.id3);

        int rate = 0;
        const auto map = mp3Map (bytes, bytes.size(), rate);
        EXPECT_EQ (rate, 44100);
        // Also guards the indexing below, including the look at the last two entries.
        ASSERT_GT (map.size(), c.firstSamples.size());
        for (size_t i = 0; i < c.firstSamples.size(); ++i)
            EXPECT_EQ (map[i].samplePosition, c.firstSamples[i]) << i;
        // The lead-in entries share the first frame's offset, which follows
        // the ID3v2 tag; every later entry holds a frame header.
        const auto firstFrame = map[0].byteOffset;
        // Offset 0 is right exactly when no tag precedes the audio.
        EXPECT_EQ (firstFrame == 0, ! c.id3);
        EXPECT_EQ (bytes[firstFrame], 0xFF);
        for (size_t i = 1; i < map.size() && map[i].byteOffset == firstFrame; ++i)
            EXPECT_EQ (map[i].samplePosition, c.firstSamples[i]);
        EXPECT_EQ (bytes[map.back().byteOffset], 0xFF);
        // A full MPEG-1 layer III frame is 1152 samples, so the short step at the start must not
        // recur at the end.
        EXPECT_EQ (map.back().samplePosition - map[map.size() - 2].samplePosition, 1152);
    }
}

// Maps growing prefixes of one file and compares each with the map of the whole file. The sizes
// must ascend, because each count is checked against the one before.
TEST (SoundCloudMp3FrameMap, MoreBytesFindMoreFramesAndACutHeaderEndsTheScan)
{
    testkit::TemporaryFolder folder;
    const auto bytes = makeFile (folder, "grow.mp3", 44100, 2.0,
                                 { "-c:a", "libmp3lame", "-b:a", "320k", "-write_xing", "0", "-id3v2_version", "0" });
    ASSERT_FALSE (bytes.empty());
    int rate = 0;
    const auto whole = mp3Map (bytes, bytes.size(), rate);

    size_t lastCount = 0;
    // Two bytes can't hold a four-byte frame header, so the first round covers the empty map.
    for (size_t available : { size_t (2), size_t (20000), size_t (50000), bytes.size() })
    {
        int r = -1;
        const auto part = mp3Map (bytes, available, r);
        EXPECT_GE (part.size(), lastCount);
        if (part.empty())
        {
            EXPECT_EQ (r, -1); // no rate written for an empty map
        }
        for (size_t i = 0; i < part.size(); ++i)
        {
            // Comparing by index makes a partial map a prefix of the full one: entries already
            // found keep their place as more bytes arrive.
            EXPECT_EQ (part[i].byteOffset, whole[i].byteOffset);
            EXPECT_LT (part[i].byteOffset + 4, available + 4);
        }
        lastCount = part.size();
    }
    EXPECT_EQ (lastCount, whole.size());
}

TEST (SoundCloudMp3FrameMap, Mpeg25IsRefusedWithOneLogLine)
{
    // Ten MPEG-2.5 layer III frame headers (64 kbit/s), 288 bytes
    // apart, with silence between them.
    std::vector<std::uint8_t> bytes (10 * 288, 0);
    for (size_t i = 0; i < bytes.size(); i += 288)
    {
        bytes[i] = 0xFF;
        // 0xE3 is 1110 0011 in binary: the two version bits after the first three are 00,
        // MPEG-2.5. The 0xF3 used further down turns them into 10, MPEG-2, and leaves the layer
        // bits alone.
        bytes[i + 1] = 0xE3;
        bytes[i + 2] = 0x88;
        bytes[i + 3] = 0xC4;
    }
    std::vector<std::string> lines;
    // The sink is shared by the process and its lines arrive as views, so the handler copies each
    // into a string.
    vqxfrm::LogSink::setHandler ([&] (std::string_view line) { lines.emplace_back (line); });
    int rate = -1;
    const auto map = mp3Map (bytes, bytes.size(), rate);
    // Removed before the first assertion, since a failing ASSERT leaves the test at once and the
    // handler refers to the local `lines`.
    vqxfrm::LogSink::setHandler ({});
    EXPECT_TRUE (map.empty());
    EXPECT_EQ (rate, -1);
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (lines[0], "フレームマップ取得失敗");

    // The same headers as MPEG-2 (16 kHz: 288-byte frames) are frames.
    for (size_t i = 0; i < bytes.size(); i += 288)
        bytes[i + 1] = 0xF3;
    // Ten headers give eleven entries, so the size of a map is not its number of frames.
    EXPECT_EQ (mp3Map (bytes, bytes.size(), rate).size(), 11u);
    EXPECT_EQ (rate, 16000);
}

// Where the top-level box of a type starts; the file's size when absent.
size_t topLevelBox (const std::vector<std::uint8_t>& bytes, const char* type)
{
    // Each box opens with a big-endian 32-bit size, which counts the header itself, and a
    // four-character type. A box of size 28 at offset 0 therefore puts the next one at 28.
    size_t at = 0;
    while (at + 8 <= bytes.size())
    {
        const size_t size = (size_t (bytes[at]) << 24) | (size_t (bytes[at + 1]) << 16) | (size_t (bytes[at + 2]) << 8)
                          | size_t (bytes[at + 3]);
        if (std::memcmp (&bytes[at + 4], type, 4) == 0)
            return at;
        // Sizes 0 and 1 have special meanings in MP4 and don't give a usable step; stopping here
        // also keeps a zero from looping for ever.
        if (size < 8)
            break;
        at += size;
    }
    return bytes.size();
}

// The two files differ in where the moov box lies: faststart moves it ahead of the audio data,
// otherwise ffmpeg writes it last. Sample positions can be mapped only once that box has arrived.
TEST (SoundCloudMp4FrameMap, MoovFirstMapsEarlyMoovLastOnlyAtTheEnd)
{
    testkit::TemporaryFolder folder;
    const auto first = makeFile (folder, "first.m4a", 44100, 3.0, { "-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart" });
    const auto last = makeFile (folder, "last.m4a", 44100, 3.0, { "-c:a", "aac", "-b:a", "128k" });
    ASSERT_FALSE (first.empty());
    ASSERT_FALSE (last.empty());

    int rate = -1;
    const auto whole = mp4Map (first, first.size(), rate);
    // 3 s at 44100 Hz is 132300 samples, or about 129 packets of 1024.
    ASSERT_GT (whole.size(), 100u);
    EXPECT_EQ (rate, 44100); // the media timescale of a non-fragmented file
    // 3 s of audio plus the encoder's priming, in 1,024-sample packets.
    EXPECT_GE (whole.back().samplePosition, 3 * 44100);
    EXPECT_EQ (whole[1].samplePosition - whole[0].samplePosition, 1024);

    rate = -1;
    EXPECT_FALSE (mp4Map (first, first.size() / 2, rate).empty());
    EXPECT_EQ (rate, 44100);

    rate = -1;
    const auto moov = topLevelBox (last, "moov");
    ASSERT_LT (moov, last.size());
    // Cut just after the moov header, so the audio data is present but the tables are not; the map
    // stays empty and the rate untouched.
    EXPECT_TRUE (mp4Map (last, moov + 8, rate).empty());
    EXPECT_EQ (rate, -1);
    const auto lastWhole = mp4Map (last, last.size(), rate);
    // Counts and sample positions must agree between the layouts; byte offsets are left out
    // because moving moov shifts them.
    EXPECT_EQ (lastWhole.size(), whole.size());
    EXPECT_EQ (lastWhole.back().samplePosition, whole.back().samplePosition);
    EXPECT_EQ (rate, 44100);
}

// The fragment duration is in microseconds, so the 3 s tone is cut about once a second, and at
// least three entries are expected.
TEST (SoundCloudMp4FrameMap, FragmentsUseTheSegmentIndexTimescale)
{
    testkit::TemporaryFolder folder;
    const auto bytes = makeFile (folder, "frag.m4a", 48000, 3.0,
                                 { "-c:a", "aac", "-movflags", "+frag_keyframe+empty_moov+dash", "-frag_duration",
                                   "1000000" });
    ASSERT_FALSE (bytes.empty());
    int rate = -1;
    const auto map = mp4Map (bytes, bytes.size(), rate);
    EXPECT_EQ (rate, 48000);
    ASSERT_GE (map.size(), 3u);
    EXPECT_EQ (map[0].samplePosition, 0);
    // Both columns must rise strictly, so here, unlike in the MP3 lead-in, no two entries may
    // share an offset.
    for (size_t i = 1; i < map.size(); ++i)
    {
        EXPECT_GT (map[i].samplePosition, map[i - 1].samplePosition);
        EXPECT_GT (map[i].byteOffset, map[i - 1].byteOffset);
    }
}

} // namespace
