/*
 * Checks the MPEG audio reader and the frame scanner that builds its packet table. The reader
 * tests encode tones with ffmpeg, open them mostly through the reader factory, and compare the
 * output with a direct decode of the demuxed packets. The scanner tests build byte streams by
 * hand, with headers that are genuine, padded, disagreeing or surrounded by tags, and check the
 * offsets, sizes and lengths found. A half-frame lead-in with no bytes comes first in the table,
 * so it is part of the expected lengths and entry counts. The last tests feed in broken files.
 */
#include "PacketReaderTestSupport.h"

#include "Source/Audio/AudioSource/reader/FileReader/MpegFrameScanner.h"
#include "Source/Audio/AudioSource/reader/FileReader/iOSFileReadMp3.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

using packettest::expectMatchesReference;
using packettest::isSilent;
using packettest::openThroughFactory;
using packettest::readAllFrames;

namespace
{

// One encoding to try, with the format the reader should report. The rate also decides the frame
// size the test expects, and xingFrame adds one silent frame to the expected length.
struct Mp3Case
{
    const char* name;
    int rate;
    int channels;
    juce::StringArray arguments; // encoder and muxer options
    bool xingFrame;              // a Xing/Info frame first, taken as the first frame
};

// The cases differ in tags, channel count, MPEG version and in whether the leading info frame is
// counted. Only the mono 22.05 kHz file keeps that frame, since there its header agrees with the
// audio frames after it.
std::vector<Mp3Case> mp3Cases()
{
    return {
        // The encoder marks its Xing/Info frame stereo and the audio frames
        // joint stereo: the tag frame disagrees with the frame after it and
        // is passed over as a false first header.
        { "stereo 44.1 kHz, Xing/LAME frame, ID3v2 and ID3v1", 44100, 2,
          { "-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "3", "-metadata", "title=Tone", "-write_id3v1", "1" }, false },
        { "mono 48 kHz, no tags, no Xing frame", 48000, 1,
          { "-c:a", "libmp3lame", "-b:a", "96k", "-id3v2_version", "0", "-write_xing", "0" }, false },
        { "stereo 48 kHz variable bit rate, Xing frame passed over", 48000, 2, { "-c:a", "libmp3lame", "-q:a", "2" }, false },
        { "mono 22.05 kHz MPEG-2 with its Info frame", 22050, 1, { "-c:a", "libmp3lame", "-b:a", "64k", "-write_id3v1", "1" }, true },
    };
}

// Builds a frame from 0xFF, three header bytes and a zero payload. The length is taken as given
// and not worked out from the header, so a test can make a frame shorter than its header claims.
// It must be at least 4.
std::vector<std::uint8_t> mpegFrame (std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, int bytes)
{
    std::vector<std::uint8_t> frame (size_t (bytes), 0);
    frame[0] = 0xFF;
    frame[1] = b1;
    frame[2] = b2;
    frame[3] = b3;
    return frame;
}

void append (std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes)
{
    to.insert (to.end(), bytes.begin(), bytes.end());
}

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz, stereo: 417 bytes, silent payload.
std::vector<std::uint8_t> layer3Frame() { return mpegFrame (0xFB, 0x90, 0x00, 417); }

// Runs the scanner over bytes in memory. The stream refers to the vector without copying it, which
// works because the stream is gone before the call returns.
std::vector<vqxfrm::PacketEntry> scan (const std::vector<std::uint8_t>& bytes, vqxfrm::MpegStreamInfo& info)
{
    juce::MemoryInputStream stream (bytes.data(), bytes.size(), false);
    std::vector<vqxfrm::PacketEntry> table;
    vqxfrm::MpegFrameScanner::scan (stream, table, info);
    return table;
}

} // namespace

// The reference comes from decoding the demuxed packets directly, so the reader's packet table,
// lead-in and seeking are tested apart from the codec itself. The later random reads are compared
// with the reader's own sequential output.
TEST (Mp3Reader, DecodesLikeTheDirectDecoderAfterTheLeadInForEveryKindOfFile)
{
    testkit::TemporaryFolder folder;
    for (const auto& c : mp3Cases())
    {
        SCOPED_TRACE (c.name);
        const auto pcm = testkit::makeTonePcm (c.rate, c.channels, 16, size_t (c.rate * 2), 440.0);
        const auto file = folder.file ("tone.mp3");
        ASSERT_TRUE (testkit::encodeWithFfmpeg (pcm, file, c.arguments));
        testkit::DemuxedStream demuxed;
        ASSERT_TRUE (testkit::demuxFile (file, demuxed));

        auto opened = openThroughFactory (file);
        ASSERT_TRUE (opened.reader) << opened.printed;
        EXPECT_EQ (opened.printed, "");
        auto& reader = *opened.reader;
        EXPECT_EQ (reader.getSamplingRate(), c.rate);
        EXPECT_EQ (reader.getFileSamplingRate(), c.rate);
        EXPECT_EQ (reader.getNumChannels(), c.channels);
        EXPECT_EQ (reader.getBitsPerSample(), 16);

        // The lead-in is half a frame; the Xing/Info frame, which the demuxer
        // does not deliver as a packet, decodes as one frame of silence.
        const int samplesPerFrame = c.rate > 24000 ? 1152 : 576;
        // For the mono 22.05 kHz case the info frame counts as one frame on top of the demuxed
        // packets, because the reader decodes it while the demuxer holds it back.
        const std::size_t frames = demuxed.packets.size() + (c.xingFrame ? 1 : 0);
        // Frames before this index must be silent. Stereo at 44.1 kHz gives 1152 / 2 = 576; mono
        // at 22.05 kHz gives 288 + 576 = 864.
        const std::size_t audioStart = size_t (samplesPerFrame / 2) + (c.xingFrame ? size_t (samplesPerFrame) : 0);
        EXPECT_EQ (reader.getLength(), samplesPerFrame / 2 + samplesPerFrame * frames);

        const auto all = readAllFrames (reader);
        EXPECT_TRUE (isSilent (all, 0, audioStart));
        expectMatchesReference (all, audioStart, testkit::decodeDirect (demuxed, demuxed.packets), demuxed.channels, packettest::kInt16Tolerance);

        // A stretch from the middle of the two seconds avoids the silent start and the end of the
        // stream. In stereo the right channel carries 660 Hz against 440 on the left, so swapped
        // or merged channels would be noticed.
        const auto middle = packettest::lane (all, false, all.size() / 2 - 8192, 8192);
        EXPECT_NEAR (testkit::peakFrequency (middle, c.rate), 440.0, 2.0);
        if (c.channels == 2)
        {
            EXPECT_NEAR (testkit::peakFrequency (packettest::lane (all, true, all.size() / 2 - 8192, 8192), c.rate), 660.0, 3.0);
        }
        else
        {
            // A mono file has to deliver the same samples on both sides.
            EXPECT_EQ (packettest::lane (all, false), packettest::lane (all, true));
        }

        packettest::expectRandomReadsMatch (reader, all, 60, 5000, 11);
    }
}

// The same tone is encoded at a constant 128 kbit/s and by quality. Zero stands for "no single bit
// rate", so callers cannot divide by the value unchecked.
TEST (Mp3Reader, ConstantBitRateIsReportedAndVariableBitRateIsZero)
{
    testkit::TemporaryFolder folder;
    const auto pcm = testkit::makeTonePcm (44100, 2, 16, 44100, 440.0);
    const auto cbr = folder.file ("cbr.mp3");
    const auto vbr = folder.file ("vbr.mp3");
    ASSERT_TRUE (testkit::encodeWithFfmpeg (pcm, cbr, { "-c:a", "libmp3lame", "-b:a", "128k" }));
    ASSERT_TRUE (testkit::encodeWithFfmpeg (pcm, vbr, { "-c:a", "libmp3lame", "-q:a", "0" }));
    EXPECT_EQ (openThroughFactory (cbr).reader->getBitRate(), 128000);
    EXPECT_EQ (openThroughFactory (vbr).reader->getBitRate(), 0);
}

// At these low rates a layer III frame holds 576 samples, but a layer II frame keeps 1152.
// Choosing the frame size by sampling rate alone would halve the length; the lead-in is
// accordingly 576 here.
TEST (Mp3Reader, MpegTwoLayerTwoFramesHold1152Samples)
{
    testkit::TemporaryFolder folder;
    for (int rate : { 22050, 24000 })
    {
        SCOPED_TRACE (rate);
        const auto pcm = testkit::makeTonePcm (rate, 2, 16, size_t (rate), 440.0);
        const auto file = folder.file ("layer2.mp3");
        // The explicit muxer option is needed because ffmpeg would otherwise choose the format
        // from the .mp3 extension.
        ASSERT_TRUE (testkit::encodeWithFfmpeg (pcm, file, { "-c:a", "mp2", "-b:a", "64k", "-f", "mp2" }));
        testkit::DemuxedStream demuxed;
        ASSERT_TRUE (testkit::demuxFile (file, demuxed));

        auto opened = openThroughFactory (file);
        ASSERT_TRUE (opened.reader) << opened.printed;
        EXPECT_EQ (opened.reader->getLength(), 576 + 1152 * demuxed.packets.size());
        const auto all = readAllFrames (*opened.reader);
        expectMatchesReference (all, 576, testkit::decodeDirect (demuxed, demuxed.packets), 2, packettest::kInt16Tolerance);
        EXPECT_NEAR (testkit::peakFrequency (packettest::lane (all, false, all.size() / 2 - 8192, 8192), rate), 440.0, 2.0);
    }
}

TEST (MpegFrameScanner, LayerOneFramesHold384SamplesInFourByteSlots)
{
    // MPEG-1 layer I, 32 kbit/s, 44.1 kHz, mono: (12 × 32000 / 44100) × 4 = 32 bytes.
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 10; ++i)
        append (bytes, mpegFrame (0xFF, 0x10, 0xC0, 32));
    vqxfrm::MpegStreamInfo info;
    const auto table = scan (bytes, info);
    // Ten frames plus the lead-in. Entry 0 has 192 samples and no bytes, so frame i starts at 32 *
    // (i - 1), and the total is 192 + 3840 = 4032.
    ASSERT_EQ (table.size(), 11u);
    EXPECT_EQ (table[0].frames, 192);
    EXPECT_EQ (table[0].byteSize, 0u);
    for (std::size_t i = 1; i < table.size(); ++i)
    {
        EXPECT_EQ (table[i].frames, 384);
        EXPECT_EQ (table[i].byteSize, 32u);
        EXPECT_EQ (table[i].byteOffset, std::int32_t (32 * (i - 1)));
    }
    EXPECT_EQ (info.length, 192u + 384u * 10u);
    EXPECT_EQ (info.framesPerPacket, 384);
    EXPECT_EQ (info.channels, 1);
}

TEST (MpegFrameScanner, SkipsTagsByTheirSizeAndListsFramesWithTheirPadding)
{
    // An ID3v2 size uses seven bits per byte: 0x1F * 128 + 0x76 = 3968 + 118 = 4086. The ten
    // header bytes are not included in it, which makes 4096.
    std::vector<std::uint8_t> bytes { 'I', 'D', '3', 3, 0, 0, 0, 0, 0x1F, 0x76 }; // size 4086: the tag is 4096 bytes
    bytes.resize (4096, 0xFF);                                                    // tag body that looks like sync bytes
    for (int i = 0; i < 5; ++i)
        append (bytes, layer3Frame());
    // 0x92 differs from 0x90 only in the padding bit, which adds one byte: 144 * 128000 / 44100 is
    // cut to 417, and padding makes it 418.
    auto padded = mpegFrame (0xFB, 0x92, 0x00, 418);
    append (bytes, padded);
    // An ID3v1 tag is 128 bytes at the end of the file starting with "TAG". The 0xFF filling looks
    // like sync bytes, so the tag must not add entries to the table.
    std::vector<std::uint8_t> trailer (128, 0xFF);
    trailer[0] = 'T';
    trailer[1] = 'A';
    trailer[2] = 'G';
    append (bytes, trailer);

    vqxfrm::MpegStreamInfo info;
    const auto table = scan (bytes, info);
    // The lead-in and six frames. The padded frame starts at 4096 + 2085 = 6181, right after the
    // five plain ones.
    ASSERT_EQ (table.size(), 7u);
    EXPECT_EQ (table[1].byteOffset, 4096);
    EXPECT_EQ (table[6].byteOffset, 4096 + 5 * 417);
    EXPECT_EQ (table[6].byteSize, 418u);
    EXPECT_EQ (info.length, 576u + 6u * 1152u);
    EXPECT_EQ (info.bitRate, 128000);
    EXPECT_EQ (info.sampleRate, 44100);
}

TEST (MpegFrameScanner, DisagreeingHeadersAreSkippedAndTheFourthEndsTheScan)
{
    // The header announces a full-size frame but only 8 bytes follow before the next real one. The
    // scanner therefore has to search on from just behind a false header; jumping by its announced
    // length would pass over genuine frames.
    const auto disagreeing = mpegFrame (0xFB, 0x90, 0xC0, 8); // mono: another channel mode
    std::vector<std::uint8_t> bytes;
    // Four agreeing headers in a row: enough for the stream to be accepted.
    for (int i = 0; i < 4; ++i)
        append (bytes, layer3Frame());
    append (bytes, disagreeing);
    append (bytes, layer3Frame());
    for (int i = 0; i < 4; ++i)
        append (bytes, disagreeing);
    append (bytes, layer3Frame());

    vqxfrm::MpegStreamInfo info;
    const auto table = scan (bytes, info);
    // Lead-in, four frames, one after the first false header; the fourth
    // false header in a row ends the scan before the last frame.
    EXPECT_EQ (table.size(), 6u);
    EXPECT_EQ (info.length, 576u + 5u * 1152u);
}

// Agreement with the following header is what makes a first header count. The mono header is
// dropped when the MPEG-2 one contradicts it, and so is that one, leaving the first real frame at
// 20 + 8 = 28 and the stream reported as stereo.
TEST (MpegFrameScanner, AFalseFirstHeaderRestartsTheSearch)
{
    std::vector<std::uint8_t> bytes = mpegFrame (0xFB, 0x90, 0xC0, 20); // a lone mono header in the junk
    append (bytes, mpegFrame (0xF3, 0x50, 0x00, 8));                    // an MPEG-2 header: disagrees
    for (int i = 0; i < 4; ++i)
        append (bytes, layer3Frame());

    vqxfrm::MpegStreamInfo info;
    const auto table = scan (bytes, info);
    ASSERT_EQ (table.size(), 5u);
    EXPECT_EQ (info.channels, 2);
    EXPECT_EQ (table[1].byteOffset, 28);
}

TEST (MpegFrameScanner, ReadsTheFrameCountAtTheEndOfAVbriTag)
{
    // A "VBRI" tag 32 bytes after the first header: id, version, delay,
    // quality (2 bytes each), byte count, then the frame count in bytes 14-17.
    auto bytes = layer3Frame();
    // The bytes are big-endian: the byte count 0x0825 is 2085, or five frames of 417, and the
    // frame count 0x0105 is 261.
    const std::uint8_t vbri[18] = { 'V', 'B', 'R', 'I', 0, 1, 0, 0, 0, 75, 0, 0, 0x08, 0x25, 0, 0, 0x01, 0x05 };
    // The tag starts at 36, which is the 4 header bytes plus 32.
    std::copy (vbri, vbri + 18, bytes.begin() + 36);
    for (int i = 0; i < 5; ++i)
        append (bytes, layer3Frame());

    vqxfrm::MpegStreamInfo info;
    scan (bytes, info);
    // Only six frames are present, so 261 can only have come from the tag and not from counting.
    EXPECT_EQ (info.declaredFrames, 261);
}

// Each broken file must make open fail with the analyze error among its output, and reading
// afterwards must still give silence. The same file name is rewritten for each case.
TEST (Mp3Reader, UnreadableFilesAreRefusedWithTheirLines)
{
    testkit::TemporaryFolder folder;
    const auto pcm = testkit::makeTonePcm (44100, 2, 16, 44100, 440.0);
    const auto good = folder.file ("good.mp3");
    ASSERT_TRUE (testkit::encodeWithFfmpeg (pcm, good, { "-c:a", "libmp3lame", "-id3v2_version", "3", "-metadata", "title=x" }));
    const auto goodBytes = testkit::readBytes (good);

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Case> cases {
        { "empty", {} },
        { "only the start of the ID3 tag", std::vector<std::uint8_t> (goodBytes.begin(), goodBytes.begin() + 40) },
        { "an ID3 tag without its size", { 'I', 'D', '3', 3, 0, 0, 0 } },
        { "text", { 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n' } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file ("bad.mp3");
        ASSERT_TRUE (testkit::writeBytes (file, c.bytes));
        iOSFileReadMp3 reader;
        testing::internal::CaptureStdout();
        EXPECT_FALSE (reader.open (file.getFullPathName()));
        const auto printed = testing::internal::GetCapturedStdout();
        EXPECT_NE (printed.find ("ERROR : file analyze"), std::string::npos) << printed;
        // rfind with position 0 tests whether the output starts with this line. The tag without
        // its size is left out, so for that case only the analyze error is required.
        if (std::string (c.name) != "an ID3 tag without its size")
        {
            EXPECT_EQ (printed.rfind ("フレームマップ取得失敗\n", 0), 0u) << printed;
        }
        // Filled with 1.0 so that silence has to be written by the reader and cannot be left over
        // from the buffer.
        std::vector<vqxfrm::Float2> out (100, vqxfrm::Float2 (1.0f));
        reader.read (0, out.data(), 100);
        EXPECT_TRUE (isSilent (out, 0, 100));
    }
}

// Half a file, a file with an overwritten stretch and pure noise may each be refused or opened. If
// opened, every sample must be finite and within -1 to 1, and reads at awkward positions must
// return.
TEST (Mp3Reader, TruncatedAndDamagedFilesNeverReadOutOfBounds)
{
    testkit::TemporaryFolder folder;
    const auto pcm = testkit::makeTonePcm (44100, 2, 16, 44100, 440.0);
    const auto good = folder.file ("good.mp3");
    ASSERT_TRUE (testkit::encodeWithFfmpeg (pcm, good, { "-c:a", "libmp3lame" }));
    const auto goodBytes = testkit::readBytes (good);

    std::vector<std::vector<std::uint8_t>> variants;
    variants.emplace_back (goodBytes.begin(), goodBytes.begin() + std::ptrdiff_t (goodBytes.size() / 2));
    auto damaged = goodBytes;
    // Overwrites 2000 bytes starting a third of the way in. The encoded file has to be at least
    // 3000 bytes long for this range to stay inside it.
    for (std::size_t i = damaged.size() / 3; i < damaged.size() / 3 + 2000; ++i)
        damaged[i] = std::uint8_t (i * 37);
    variants.push_back (damaged);
    variants.push_back (packettest::randomBytes (60000, 3));

    for (const auto& bytes : variants)
    {
        const auto file = folder.file ("damaged.mp3");
        ASSERT_TRUE (testkit::writeBytes (file, bytes));
        auto opened = openThroughFactory (file);
        if (! opened.reader)
            continue; // refused: nothing more to read
        const auto all = readAllFrames (*opened.reader, 3000);
        for (const auto& f : all)
            ASSERT_TRUE (std::isfinite (f.left) && std::isfinite (f.right) && std::abs (f.left) <= 1.0f && std::abs (f.right) <= 1.0f);
        std::vector<vqxfrm::Float2> block (4000);
        opened.reader->read (std::int64_t (all.size()) / 2, block.data(), 4000);
        // This block covers frames -5000 to -1001 and so lies entirely before the start.
        opened.reader->read (-5000, block.data(), 4000);
    }
}
