/*
 * Checks the MP4 reader for AAC against files encoded with ffmpeg during the test. Intact files
 * are opened through the factory and their frames compared with a direct decode of the demuxed
 * packets or with another file of the same encoding. Other tests patch single fields in the file's
 * bytes, write them back and look at the rate, length, printed line or silence that results. The
 * patches overwrite bytes in place, so the file's layout does not shift, but they rely on fixed
 * offsets from an atom's four-letter type.
 */
#include "PacketReaderTestSupport.h"

#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/AudioSource/reader/FileReader/FileReadAlac.h"
#include "Source/Audio/AudioSource/reader/FileReader/FileReadMp4.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using packettest::expectMatchesReference;
using packettest::openThroughFactory;
using packettest::readAllFrames;

namespace
{

// Frames on the container's timeline: the last packet is cut to the end of
// the audio.
std::uint32_t containerLength (const testkit::DemuxedStream& s)
{
    // The sum is kept in 64 bits and narrowed only at the end, to be compared with the reader's
    // length.
    std::int64_t frames = 0;
    for (const auto& p : s.packets)
        frames += p.duration;
    return std::uint32_t (frames);
}

// A failed encode is recorded with EXPECT, which does not stop the test, so the path is returned
// either way. The extra arguments come after the defaults.
juce::File makeAac (const testkit::TemporaryFolder& folder, const juce::String& name, int rate, int channels,
                    double seconds = 2.0, const juce::StringArray& extra = {})
{
    const auto pcm = testkit::makeTonePcm (rate, channels, 16, size_t (rate * seconds), 440.0);
    const auto file = folder.file (name);
    juce::StringArray arguments { "-c:a", "aac", "-b:a", "128k" };
    // No perceptual noise substitution: its noise generator restarts with the
    // decoder, so noise bands would differ between a jump and a sequential read.
    arguments.addArray ({ "-aac_pns", "0" });
    arguments.addArray (extra);
    EXPECT_TRUE (testkit::encodeWithFfmpeg (pcm, file, arguments));
    return file;
}

// Offset of the first occurrence of `pattern` in `bytes`, or npos.
std::size_t find (const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& pattern)
{
    const auto at = std::search (bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    return at == bytes.end() ? std::string::npos : std::size_t (at - bytes.begin());
}

// Gives the position just after the four-letter type. A missing atom is passed on as npos, because
// adding 4 to it would wrap round to a small, plausible offset.
std::size_t esdsContent (const std::vector<std::uint8_t>& bytes)
{
    const auto at = find (bytes, { 'e', 's', 'd', 's' });
    return at == std::string::npos ? at : at + 4;
}

// The most significant byte goes first: 5000 is written as 00 00 13 88. The four bytes must
// already exist, since the vector is not grown.
void putBigEndian32 (std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t (i)] = std::uint8_t (v >> (24 - 8 * i));
}

// Returns what open prints to standard output and hands its result back through opened. Both steps
// belong together here, because a capture that has been started must be fetched before the next
// one begins.
std::string openAndCapture (vqxfrm::AbstractReader& reader, const juce::File& file, bool& opened)
{
    testing::internal::CaptureStdout();
    opened = reader.open (file.getFullPathName());
    return testing::internal::GetCapturedStdout();
}

} // namespace

// Covers both rates in mono and stereo. The whole decoded signal is compared from frame 0, so the
// encoder's priming frames at the start have to be delivered too.
TEST (AacReader, DecodesEveryPacketLikeTheDirectDecoderPrimingIncluded)
{
    testkit::TemporaryFolder folder;
    for (int rate : { 44100, 48000 })
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, " << channels << " channels");
            const auto file = makeAac (folder, "tone.m4a", rate, channels);
            testkit::DemuxedStream demuxed;
            ASSERT_TRUE (testkit::demuxFile (file, demuxed));

            auto opened = openThroughFactory (file);
            ASSERT_TRUE (opened.reader) << opened.printed;
            EXPECT_EQ (opened.printed, "");
            auto& reader = *opened.reader;
            EXPECT_NE (dynamic_cast<vqxfrm::FileReadMp4*> (&reader), nullptr);
            EXPECT_EQ (reader.getSamplingRate(), rate);
            EXPECT_EQ (reader.getFileSamplingRate(), rate);
            EXPECT_EQ (reader.getNumChannels(), channels);
            EXPECT_EQ (reader.getBitsPerSample(), 16);
            EXPECT_EQ (reader.getLength(), containerLength (demuxed));
            // Rounding up allows for a last packet that is cut short: 2049 frames need three
            // packets of 1024.
            EXPECT_EQ ((reader.getLength() + 1023) / 1024, demuxed.packets.size());

            const auto all = readAllFrames (reader, 3000);
            expectMatchesReference (all, 0, testkit::decodeDirect (demuxed, demuxed.packets), demuxed.channels, packettest::kInt16Tolerance);
            // The stretch analysed lies just before the middle of the file, away from the priming
            // and the cut end.
            EXPECT_NEAR (testkit::peakFrequency (packettest::lane (all, false, all.size() / 2 - 8192, 8192), rate), 440.0, 2.0);
            if (channels == 1)
            {
                // A mono file is delivered on both lanes with identical values.
                EXPECT_EQ (packettest::lane (all, false), packettest::lane (all, true));
            }

            // Reads at scattered positions must give the same frames as the sequential pass, which
            // checks that a jump restores the decoder's state.
            packettest::expectRandomReadsMatch (reader, all, 60, 5000, 5);
        }
}

// Fragmented files (a "moov" whose "mvex" announces fragments, then
// "moof"/"mdat" pairs) decode to the same audio as the unfragmented file of
// the same encoding: the data counted from an explicit base or from the
// "moof", fragments of one second, and a first fragment listed in "moov".
TEST (AacReader, FragmentedFilesDecodeLikeTheUnfragmentedFile)
{
    testkit::TemporaryFolder folder;
    // The unfragmented file is the reference for every case below. Tone, length and bit rate are
    // the same, so only the container layout differs.
    const auto plain = makeAac (folder, "plain.m4a", 44100, 2, 6.0, { "-movflags", "+faststart" });
    auto reference = openThroughFactory (plain);
    ASSERT_TRUE (reference.reader) << reference.printed;
    const auto expected = readAllFrames (*reference.reader);
    ASSERT_EQ (expected.size(), reference.reader->getLength());

    struct Case
    {
        const char* flags;
        int fragmentMicroseconds;
    };
    // The durations asked for range from 0.3 s to 10 s. The last is longer than the 6 s tone, so
    // no boundary falls due by time in that file.
    for (const auto& c : { Case { "frag_keyframe+empty_moov", 1000000 }, Case { "frag_keyframe+empty_moov+default_base_moof", 1000000 },
                           Case { "frag_keyframe", 1000000 }, Case { "frag_keyframe+empty_moov+default_base_moof+global_sidx", 300000 },
                           Case { "frag_keyframe+empty_moov", 10000000 } })
    {
        SCOPED_TRACE (testing::Message() << c.flags << ", fragments of " << c.fragmentMicroseconds << " us");
        const auto file = makeAac (folder, "fragmented.m4a", 44100, 2, 6.0,
                                   { "-movflags", c.flags, "-frag_duration", juce::String (c.fragmentMicroseconds) });
        auto opened = openThroughFactory (file);
        ASSERT_TRUE (opened.reader) << opened.printed;
        EXPECT_EQ (opened.printed, "");
        auto& reader = *opened.reader;
        EXPECT_NE (dynamic_cast<vqxfrm::FileReadMp4*> (&reader), nullptr);
        EXPECT_EQ (reader.getSamplingRate(), 44100);
        EXPECT_EQ (reader.getNumChannels(), 2);
        EXPECT_EQ (reader.getLength(), reference.reader->getLength());

        const auto all = readAllFrames (reader);
        ASSERT_EQ (all.size(), expected.size());
        // Equality is exact, without the tolerance used against the direct decoder, because the
        // same packets go through the same reader in both files.
        EXPECT_TRUE (std::equal (all.begin(), all.end(), expected.begin(), [] (const auto& a, const auto& b) {
            return a.left == b.left && a.right == b.right;
        }));
        EXPECT_NEAR (testkit::peakFrequency (packettest::lane (all, false, all.size() / 2 - 8192, 8192), 44100), 440.0, 2.0);
        // The test tone has 660 Hz on the right lane and 440 Hz on the left, so swapped lanes
        // would be noticed.
        EXPECT_NEAR (testkit::peakFrequency (packettest::lane (all, true, all.size() / 2 - 8192, 8192), 44100), 660.0, 2.0);
        // One second from the middle of the 6 s file is measured, which catches a wrong level that
        // the frequency checks would miss.
        EXPECT_NEAR (testkit::rmsDb (packettest::lane (all, false, all.size() / 2, 44100)), -9.0, 1.0);
        packettest::expectRandomReadsMatch (reader, all, 30, 5000, 7);
    }
}

// The same file is patched with one average bit rate after another. 256000 and 160000 are reported
// as written, while 250000 is not accepted as a round rate and gives 0.
TEST (AacReader, ReportsAnAverageBitRateOnlyWhenItIsARoundRate)
{
    testkit::TemporaryFolder folder;
    const auto file = makeAac (folder, "tone.m4a", 44100, 2, 1.0);
    auto bytes = testkit::readBytes (file);
    const auto esds = esdsContent (bytes);
    ASSERT_NE (esds, std::string::npos);
    // version and flags (4), ES descriptor tag and size (5), ES id and flags
    // (3), decoder configuration tag and size (5), object type, stream type,
    // buffer size (5), maximum bit rate (4), then the average bit rate.
    const std::size_t averageBitRate = esds + 4 + 5 + 3 + 5 + 5 + 4;
    // These two tags confirm the layout that the offset assumes, in which each descriptor has one
    // tag byte and four size bytes. With shorter size fields the rate would be written over other
    // data.
    ASSERT_EQ (bytes[esds + 4], 3);
    ASSERT_EQ (bytes[esds + 12], 4);

    for (auto [written, reported] : { std::pair { 256000u, 256000 }, std::pair { 250000u, 0 }, std::pair { 160000u, 160000 } })
    {
        putBigEndian32 (bytes, averageBitRate, written);
        ASSERT_TRUE (testkit::writeBytes (file, bytes));
        auto opened = openThroughFactory (file);
        ASSERT_TRUE (opened.reader);
        EXPECT_EQ (opened.reader->getBitRate(), reported) << written;
    }
}

// One encoding is given four different decoder configurations. The packets stay the same, so any
// change in rate or length comes from the signalling alone.
TEST (AacReader, SbrSignallingDecidesTheRateOfLowRateFiles)
{
    // The encoder writes 13 90 56 E5 00 for 22.05 kHz stereo: AAC-LC with a
    // backward-compatible extension saying that SBR is absent.
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> config;
        int rate;            // of the frames the reader delivers
        int framesPerPacket; // on the reader's timeline
    };
    // Every configuration is five bytes long, the shorter ones filled up with zeros, so that the
    // size stored in the descriptor stays true.
    const std::vector<Case> cases {
        { "explicitly without SBR", { 0x13, 0x90, 0x56, 0xE5, 0x00 }, 22050, 1024 },
        { "without signalling, no SBR data in the packets", { 0x13, 0x90, 0x00, 0x00, 0x00 }, 22050, 1024 },
        { "backward-compatible SBR at 44.1 kHz", { 0x13, 0x90, 0x56, 0xE5, 0xA0 }, 44100, 2048 },
        { "hierarchical HE-AAC object type", { 0x2B, 0x92, 0x08, 0x00, 0x00 }, 44100, 2048 },
    };

    testkit::TemporaryFolder folder;
    const auto file = makeAac (folder, "low.m4a", 22050, 2, 2.0);
    const auto original = testkit::readBytes (file);
    // The pattern includes the descriptor's tag and its four size bytes, which makes it unlikely
    // to match in the audio data. The configuration itself starts five bytes further on.
    const auto configAt = find (original, { 0x05, 0x80, 0x80, 0x80, 0x05, 0x13, 0x90, 0x56, 0xE5, 0x00 });
    ASSERT_NE (configAt, std::string::npos);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bytes = original;
        std::copy (c.config.begin(), c.config.end(), bytes.begin() + std::ptrdiff_t (configAt + 5));
        ASSERT_TRUE (testkit::writeBytes (file, bytes));
        testkit::DemuxedStream demuxed;
        ASSERT_TRUE (testkit::demuxFile (file, demuxed));

        auto opened = openThroughFactory (file);
        ASSERT_TRUE (opened.reader) << opened.printed;
        auto& reader = *opened.reader;
        EXPECT_EQ (reader.getSamplingRate(), c.rate);
        // The file's own rate stays at 22050 in all four cases, even where the delivered rate is
        // doubled.
        EXPECT_EQ (reader.getFileSamplingRate(), 22050);
        // The demuxer counts packet durations at the rate it finds in the
        // configuration: the doubled one when SBR is signalled.
        EXPECT_EQ (reader.getLength(), containerLength (demuxed));
        // A doubled rate also doubles the frames per packet, so the packet count does not change:
        // 4097 frames at 2048 per packet make three packets.
        EXPECT_EQ ((reader.getLength() + std::uint32_t (c.framesPerPacket) - 1) / std::uint32_t (c.framesPerPacket), demuxed.packets.size());

        const auto all = readAllFrames (reader, 3000);
        expectMatchesReference (all, 0, testkit::decodeDirect (demuxed, demuxed.packets), 2, packettest::kInt16Tolerance);
        // The tone is measured at the rate the reader should report. Frames delivered at 22050 Hz
        // but analysed at 44100 Hz would show 880 Hz instead of 440.
        EXPECT_NEAR (testkit::peakFrequency (packettest::lane (all, false, all.size() / 2 - 8192, 8192), c.rate), 440.0, 3.0);
        packettest::expectRandomReadsMatch (reader, all, 20, 5000, 9);
    }
}

// Works on the configuration bytes alone, without a file or decoder. A false result does not mean
// that the reader delivers the low rate: in the test above, a configuration starting with the same
// 2B 92 08 is read at 44100 Hz. Empty input gives false.
TEST (AacReader, ConfigurationDecisionFollowsTheSignalling)
{
    using R = vqxfrm::FileReadMp4;
    EXPECT_TRUE (R::configurationDoublesRate ({ 0x13, 0x90 }));                   // LC, nothing said
    EXPECT_FALSE (R::configurationDoublesRate ({ 0x13, 0x90, 0x56, 0xE5, 0x00 })); // SBR said absent
    EXPECT_TRUE (R::configurationDoublesRate ({ 0x13, 0x90, 0x56, 0xE5, 0xA0 }));  // SBR said present
    EXPECT_FALSE (R::configurationDoublesRate ({ 0x2B, 0x92, 0x08 }));             // object type 5
    EXPECT_FALSE (R::configurationDoublesRate ({ 0x03, 0x90 }));                   // object type 0
    EXPECT_FALSE (R::configurationDoublesRate ({}));
}

TEST (AacReader, AlacContentIsLeftToTheAlacReader)
{
    testkit::TemporaryFolder folder;
    const auto pcm = testkit::makeTonePcm (44100, 2, 16, 20000, 440.0);
    const auto file = folder.file ("lossless.m4a");
    ASSERT_TRUE (testkit::encodeWithFfmpeg (pcm, file, { "-c:a", "alac" }));

    vqxfrm::FileReadMp4 aac;
    // The flag starts as true, so finding it false afterwards shows that open really returned a
    // refusal.
    bool opened = true;
    EXPECT_EQ (openAndCapture (aac, file, opened), "Atom取得失敗\n");
    EXPECT_FALSE (opened);

    auto viaFactory = openThroughFactory (file);
    ASSERT_TRUE (viaFactory.reader);
    EXPECT_NE (dynamic_cast<vqxfrm::FileReadAlac*> (viaFactory.reader.get()), nullptr);
    // The AAC reader's refusal appears once here as well, so the factory tries that reader before
    // it settles on the ALAC one.
    EXPECT_EQ (viaFactory.printed, "Atom取得失敗\n");
}

// The sample entry holds its channel count and sample size as 16-bit big-endian numbers. The
// offsets 17 and 19 address their low bytes, and the high bytes stay 0, so the patched values read
// as 3 and 24.
TEST (AacReader, UnsupportedSampleEntriesAreRefused)
{
    testkit::TemporaryFolder folder;
    const auto file = makeAac (folder, "tone.m4a", 44100, 2, 1.0);
    const auto original = testkit::readBytes (file);
    const auto mp4a = find (original, { 'm', 'p', '4', 'a' });
    ASSERT_NE (mp4a, std::string::npos);
    const std::size_t content = mp4a + 4;

    struct Case
    {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
    };
    for (const auto& c : { Case { "24-bit sample size", content + 19, 24 }, Case { "three channels", content + 17, 3 } })
    {
        SCOPED_TRACE (c.name);
        auto bytes = original;
        bytes[c.offset] = c.value;
        ASSERT_TRUE (testkit::writeBytes (file, bytes));
        vqxfrm::FileReadMp4 reader;
        bool opened = true;
        EXPECT_EQ (openAndCapture (reader, file, opened), "フォーマット未サポート\n");
        EXPECT_FALSE (opened);
    }
}

// Each case damages one place in a good file, or replaces the whole content, and names the line
// the reader has to print. Neither open, nor a read after a failed open, nor the factory may
// throw.
TEST (AacReader, BrokenFilesAreRefusedWithTheirLinesAndNeverThrow)
{
    testkit::TemporaryFolder folder;
    const auto good = makeAac (folder, "good.m4a", 44100, 2, 1.0);
    const auto bytes = testkit::readBytes (good);
    const auto esds = esdsContent (bytes);

    // Returns a changed copy, so the cases do not affect one another. The replacement must fit
    // inside the file, because nothing is inserted.
    auto patched = [&bytes] (std::size_t at, std::vector<std::uint8_t> with)
    {
        auto copy = bytes;
        std::copy (with.begin(), with.end(), copy.begin() + std::ptrdiff_t (at));
        return copy;
    };
    // After the type come version and flags, the entry count and the first entry's packet count,
    // four bytes each. Offset 12 is therefore the number of frames per packet in the first entry.
    const auto stts = find (bytes, { 's', 't', 't', 's' }) + 4;
    // This stays at the type itself, because an atom's 32-bit size is stored in the four bytes
    // before it.
    const auto mdat = find (bytes, { 'm', 'd', 'a', 't' });

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* line; // the packet decoder's refusal
    };
    // The offsets into the descriptors continue the layout used in the bit rate test: the average
    // rate ends at esds + 29, the tag of the decoder specific information is at 30, its size at 31
    // to 34 and the configuration at 35. The case cut in half loses the movie atom because the
    // file was made without "+faststart", which leaves that atom behind the audio data.
    const std::vector<Case> cases {
        { "empty", {}, "Atom取得失敗" },
        { "cut before the movie atom", std::vector<std::uint8_t> (bytes.begin(), bytes.begin() + std::ptrdiff_t (bytes.size() / 2)), "Atom取得失敗" },
        { "random bytes", packettest::randomBytes (20000, 5), "Atom取得失敗" },
        { "no decoder configuration descriptor", patched (esds + 12, { 0x09 }), "デコーダ設定取得失敗" },
        { "decoder specific information of absurd size", patched (esds + 31, { 0xFF, 0xFF, 0xFF, 0x7F }), "デコーダ設定取得失敗" },
        { "a configuration the decoder refuses", patched (esds + 35, { 0x00, 0x00 }), "フォーマット未サポート" },
        { "packets without frames", patched (stts + 12, { 0, 0, 0, 0 }), "フレームマップ取得失敗" },
        { "packets of absurd frame counts", patched (stts + 12, { 0x7F, 0xFF, 0xFF, 0xFF }), "フレームマップ取得失敗" },
        { "media data of absurd size", patched (mdat - 4, { 0xFF, 0xFF, 0xFF, 0xF0 }), nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file ("broken.m4a");
        ASSERT_TRUE (testkit::writeBytes (file, c.bytes));
        vqxfrm::FileReadMp4 reader;
        bool opened = true;
        std::string printed;
        EXPECT_NO_THROW (printed = openAndCapture (reader, file, opened));
        // A null line marks a case whose result is left open: the file may be accepted or refused,
        // as long as nothing is thrown.
        if (c.line != nullptr)
        {
            EXPECT_FALSE (opened);
            EXPECT_EQ (printed, std::string (c.line) + "\n");
        }
        // These reads also run on a reader that refused its file. The frames are not checked; the
        // calls only have to return. The second start, 30000, lies inside the one second of audio
        // of the good file.
        std::vector<vqxfrm::Float2> out (3000);
        reader.read (0, out.data(), 3000);
        reader.read (30000, out.data(), 3000);

        // Through the factory the file is refused or opens; never an exception.
        EXPECT_NO_THROW (openThroughFactory (file));
    }
}

// Both halves patch the size of packet 10 in the table and leave the audio data alone. A
// moderately wrong size costs sound but the file still opens, while an impossible one shortens the
// track.
TEST (AacReader, PacketSizesBeyondTheBufferOrTheFileBecomeSilenceOrShortenTheTable)
{
    testkit::TemporaryFolder folder;
    const auto good = makeAac (folder, "good.m4a", 44100, 2, 1.0);
    auto bytes = testkit::readBytes (good);
    const auto stsz = find (bytes, { 's', 't', 's', 'z' }) + 4;
    ASSERT_EQ (bytes[stsz + 4], 0); // per-sample sizes follow
    // The count is put together from four big-endian bytes. The check below makes sure that entry
    // 10 exists before it is overwritten.
    const auto sampleCount = (std::uint32_t (bytes[stsz + 8]) << 24) | (std::uint32_t (bytes[stsz + 9]) << 16)
                           | (std::uint32_t (bytes[stsz + 10]) << 8) | bytes[stsz + 11];
    ASSERT_GT (sampleCount, 20u);

    // One packet larger than the packet buffer: it and the packets that the
    // walk places after it in the file cannot be decoded or are cut off.
    putBigEndian32 (bytes, stsz + 12 + 4 * 10, 5000);
    const auto file = folder.file ("big-packet.m4a");
    ASSERT_TRUE (testkit::writeBytes (file, bytes));
    auto opened = openThroughFactory (file);
    ASSERT_TRUE (opened.reader) << opened.printed;
    const auto all = readAllFrames (*opened.reader, 2048);
    // Packets hold 1024 frames, so packet 10 covers frames 10240 to 11263. The length has to reach
    // its end before that stretch can be tested for silence.
    ASSERT_GE (all.size(), 11u * 1024u);
    EXPECT_TRUE (packettest::isSilent (all, 10 * 1024, 1024));

    // A size that reaches beyond the end of the file ends the table there.
    putBigEndian32 (bytes, stsz + 12 + 4 * 10, 0x7FFFFFF0);
    ASSERT_TRUE (testkit::writeBytes (file, bytes));
    auto shortened = openThroughFactory (file);
    ASSERT_TRUE (shortened.reader);
    // Packets 0 to 9 come before the impossible size and remain, which leaves 10240 frames.
    EXPECT_EQ (shortened.reader->getLength(), 10u * 1024u);
}
