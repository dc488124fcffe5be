/*
 * Checks the WAV and AIFF readers against files built in memory, so that each sample and header
 * byte is known. A Kind selects the file builder, the extension and the reader class; the file is
 * written to a temporary folder, opened, and its frames are compared with those computed from the
 * same samples. firstDifference returns -1 when two frame lists agree. The tests cover valid
 * formats, reads at and beyond the edges, damaged files and the messages printed for them, and the
 * buffering percentage.
 */
#include "ReaderTestSupport.h"

#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/AudioSource/reader/FileReader/FileReadAiff.h"
#include "Source/Audio/AudioSource/reader/FileReader/FileReadWav.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <random>

using namespace vqxfrm;
using namespace testfiles;

namespace
{
// The three aifc kinds are AIFF-C files that differ in their compression type. In sowt the samples
// are little-endian, while NONE and twos store them big-endian like plain AIFF.
enum class Kind { wav, aiff, aifcNone, aifcTwos, aifcSowt };

const char* extensionOf (Kind kind)
{
    return kind == Kind::wav ? ".wav" : ".aiff";
}

// Builds the complete file as bytes. Plain AIFF passes no compression type; the AIFF-C kinds name
// theirs.
std::vector<std::uint8_t> makeFile (Kind kind, const PcmFormat& format, const std::vector<std::int32_t>& samples,
                                    const std::vector<ExtraChunk>& extras = {})
{
    switch (kind)
    {
        case Kind::wav:      return makeWav (format, samples, extras);
        case Kind::aiff:     return makeAiff (format, samples, extras);
        case Kind::aifcNone: return makeAiff (format, samples, extras, "NONE");
        case Kind::aifcTwos: return makeAiff (format, samples, extras, "twos");
        case Kind::aifcSowt: return makeAiff (format, samples, extras, "sowt");
    }
    return {};
}

// The reader follows from the kind alone and not from the content, which lets badFiles hand WAV
// bytes to the AIFF reader and the reverse.
std::unique_ptr<PcmFileReader> makeReader (Kind kind)
{
    if (kind == Kind::wav)
        return std::make_unique<FileReadWav>();
    return std::make_unique<FileReadAiff>();
}

// Opens `location` with a reader of `kind`, capturing what it prints.
bool openCapturing (AbstractReader& reader, const juce::String& location, std::string& printed)
{
    // Only open runs under the capture, so printed holds what opening wrote and nothing from other
    // steps.
    testing::internal::CaptureStdout();
    const bool opened = reader.open (location);
    printed = testing::internal::GetCapturedStdout();
    return opened;
}

struct FormatCase
{
    Kind kind;
    PcmFormat format;
    std::vector<ExtraChunk> extras;
};

// Yields 22 cases: 16 plain ones from two containers, two depths, two channel counts and two
// rates, and six with extra chunks or AIFF-C types.
std::vector<FormatCase> formatCases()
{
    const ExtraChunk evenBefore { "JUNK", std::vector<std::uint8_t> (28, 0x11), true };
    // An odd body length brings in the pad byte that RIFF and AIFF put after such chunks; the
    // 28-byte chunk above needs none.
    const ExtraChunk oddBetween { "LIST", std::vector<std::uint8_t> (13, 0x22), false };
    const ExtraChunk oddBefore { "bext", std::vector<std::uint8_t> (7, 0x33), true };
    const ExtraChunk annotation { "ANNO", std::vector<std::uint8_t> (9, 'a'), false };

    std::vector<FormatCase> cases;
    for (Kind kind : { Kind::wav, Kind::aiff })
        for (int bits : { 16, 24 })
            for (int channels : { 1, 2 })
                for (int rate : { 44100, 48000 })
                    cases.push_back ({ kind, { rate, channels, bits }, {} });

    cases.push_back ({ Kind::wav, { 44100, 2, 16 }, { evenBefore, oddBetween } });
    cases.push_back ({ Kind::wav, { 48000, 1, 24 }, { oddBefore, oddBetween } });
    cases.push_back ({ Kind::aiff, { 44100, 2, 24 }, { annotation, oddBefore } });
    cases.push_back ({ Kind::aifcNone, { 44100, 2, 16 }, { annotation } });
    cases.push_back ({ Kind::aifcTwos, { 48000, 1, 16 }, {} });
    cases.push_back ({ Kind::aifcSowt, { 44100, 2, 24 }, { oddBefore } });
    return cases;
}
} // namespace

TEST (PcmFileReaders, DecodeEveryFormatBitExactlyWithExtraChunks)
{
    TempFolder temp;
    int index = 0;
    for (const auto& c : formatCases())
    {
        SCOPED_TRACE (testing::Message() << "case " << index << " bits " << c.format.bits << " channels "
                                         << c.format.channels << " rate " << c.format.rate);
        // The same samples feed both the file and expectedFrames, so the comparison needs no
        // stored reference.
        const auto samples = testSignal (c.format, 5000);
        const auto file = temp.file ("case" + juce::String (index++) + extensionOf (c.kind));
        writeBytes (file, makeFile (c.kind, c.format, samples, c.extras));

        auto reader = makeReader (c.kind);
        std::string printed;
        ASSERT_TRUE (openCapturing (*reader, file.getFullPathName(), printed)) << printed;
        // A successful open must print nothing; the failure lines are checked in the tests for
        // refused files.
        EXPECT_EQ (printed, "");
        EXPECT_EQ (reader->getLength(), 5000u);
        EXPECT_EQ (reader->getSamplingRate(), c.format.rate);
        EXPECT_EQ (reader->getNumChannels(), c.format.channels);
        EXPECT_EQ (reader->getBitsPerSample(), c.format.bits);
        // Here the rate describes the stored samples, for example 44100 * 2 * 16 = 1411200 for
        // 16-bit stereo.
        EXPECT_EQ (reader->getBitRate(), c.format.rate * c.format.channels * c.format.bits);

        // 5000 frames in pieces of 700 make seven full reads and one of 100, so joins between
        // reads are checked too.
        const auto frames = readAll (*reader, 700);
        EXPECT_EQ (firstDifference (frames, expectedFrames (c.format, samples)), -1);
        if (c.format.channels == 1)
        {
            // A mono sample must be copied to both lanes.
            EXPECT_EQ (frames[100].left, frames[100].right);
        }
    }
}

TEST (PcmFileReaders, FullScaleSamplesMapToTheDocumentedFloats)
{
    TempFolder temp;
    const PcmFormat stereo16 { 44100, 2, 16 };
    writeBytes (temp.file ("a.wav"), makeWav (stereo16, { 32767, -32768, 16384, 0 }));
    FileReadWav wav;
    ASSERT_TRUE (wav.open (temp.file ("a.wav").getFullPathName()));
    EXPECT_EQ (wav.getBitRate(), 1411200);
    Float2 frames[2];
    wav.read (0, frames, 2);
    // Samples are divided by 32768, so the negative limit reaches exactly -1 while the positive
    // one stays a step below 1, and 16384 gives 0.5.
    EXPECT_EQ (frames[0].left, 32767.0f / 32768.0f);
    EXPECT_EQ (frames[0].right, -1.0f);
    EXPECT_EQ (frames[1].left, 0.5f);

    const PcmFormat mono24 { 48000, 1, 24 };
    writeBytes (temp.file ("b.aif"), makeAiff (mono24, { 8388607, -8388608 }));
    FileReadAiff aiff;
    ASSERT_TRUE (aiff.open (temp.file ("b.aif").getFullPathName()));
    aiff.read (0, frames, 2);
    // The 24-bit maximum moved to the top of 32 bits is 8388607 * 256 = 2147483392, which is 2^31
    // - 256. Scaled by 2^-31 it still fits a float exactly, so equality can be asked for.
    EXPECT_EQ (frames[0].left, (float) std::ldexp (2147483648.0 - 256.0, -31));
    EXPECT_EQ (frames[0].right, frames[0].left);
    EXPECT_EQ (frames[1].left, -1.0f);
}

TEST (PcmFileReaders, RandomPositionReadsEqualSequentialReads)
{
    TempFolder temp;
    std::mt19937 random (7);
    for (Kind kind : { Kind::wav, Kind::aifcSowt })
    {
        const PcmFormat format { 44100, 2, 24 };
        const auto file = temp.file (juce::String ("random") + extensionOf (kind));
        writeBytes (file, makeFile (kind, format, testSignal (format, 20000)));
        auto reader = makeReader (kind);
        ASSERT_TRUE (reader->open (file.getFullPathName()));
        // The reference comes from the same reader, so this test is about seeking; whether the
        // values are right is settled by the format test.
        const auto reference = readAll (*reader);

        for (int i = 0; i < 200; ++i)
        {
            // Starts range from -600 to 20399 in a file of 20000 frames, so reads begin before the
            // start, inside and past the end. The cast comes before the subtraction, since the
            // generator's type is unsigned and would wrap below zero.
            const std::int64_t first = (std::int64_t) (random() % 21000) - 600;
            const int count = 1 + (int) (random() % 1500);
            // The 9.0 filler makes a frame the reader skipped differ from both signal and silence.
            std::vector<Float2> got ((size_t) count, Float2 (9.0f));
            reader->read (first, got.data(), count);
            ASSERT_EQ (firstDifference (got, expectedRange (reference, first, count)), -1)
                << "read at " << first << " of " << count;
        }
    }
}

TEST (PcmFileReaders, ReadsAcrossTheEndAndBeforeTheStartGiveSilence)
{
    TempFolder temp;
    const PcmFormat format { 44100, 2, 16 };
    const auto samples = testSignal (format, 1000);
    writeBytes (temp.file ("edge.wav"), makeWav (format, samples));
    FileReadWav reader;
    ASSERT_TRUE (reader.open (temp.file ("edge.wav").getFullPathName()));
    const auto expected = expectedFrames (format, samples);

    std::vector<Float2> tail (4, Float2 (9.0f));
    // Frames 998 and 999 are the last of the 1000, so the other two must be overwritten with
    // silence.
    reader.read (998, tail.data(), 4);
    EXPECT_EQ (tail[0], expected[998]);
    EXPECT_EQ (tail[1], expected[999]);
    EXPECT_EQ (tail[2], Float2());
    EXPECT_EQ (tail[3], Float2());

    std::vector<Float2> head (10, Float2 (9.0f));
    // Frames -5 to -1 do not exist and read as silence, and frame 0 must land at index 5, not at
    // the front of the buffer.
    reader.read (-5, head.data(), 10);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (head[(size_t) i], Float2());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (head[(size_t) (5 + i)], expected[(size_t) i]);
}

// RIFF pads an odd chunk body to an even length, but some writers leave the byte out. The reader
// must find the next chunk either way.
TEST (PcmFileReaders, OddChunkPadByteIsSkippedWithOrWithoutPad)
{
    TempFolder temp;
    const PcmFormat format { 44100, 2, 16 };
    const auto samples = testSignal (format, 600);
    // The bodies are 3 and 5 bytes long, so in the padded file each is followed by one byte that
    // its size field does not count.
    const std::vector<ExtraChunk> extras { { "odd ", { 1, 2, 3 }, true }, { "LIST", { 4, 5, 6, 7, 8 }, false } };
    for (bool padded : { true, false })
    {
        const auto file = temp.file (padded ? "padded.wav" : "unpadded.wav");
        writeBytes (file, makeWav (format, samples, extras, padded));
        FileReadWav reader;
        ASSERT_TRUE (reader.open (file.getFullPathName())) << padded;
        EXPECT_EQ (reader.getLength(), 600u);
        EXPECT_EQ (firstDifference (readAll (reader), expectedFrames (format, samples)), -1);
    }
}

TEST (PcmFileReaders, AiffRatesDecodeFromExtendedPrecision)
{
    // The exponent 0x400E less the bias 16383 is 15, and the mantissa starts with its integer bit,
    // so the top 16 bits read directly as the rate: 0xAC44 is 44100. In the next array 0xBB80 is
    // 48000.
    const std::uint8_t r44100[10] = { 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 };
    const std::uint8_t r48000[10] = { 0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0 };
    const std::uint8_t zero[10] = {};
    EXPECT_EQ (FileReadAiff::extendedToDouble (r44100), 44100.0);
    EXPECT_EQ (FileReadAiff::extendedToDouble (r48000), 48000.0);
    // An all-zero field has no integer bit set and must give 0.
    EXPECT_EQ (FileReadAiff::extendedToDouble (zero), 0.0);
}

// The headers still announce 1000 frames, so the length has to come from the bytes that are really
// there.
TEST (PcmFileReaders, DataChunkLongerThanTheFileIsCutToTheFramesPresent)
{
    TempFolder temp;
    const PcmFormat format { 44100, 2, 16 };
    const auto samples = testSignal (format, 1000);
    for (Kind kind : { Kind::wav, Kind::aiff })
    {
        auto bytes = makeFile (kind, format, samples);
        // A frame is 4 bytes, so this removes 1602 bytes and leaves 599.5 frames; the half frame
        // is dropped and the length is 599.
        bytes.resize (bytes.size() - 400 * 4 - 2); // lose 400.5 frames
        const auto file = temp.file (juce::String ("cut") + extensionOf (kind));
        writeBytes (file, bytes);
        auto reader = makeReader (kind);
        ASSERT_TRUE (reader->open (file.getFullPathName()));
        EXPECT_EQ (reader->getLength(), 599u);
        auto expected = expectedFrames (format, samples);
        expected.resize (599);
        EXPECT_EQ (firstDifference (readAll (*reader), expected), -1);
    }
}

namespace
{
// A damaged file and the reader it is given to; kind names that reader, not what the bytes
// contain.
struct BadFile
{
    const char* name;
    Kind kind;
    std::vector<std::uint8_t> bytes;
};

// Takes the vector by value, so the caller's file stays intact for the other cases. Four bytes
// from at on must exist. In little-endian order 0x00080002 is written as 02 00 08 00.
std::vector<std::uint8_t> withUInt32At (std::vector<std::uint8_t> bytes, size_t at, std::uint32_t value, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + (size_t) i] = (std::uint8_t) (bigEndian ? value >> (24 - 8 * i) : value >> (8 * i));
    return bytes;
}

std::vector<BadFile> badFiles()
{
    const PcmFormat format { 44100, 2, 16 };
    const auto samples = testSignal (format, 100);
    const auto wav = makeWav (format, samples);
    const auto aiff = makeAiff (format, samples);
    // This chunk gives the size cases a skippable chunk to damage. Both containers open with a
    // 12-byte header and each chunk with a 4-byte id, so the first chunk's size field is at offset
    // 16.
    const std::vector<ExtraChunk> junk { { "JUNK", std::vector<std::uint8_t> (8, 0), true } };
    const auto wavJunk = makeWav (format, samples, junk);
    const auto aiffJunk = makeAiff (format, samples, junk);

    std::mt19937 random (3);
    std::vector<std::uint8_t> noise (3000);
    for (auto& b : noise)
        b = (std::uint8_t) random();

    auto wavFloat = wav;
    wavFloat[20] = 3; // format tag: IEEE float
    // The two 16-bit fields at 32 and 34 are written as one value: the low half is the block
    // align, the high half the bits per sample.
    auto wav8bit = withUInt32At (wav, 32, 0x00080002u, false); // block align 2, 8 bits
    auto wav3ch = wav;
    // Offset 22 is the low byte of the channel count in the format chunk.
    wav3ch[22] = 3;
    auto aiff8bit = aiff;
    // AIFF numbers are big-endian, so offset 27 is the low byte of the sample size that starts at
    // 26.
    aiff8bit[27] = 8;
    auto aifcUnknown = makeAiff (format, samples, {}, "ima4");
    auto aiffNoSamples = aiff;
    // Removes two bytes for each 16-bit sample, which leaves the headers whole and the sound chunk
    // without data.
    aiffNoSamples.resize (aiff.size() - samples.size() * 2);

    // Cutting at byte 30 ends the file inside the format chunk. In the wrap cases the first
    // chunk's body starts at 20, and 20 + 0xFFFFFFF8 is 12 in 32 bits, the chunk's own start, so a
    // reader with a 32-bit cursor would loop forever. 0x7FFFFFF0 does not wrap but points far
    // beyond the end.
    return {
        { "zero length", Kind::wav, {} },
        { "zero length", Kind::aiff, {} },
        { "header cut short", Kind::wav, std::vector<std::uint8_t> (wav.begin(), wav.begin() + 30) },
        { "header cut short", Kind::aiff, std::vector<std::uint8_t> (aiff.begin(), aiff.begin() + 30) },
        { "no samples left", Kind::aiff, aiffNoSamples },
        { "random bytes", Kind::wav, noise },
        { "random bytes", Kind::aiff, noise },
        { "AIFF content", Kind::wav, aiff },
        { "WAV content", Kind::aiff, wav },
        // A size that wraps a 32-bit cursor back onto the same chunk.
        { "chunk size wraps", Kind::wav, withUInt32At (wavJunk, 16, 0xFFFFFFF8u, false) },
        { "chunk size wraps", Kind::aiff, withUInt32At (aiffJunk, 16, 0xFFFFFFF8u, true) },
        { "chunk size past the end", Kind::wav, withUInt32At (wavJunk, 16, 0x7FFFFFF0u, false) },
        { "chunk size past the end", Kind::aiff, withUInt32At (aiffJunk, 16, 0x7FFFFFF0u, true) },
        { "float samples", Kind::wav, wavFloat },
        { "8-bit samples", Kind::wav, wav8bit },
        { "three channels", Kind::wav, wav3ch },
        { "8-bit samples", Kind::aiff, aiff8bit },
        { "unknown compression", Kind::aiff, aifcUnknown },
    };
}
} // namespace

TEST (PcmFileReaders, MalformedFilesAreRefusedWithTheAnalyzeLine)
{
    TempFolder temp;
    int index = 0;
    for (const auto& bad : badFiles())
    {
        SCOPED_TRACE (testing::Message() << bad.name << (bad.kind == Kind::wav ? " as WAV" : " as AIFF"));
        const auto file = temp.file ("bad" + juce::String (index++) + extensionOf (bad.kind));
        writeBytes (file, bad.bytes);

        auto reader = makeReader (bad.kind);
        std::string printed;
        // Refusal has to come back as false with exactly one known line printed, and in the wrap
        // cases it has to come back at all.
        EXPECT_FALSE (openCapturing (*reader, file.getFullPathName(), printed));
        EXPECT_EQ (printed, analyzeFailureLine (file.getFullPathName()));
        // A failed open must not leave the reader holding the location of the refused file.
        EXPECT_EQ (reader->getLocation(), "");

        // The buffer starts at 1.0, so a zero in the last frame shows that read fills the whole
        // request even without an open file.
        Float2 frames[4] { Float2 (1.0f), Float2 (1.0f), Float2 (1.0f), Float2 (1.0f) };
        reader->read (0, frames, 4);
        EXPECT_EQ (frames[3], Float2());
    }
}

TEST (PcmFileReaders, MissingFilesAndPipesAreRefusedWithTheOpenLine)
{
    TempFolder temp;
    const auto location = temp.file ("absent.wav").getFullPathName();
    FileReadWav reader;
    // These are the values of a reader that has not opened anything yet.
    EXPECT_EQ (reader.getSamplingRate(), 48000);
    EXPECT_EQ (reader.getBufferingPercent(), 0);
    std::string printed;
    EXPECT_FALSE (openCapturing (reader, location, printed));
    EXPECT_EQ (printed, openFailureLine (location));

    // A pipe named like a track is not opened (reading it could block).
    const auto pipe = temp.file ("pipe.wav").getFullPathName();
    // Opening a pipe for reading normally waits until a writer appears, and none ever does here,
    // so a reader that tried it would hang the test.
    ASSERT_EQ (::mkfifo (pipe.toRawUTF8(), 0644), 0);
    FileReadWav pipeReader;
    EXPECT_FALSE (openCapturing (pipeReader, pipe, printed));
    EXPECT_EQ (printed, openFailureLine (pipe));
}

TEST (PcmFileReaders, BufferingPercentRisesToFullForSmallFilesOnly)
{
    TempFolder temp;
    const PcmFormat format { 44100, 2, 16 };
    writeBytes (temp.file ("small.wav"), makeWav (format, testSignal (format, 200000)));    // 800 kB
    writeBytes (temp.file ("large.wav"), makeWav (format, testSignal (format, 400000)));    // 1.6 MB

    FileReadWav small;
    ASSERT_TRUE (small.open (temp.file ("small.wav").getFullPathName()));
    // Buffering advances while the test sleeps, so it is polled, with a limit of 5 s so that a
    // stalled reader fails instead of hanging.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    int percent = small.getBufferingPercent();
    EXPECT_GE (percent, 0);
    while (percent < 100 && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::Thread::sleep (2);
        const int next = small.getBufferingPercent();
        // Progress may pause between polls but must not go back.
        EXPECT_GE (next, percent);
        percent = next;
    }
    EXPECT_EQ (percent, 100);

    FileReadWav large;
    ASSERT_TRUE (large.open (temp.file ("large.wav").getFullPathName()));
    // An open file too large to buffer reports -1, which sets it apart from the 0 of a closed
    // reader below. The size limit lies somewhere between the two files.
    EXPECT_EQ (large.getBufferingPercent(), -1);
    large.close();
    EXPECT_EQ (large.getBufferingPercent(), 0);
}
