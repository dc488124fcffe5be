/*
 * Checks the ALAC reader against files made on the spot: tone PCM is encoded to MP4 by ffmpeg,
 * decoded, and compared sample by sample with its source. The refusal tests start from one good
 * encoding and overwrite a few bytes of it, in the decoder configuration or in the time-to-sample
 * table, so that a single property is wrong at a time. The decoding test goes through the reader
 * factory, while the refusal tests open the reader directly, so that no other reader can take the
 * file and hide a refusal.
 */
#include "PacketReaderTestSupport.h"

#include "Source/Audio/AudioSource/reader/FileReader/FileReadAlac.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using packettest::openThroughFactory;
using packettest::readAllFrames;

namespace
{

// 24-bit samples are handed over as planar 32-bit, the layout ffmpeg's ALAC encoder takes for that
// depth. A failed encoding is recorded with EXPECT, because ASSERT cannot be used in a function
// that returns a value; the caller still gets the file and goes on. Calls with the default name
// write to the same path, so a loop replaces its previous file.
juce::File makeAlac (const testkit::TemporaryFolder& folder, const testkit::Pcm& pcm, const juce::String& name = "lossless.m4a")
{
    const auto file = folder.file (name);
    EXPECT_TRUE (testkit::encodeWithFfmpeg (pcm, file, { "-c:a", "alac", "-sample_fmt", pcm.bits == 24 ? "s32p" : "s16p" }));
    return file;
}

// Offset of the ALAC specific configuration: after the 36-byte 'alac' atom's
// header, version and flags at the end of the sample entry.
std::size_t configOffset (const std::vector<std::uint8_t>& bytes)
{
    // The sample entry is itself of type 'alac', so the size is part of the pattern: 0x24 = 36
    // bytes, made of 8 for size and type, 4 for version and flags and 24 of configuration. The
    // configuration therefore starts 12 bytes after the match.
    const std::vector<std::uint8_t> header { 0, 0, 0, 0x24, 'a', 'l', 'a', 'c' };
    const auto at = std::search (bytes.begin(), bytes.end(), header.begin(), header.end());
    return at == bytes.end() ? std::string::npos : std::size_t (at - bytes.begin()) + 12;
}

// Reads 5000 frames even after a refused open, because a reader that failed must still answer with
// silence. What an opened reader delivers is not judged here; the read only has to complete.
// Returns what open() printed, so that callers can look for the error message.
std::string openDirectly (const juce::File& file, bool& opened)
{
    vqxfrm::FileReadAlac reader;
    testing::internal::CaptureStdout();
    opened = reader.open (file.getFullPathName());
    const auto printed = testing::internal::GetCapturedStdout();
    std::vector<vqxfrm::Float2> out (5000);
    reader.read (0, out.data(), 5000);
    EXPECT_TRUE (packettest::isSilent (out, 0, 5000) || opened);
    return printed;
}

} // namespace

TEST (AlacReader, DecodesBitExactAgainstTheSourcePcm)
{
    testkit::TemporaryFolder folder;
    struct Case
    {
        int bits;
        int rate;
        int channels;
    };
    for (const auto& c : { Case { 16, 44100, 2 }, Case { 24, 48000, 1 }, Case { 16, 48000, 1 }, Case { 24, 44100, 2 } })
    {
        SCOPED_TRACE (testing::Message() << c.bits << " bits, " << c.rate << " Hz, " << c.channels << " channels");
        // Not a whole number of 4096-frame packets: the last packet is short.
        auto pcm = testkit::makeTonePcm (c.rate, c.channels, c.bits, 50000, 440.0);
        // Sample 100 is frame 100 in mono and the left side of frame 50 in stereo. 0x400000 is
        // 2^22, and 2^22 * 2^-23 = 0.5, a value that is exact in a float.
        if (c.bits == 24)
            pcm.samples[100] = 0x400000; // reads as 0.5
        const auto file = makeAlac (folder, pcm);

        auto opened = openThroughFactory (file);
        ASSERT_TRUE (opened.reader) << opened.printed;
        // The factory could have handed the file to a different reader, so the type is checked
        // before the results count for this one.
        EXPECT_NE (dynamic_cast<vqxfrm::FileReadAlac*> (opened.reader.get()), nullptr);
        auto& reader = *opened.reader;
        EXPECT_EQ (reader.getLength(), pcm.frames());
        EXPECT_EQ (reader.getSamplingRate(), c.rate);
        EXPECT_EQ (reader.getNumChannels(), c.channels);
        EXPECT_EQ (reader.getBitsPerSample(), c.bits);

        const auto all = readAllFrames (reader, 3000);
        // Must stop the test on a difference, since the loop below indexes the decoded frames and
        // the source samples together.
        ASSERT_EQ (all.size(), pcm.frames());
        // One integer step as a float: 2^(1 - bits), so 2^-15 for 16 bits and 2^-23 for 24 bits.
        const double unit = std::ldexp (1.0, 32 - c.bits - 31);
        long mismatches = 0;
        for (std::size_t f = 0; f < all.size(); ++f)
        {
            const auto left = float (pcm.samples[f * size_t (c.channels)] * unit);
            // The last channel of the frame: index 2f + 1 in stereo, and f in mono, where the
            // right side must repeat the left.
            const auto right = float (pcm.samples[f * size_t (c.channels) + size_t (c.channels) - 1] * unit);
            // Counted rather than checked one by one, so that a broken decoder gives one failure
            // and not up to 50000.
            mismatches += (all[f].left != left || all[f].right != right) ? 1 : 0;
        }
        EXPECT_EQ (mismatches, 0);
        if (c.bits == 24)
        {
            EXPECT_EQ (all[100 / size_t (c.channels)].left, c.channels == 1 ? 0.5f : all[50].left);
        }

        // Beyond the length: silence; a request before frame 0: silence, then the first frames.
        std::vector<vqxfrm::Float2> block (300, vqxfrm::Float2 (7.0f));
        // Covers frames -100 to 199, so block[100] is frame 0. The block was filled with 7
        // beforehand, which exposes entries the reader leaves untouched.
        reader.read (-100, block.data(), 300);
        EXPECT_TRUE (packettest::isSilent (block, 0, 100));
        EXPECT_TRUE (std::equal (block.begin() + 100, block.end(), all.begin()));
        // Only 50 frames are left from here. The block still holds the tone of the previous read,
        // so the silence after them has to be written by the reader.
        reader.read (std::int64_t (all.size()) - 50, block.data(), 300);
        EXPECT_TRUE (std::equal (block.begin(), block.begin() + 50, all.end() - 50));
        EXPECT_TRUE (packettest::isSilent (block, 50, 250));

        packettest::expectRandomReadsMatch (reader, all, 60, 9000, 3);
    }
}

TEST (AlacReader, RefusesConfigurationsItCannotDecode)
{
    testkit::TemporaryFolder folder;
    const auto file = makeAlac (folder, testkit::makeTonePcm (44100, 2, 16, 20000, 440.0));
    const auto original = testkit::readBytes (file);
    const auto config = configOffset (original);
    ASSERT_NE (config, std::string::npos);

    struct Case
    {
        const char* name;
        std::size_t offset;
        std::vector<std::uint8_t> value;
    };
    // Offsets count from the start of the configuration: frame length at 0 (four bytes), bit depth
    // at 5, channel count at 9, sampling rate at 20 (four bytes). Numbers are big-endian, so { 0,
    // 1, 0, 0 } is 65536.
    const std::vector<Case> cases {
        { "20-bit samples", config + 5, { 20 } },
        { "32-bit samples", config + 5, { 32 } },
        { "three channels", config + 9, { 3 } },
        { "no channels", config + 9, { 0 } },
        { "a frame length of 0", config, { 0, 0, 0, 0 } },
        { "a frame length beyond 65534", config, { 0, 1, 0, 0 } },
        { "a sampling rate of 0", config + 20, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts again from the good file, so only its own field is wrong. The bytes are
        // replaced in place and the length stays the same, which keeps the atom sizes and offsets
        // around them valid.
        auto bytes = original;
        std::copy (c.value.begin(), c.value.end(), bytes.begin() + std::ptrdiff_t (c.offset));
        ASSERT_TRUE (testkit::writeBytes (file, bytes));
        bool opened = true;
        const auto printed = openDirectly (file, opened);
        EXPECT_FALSE (opened);
        EXPECT_NE (printed.find ("ERROR : file analyze"), std::string::npos) << printed;
    }
}

TEST (AlacReader, BrokenFilesAreRefusedAndNeverReadOutOfBounds)
{
    testkit::TemporaryFolder folder;
    const auto file = makeAlac (folder, testkit::makeTonePcm (44100, 2, 16, 30000, 440.0));
    const auto original = testkit::readBytes (file);
    // A valid MP4 file whose track is not ALAC, to be refused for its content and not for damage.
    const auto aac = folder.file ("aac.m4a");
    ASSERT_TRUE (testkit::encodeWithFfmpeg (testkit::makeTonePcm (44100, 2, 16, 20000, 440.0), aac, { "-c:a", "aac" }));

    auto stts = std::size_t (std::search (original.begin(), original.end(), std::begin ("stts"), std::end ("stts") - 1) - original.begin()) + 4;
    // Sets the frame count of every time-to-sample entry.
    auto withDelta = [&] (std::uint32_t delta)
    {
        auto bytes = original;
        // After the type come 4 bytes of version and flags and a 4-byte big-endian entry count, of
        // which only the lowest byte is read here; that is enough below 256 entries. Entries start
        // at +8 and hold a packet count and then the frames per packet, hence +12 for the first
        // value to replace.
        const std::size_t entries = bytes[stts + 7];
        for (std::size_t e = 0; e < entries; ++e)
            for (int i = 0; i < 4; ++i)
                bytes[stts + 12 + 8 * e + size_t (i)] = std::uint8_t (delta >> (24 - 8 * i));
        return bytes;
    };

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool refused;
    };
    // The encoder puts the movie atom after the audio data, so the first half of the file lacks
    // it. The last case is accepted: 1000 frames per packet is less than the configured packet
    // length, as happens for a short last packet, while 0 and 100000 are refused.
    const std::vector<Case> cases {
        { "empty", {}, true },
        { "random bytes", packettest::randomBytes (30000, 8), true },
        { "cut before the movie atom", std::vector<std::uint8_t> (original.begin(), original.begin() + std::ptrdiff_t (original.size() / 2)), true },
        { "AAC content", testkit::readBytes (aac), true },
        { "packets without frames", withDelta (0), true },
        { "packets of absurd frame counts", withDelta (100000), true },
        { "packets shorter than the configuration says", withDelta (1000), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (testkit::writeBytes (file, c.bytes));
        bool opened = true;
        const auto printed = openDirectly (file, opened);
        EXPECT_EQ (opened, ! c.refused);
        if (c.refused)
        {
            EXPECT_NE (printed.find ("ERROR : file analyze"), std::string::npos) << printed;
        }
        // The factory goes on to offer the same bytes to other readers. Whether one of them
        // accepts is left open; none may throw.
        EXPECT_NO_THROW (openThroughFactory (file));
    }
}
