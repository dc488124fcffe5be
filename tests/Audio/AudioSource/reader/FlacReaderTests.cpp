/*
 * Encodes generated signals to temporary FLAC files and checks what the reader makes of them. Four
 * tests compare decoded frames with the frames expected from the same samples, for sequential
 * reads, scattered positions and a file cut in half. The last one damages a good file's header or
 * swaps in foreign content, and checks that opening fails with the expected line and that reads
 * then give silence. A reader has to be opened before its length, format or frames mean anything,
 * so the tests assert the open first.
 */
#include "ReaderTestSupport.h"

#include "Source/Audio/AudioSource/reader/FileReader/FileReadFlac.h"

#include <gtest/gtest.h>

#include <random>

using namespace vqxfrm;
using namespace testfiles;

namespace
{
// Opens the reader while standard output is captured, so the caller can compare the exact text
// printed. The capture is ended before returning on success and failure alike, because googletest
// allows one stdout capture at a time.
bool openFlacCapturing (AbstractReader& reader, const juce::String& location, std::string& printed)
{
    testing::internal::CaptureStdout();
    const bool opened = reader.open (location);
    printed = testing::internal::GetCapturedStdout();
    return opened;
}
} // namespace

// With 1152-frame blocks, 10000 frames make eight full blocks and a last one of 784, so a short
// final block is decoded too. Reading 333 frames at a time makes the read edges drift across the
// block edges.
TEST (FlacReader, DecodesEveryFormatBitExactly)
{
    TempFolder temp;
    int index = 0;
    for (int bits : { 16, 24 })
        for (int channels : { 1, 2 })
            for (int rate : { 44100, 48000 })
            {
                SCOPED_TRACE (testing::Message() << bits << " bits, " << channels << " channels, " << rate);
                const PcmFormat format { rate, channels, bits };
                const auto samples = testSignal (format, 10000);
                const auto file = temp.file ("f" + juce::String (index++) + ".flac");
                ASSERT_TRUE (writeFlac (file, format, samples, 1152));

                FileReadFlac reader;
                ASSERT_TRUE (reader.open (file.getFullPathName()));
                EXPECT_EQ (reader.getLength(), 10000u);
                EXPECT_EQ (reader.getSamplingRate(), rate);
                EXPECT_EQ (reader.getNumChannels(), channels);
                EXPECT_EQ (reader.getBitsPerSample(), bits);
                EXPECT_EQ (reader.getBitRate(), 0);
                const auto frames = readAll (reader, 333);
                EXPECT_EQ (firstDifference (frames, expectedFrames (format, samples)), -1);
            }
}

// Each read is checked against the same range of the reference, whatever was read before it. A
// read at -100 of 300 covers 100 frames before the start, and one at 29900 of 400 runs 300 frames
// past the end.
TEST (FlacReader, RandomPositionReadsEqualSequentialReads)
{
    TempFolder temp;
    const PcmFormat format { 44100, 2, 16 };
    const auto samples = testSignal (format, 30000);
    const auto file = temp.file ("random.flac");
    ASSERT_TRUE (writeFlac (file, format, samples, 1152));

    FileReadFlac reader;
    ASSERT_TRUE (reader.open (file.getFullPathName()));
    const auto reference = expectedFrames (format, samples);

    // The documented seek cases first: 1000 (from 512, skip 488) and 1324
    // (from 1024, crossing the 1152-frame block boundary), then random ones.
    std::vector<std::pair<std::int64_t, int>> reads { { 5000, 10 }, { 1000, 300 }, { 20000, 5 }, { 1324, 900 },
                                                      { -100, 300 }, { 29900, 400 } };
    // The fixed seed repeats the same reads on every run. Positions span -500 to 30499 and counts
    // 1 to 3000, so both ends of the 30000 frames can be crossed.
    std::mt19937 random (11);
    for (int i = 0; i < 150; ++i)
        reads.emplace_back ((std::int64_t) (random() % 31000) - 500, 1 + (int) (random() % 3000));

    for (const auto& [first, count] : reads)
    {
        // The fill value would remain in any frame the reader left unwritten and show up as a
        // difference, also where silence is expected.
        std::vector<Float2> got ((size_t) count, Float2 (9.0f));
        reader.read (first, got.data(), count);
        ASSERT_EQ (firstDifference (got, expectedRange (reference, first, count)), -1) << "read at " << first << " of " << count;
    }
}

TEST (FlacReader, SequentialReadsOfAnySizeDeliverEveryFrameOnce)
{
    TempFolder temp;
    const PcmFormat format { 48000, 1, 24 };
    const auto samples = testSignal (format, 12345);
    ASSERT_TRUE (writeFlac (temp.file ("seq.flac"), format, samples, 4096));
    FileReadFlac reader;
    ASSERT_TRUE (reader.open (temp.file ("seq.flac").getFullPathName()));

    // The extra 50 frames make the last read run past the end of the file. The first eight pieces
    // add up to 9732 frames, so the piece of 7000 is cut to the 2663 that still fit.
    std::vector<Float2> frames (12345 + 50);
    std::int64_t at = 0;
    for (int piece : { 1, 2, 511, 512, 513, 4095, 4097, 1, 7000 })
    {
        const int count = (int) std::min<std::int64_t> (piece, (std::int64_t) frames.size() - at);
        reader.read (at, frames.data() + at, count);
        at += count;
    }
    auto expected = expectedFrames (format, samples);
    // The added frames are default ones, so silence is expected after the last sample.
    expected.resize (frames.size());
    EXPECT_EQ (firstDifference (frames, expected), -1);
}

// The header survives the cut and still declares 60000 frames, so opening succeeds and the length
// is the declared one, not what the remaining bytes could give.
TEST (FlacReader, RecoversAfterASeekIntoAMissingPart)
{
    TempFolder temp;
    const PcmFormat format { 44100, 2, 16 };
    const auto samples = testSignal (format, 60000);
    const auto whole = temp.file ("whole.flac");
    ASSERT_TRUE (writeFlac (whole, format, samples, 1152));
    auto bytes = readBytes (whole);
    bytes.resize (bytes.size() / 2);
    const auto cut = temp.file ("cut.flac");
    writeBytes (cut, bytes);

    FileReadFlac reader;
    ASSERT_TRUE (reader.open (cut.getFullPathName()));
    EXPECT_EQ (reader.getLength(), 60000u);

    std::vector<Float2> frames (1000, Float2 (9.0f));
    reader.read (55000, frames.data(), 1000); // beyond the bytes present
    for (const auto& frame : frames)
        ASSERT_EQ (frame, Float2());

    // The decoder must be usable again after the failed seek.
    const auto reference = expectedFrames (format, samples);
    // The buffer holds only zeros from the failed read, so a match here shows that real audio was
    // decoded again.
    reader.read (1000, frames.data(), 1000);
    EXPECT_EQ (firstDifference (frames, expectedRange (reference, 1000, 1000)), -1);
}

TEST (FlacReader, MalformedFilesAreRefusedWithTheAnalyzeLine)
{
    TempFolder temp;
    const PcmFormat format { 44100, 2, 16 };
    const auto samples = testSignal (format, 2000);
    ASSERT_TRUE (writeFlac (temp.file ("good.flac"), format, samples));
    const auto good = readBytes (temp.file ("good.flac"));

    std::mt19937 random (5);
    std::vector<std::uint8_t> noise (4000);
    for (auto& b : noise)
        b = (std::uint8_t) random();

    // For this 44.1 kHz stereo 16-bit file byte 20 is 0x42. Masking with 0xF1 clears the three
    // channel bits and gives 0x40; adding 2 << 1 gives 0x44, which means three channels with rate
    // and bit depth untouched.
    auto threeChannels = good;
    // STREAMINFO starts at byte 8 (after "fLaC" and its block header). Byte 20
    // holds the rate's low bits, 3 bits of channels - 1 and the top bit of
    // bits - 1; the 36-bit total starts in the low nibble of byte 21.
    threeChannels[20] = (std::uint8_t) ((threeChannels[20] & 0xF1) | (2 << 1));

    // A total of zero means "unknown" in FLAC. Only the low nibble of byte 21 is cleared, since
    // its high nibble belongs to the bit depth.
    auto noTotal = good;
    noTotal[21] &= 0xF0;
    for (size_t i = 22; i < 26; ++i)
        noTotal[i] = 0;

    const PcmFormat wavFormat { 44100, 2, 16 };
    // The 20-byte case ends inside STREAMINFO, whose 34 bytes run from 8 to 41.
    const struct
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        { "zero length", {} },
        { "header cut short", std::vector<std::uint8_t> (good.begin(), good.begin() + 20) },
        { "random bytes", noise },
        { "WAV content", makeWav (wavFormat, testSignal (wavFormat, 100)) },
        { "three channels", threeChannels },
        { "no total length", noTotal },
    };

    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = temp.file ("bad" + juce::String (index++) + ".flac");
        writeBytes (file, c.bytes);
        FileReadFlac reader;
        std::string printed;
        EXPECT_FALSE (openFlacCapturing (reader, file.getFullPathName(), printed));
        EXPECT_EQ (printed, analyzeFailureLine (file.getFullPathName()));
        // Starting from 1.0 shows that a reader whose open failed still writes silence into the
        // caller's buffer.
        Float2 frame (1.0f);
        reader.read (0, &frame, 1);
        EXPECT_EQ (frame, Float2());
    }
}
