/*
 * Writes short WAV files and checks them twice, byte by byte against the header layout and through
 * JUCE's own reader. In the default mode the target changes only on commit, while the in-place
 * mode writes to the target itself and can refresh its header during a recording. The call order
 * is open, writeInterleaved, optionally refreshHeader, then commit; a writer destroyed without
 * commit leaves the earlier file as it was. The remaining tests cover targets that must be refused
 * and a disk that fills up midway.
 */
#include "Source/Platform/Foundation/WavFileWriter.h"

#include "support/FileSizeLimit.h"
#include "support/TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <memory>

using platform::WavFileWriter;

namespace
{
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

std::uint32_t le32 (const juce::MemoryBlock& b, size_t at)
{
    // The number is put together byte by byte, which works for any alignment and any byte order of
    // the machine. The four bytes from at must lie inside the block.
    const auto* p = static_cast<const std::uint8_t*> (b.getData()) + at;
    return std::uint32_t (p[0]) | std::uint32_t (p[1]) << 8 | std::uint32_t (p[2]) << 16 | std::uint32_t (p[3]) << 24;
}

std::uint16_t le16 (const juce::MemoryBlock& b, size_t at)
{
    const auto* p = static_cast<const std::uint8_t*> (b.getData()) + at;
    return std::uint16_t (p[0] | p[1] << 8);
}

std::string tag (const juce::MemoryBlock& b, size_t at)
{
    return std::string (static_cast<const char*> (b.getData()) + at, 4);
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes over the stream, and the true flag has JUCE delete it when the file cannot
    // be opened as WAV. The result is null in that case.
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

int filesIn (const juce::File& folder)
{
    return (int) folder.findChildFiles (juce::File::findFiles, false).size(); // hidden ones too
}
} // namespace

TEST (WavFileWriter, FloatDataHasTheExtensibleFormatAndAFactChunk)
{
    testkit::TemporaryFolder temp;
    const auto out = temp.file ("out.wav");
    WavFileWriter writer;
    ASSERT_TRUE (writer.open (out, 44100, 2, WavFileWriter::Encoding::float32)) << writer.getError();
    const float frames[] = { 0.5f, -0.25f, 1.0f, -1.0f, 0.0f, 0.125f };
    ASSERT_TRUE (writer.writeInterleaved (frames, 3));
    ASSERT_TRUE (writer.commit()) << writer.getError();

    const auto b = bytesOf (out);
    // The header is 12 bytes for RIFF and WAVE, 8 + 40 for the format chunk, 8 + 4 for the fact
    // chunk and 8 for the data chunk's head, 80 in all. The data is 3 frames * 2 channels * 4
    // bytes = 24.
    ASSERT_EQ (b.getSize(), 80u + 24u);
    EXPECT_EQ (tag (b, 0), "RIFF");
    // A RIFF size leaves out its own tag and size field, so this is 104 - 8 = 96.
    EXPECT_EQ (le32 (b, 4), b.getSize() - 8);
    EXPECT_EQ (tag (b, 8), "WAVE");
    EXPECT_EQ (tag (b, 12), "fmt ");
    EXPECT_EQ (le32 (b, 16), 40u);
    EXPECT_EQ (le16 (b, 20), 0xfffe);      // WAVE_FORMAT_EXTENSIBLE
    EXPECT_EQ (le16 (b, 22), 2);           // channels
    EXPECT_EQ (le32 (b, 24), 44100u);
    EXPECT_EQ (le32 (b, 28), 44100u * 8);  // bytes per second
    EXPECT_EQ (le16 (b, 32), 8);           // block align
    EXPECT_EQ (le16 (b, 34), 32);
    EXPECT_EQ (le16 (b, 36), 22);          // extension size
    EXPECT_EQ (le16 (b, 38), 32);          // valid bits
    EXPECT_EQ (le32 (b, 40), 3u);          // front left and right
    EXPECT_EQ (le32 (b, 44), 3u);          // sub-format: IEEE float
    EXPECT_EQ (tag (b, 60), "fact");
    EXPECT_EQ (le32 (b, 64), 4u);
    EXPECT_EQ (le32 (b, 68), 3u);          // frames
    EXPECT_EQ (tag (b, 72), "data");
    EXPECT_EQ (le32 (b, 76), 24u);

    auto reader = openWav (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->lengthInSamples, 3);
    juce::AudioBuffer<float> audio (2, 3);
    reader->read (&audio, 0, 3, 0, true, true);
    // The first index is the channel and the second the frame: channel 1 of frame 1 is the fourth
    // interleaved value, -1.0. A swap of the channels would show here.
    EXPECT_EQ (audio.getSample (0, 0), 0.5f);
    EXPECT_EQ (audio.getSample (1, 1), -1.0f);
    EXPECT_EQ (audio.getSample (1, 2), 0.125f);
}

TEST (WavFileWriter, SixteenBitDataHasThePlainPcmFormat)
{
    testkit::TemporaryFolder temp;
    const auto out = temp.file ("out.wav");
    WavFileWriter writer;
    ASSERT_TRUE (writer.open (out, 48000, 2, WavFileWriter::Encoding::pcm16));
    const std::int16_t frames[] = { 1000, -1000, 32767, -32768 };
    ASSERT_TRUE (writer.writeInterleaved (frames, 2));
    ASSERT_TRUE (writer.commit());

    const auto b = bytesOf (out);
    // Plain PCM has a 16 byte format chunk and no fact chunk, so the header is 12 + 8 + 16 + 8 =
    // 44 bytes, followed by 2 frames of 4 bytes.
    ASSERT_EQ (b.getSize(), 44u + 8u);
    EXPECT_EQ (le32 (b, 16), 16u);
    EXPECT_EQ (le16 (b, 20), 1);
    EXPECT_EQ (le32 (b, 24), 48000u);
    EXPECT_EQ (tag (b, 36), "data");
    EXPECT_EQ (le32 (b, 40), 8u);
    // The fourth sample starts at 44 + 3 * 2 = 50. The cast turns the unsigned 0x8000 back into
    // -32768.
    EXPECT_EQ ((std::int16_t) le16 (b, 50), -32768);
}

TEST (WavFileWriter, TheTargetChangesOnlyOnCommit)
{
    testkit::TemporaryFolder temp;
    const auto out = temp.file ("out.wav");
    ASSERT_TRUE (out.replaceWithText ("earlier"));
    ::chmod (out.getFullPathName().toRawUTF8(), 0640);
    const std::int16_t frames[] = { 1, 2 };

    {
        // Abandoned: the earlier file stays, and no temporary file is left.
        WavFileWriter writer;
        ASSERT_TRUE (writer.open (out, 44100, 2, WavFileWriter::Encoding::pcm16));
        ASSERT_TRUE (writer.writeInterleaved (frames, 1));
        // Even after a successful write the target must still hold the old text, as the frames
        // belong elsewhere until commit.
        EXPECT_EQ (out.loadFileAsString(), "earlier");
    }
    EXPECT_EQ (out.loadFileAsString(), "earlier");
    EXPECT_EQ (filesIn (temp.get()), 1);

    WavFileWriter writer;
    ASSERT_TRUE (writer.open (out, 44100, 2, WavFileWriter::Encoding::pcm16));
    ASSERT_TRUE (writer.writeInterleaved (frames, 1));
    ASSERT_TRUE (writer.commit());
    // This is the 44 byte header and one frame of two 16 bit samples, so nothing of the abandoned
    // writer's data has come along.
    EXPECT_EQ (out.getSize(), 48);
    EXPECT_EQ (filesIn (temp.get()), 1);
    struct stat info {};
    ASSERT_EQ (::stat (out.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0640u); // the replaced file's permissions
}

TEST (WavFileWriter, RefusesTargetsThatAreNoPlainNewOrOldFile)
{
    testkit::TemporaryFolder temp;
    const auto input = temp.file ("in.flac");
    ASSERT_TRUE (input.replaceWithText ("track"));
    ASSERT_TRUE (temp.file ("folder").createDirectory());
    // Opening a pipe for writing can block until somebody reads from it, so the kind of target has
    // to be found out before it is opened.
    ASSERT_EQ (::mkfifo (temp.file ("pipe").getFullPathName().toRawUTF8(), 0600), 0);
    // The link has another path but leads to the input, so comparing path texts alone would not
    // recognise it.
    ASSERT_EQ (::symlink (input.getFullPathName().toRawUTF8(), temp.file ("link.flac").getFullPathName().toRawUTF8()), 0);

    struct Case
    {
        juce::File target;
        const char* reason;
    };
    const Case cases[] = {
        { input, "is the input file" },
        { temp.file ("link.flac"), "is the input file" },
        { temp.file ("folder"), "is a folder" },
        { temp.file ("pipe"), "exists and is not a regular file" },
        { temp.file ("missing/out.wav"), "its folder does not exist" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (WavFileWriter::checkTarget (c.target, input), c.reason) << c.target.getFullPathName();
        if (std::string (c.reason) == "is the input file")
            continue; // only the caller knows its input
        WavFileWriter writer;
        EXPECT_FALSE (writer.open (c.target, 44100, 2, WavFileWriter::Encoding::float32));
        EXPECT_EQ (writer.getError(), juce::String (c.reason));
    }
    EXPECT_EQ (input.loadFileAsString(), "track");
    // An empty reason means that the target may be used; a file that does not exist yet is fine as
    // long as its folder does.
    EXPECT_EQ (WavFileWriter::checkTarget (temp.file ("new.wav"), input), "");
}

TEST (WavFileWriter, LeavesADeviceNodeAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root";
    testkit::TemporaryFolder temp;
    const auto node = temp.file ("null");
    ASSERT_EQ (::mknod (node.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)), 0);

    WavFileWriter writer;
    EXPECT_FALSE (writer.open (node, 44100, 2, WavFileWriter::Encoding::float32));
    EXPECT_EQ (writer.getError(), "exists and is not a regular file");
    struct stat info {};
    // Putting a finished file in the node's place would turn it into a regular file, so its type
    // is checked again after the refusal.
    ASSERT_EQ (::stat (node.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISCHR (info.st_mode));
}

TEST (WavFileWriter, InPlaceHeaderTellsTheTrueLengthAfterEachRefresh)
{
    testkit::TemporaryFolder temp;
    const auto out = temp.file ("rec.wav");
    WavFileWriter writer;
    ASSERT_TRUE (writer.open (out, 44100, 2, WavFileWriter::Encoding::pcm16, WavFileWriter::Mode::inPlace));
    std::vector<std::int16_t> frames (2 * 1000, 100);

    for (int round = 1; round <= 3; ++round)
    {
        ASSERT_TRUE (writer.writeInterleaved (frames.data(), 1000));
        // The refresh has to bring both the frames and the new lengths to where another reader of
        // the file sees them, not just into the writer's buffer.
        ASSERT_TRUE (writer.refreshHeader());
        // As a killed run would leave it: read while the writer still holds it.
        auto reader = openWav (out);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, 1000 * round);
        // The RIFF size is the 44 byte header less 8, plus 4000 bytes for each round of 1000
        // frames; after round 2 it is 8036.
        EXPECT_EQ (le32 (bytesOf (out), 4), (std::uint32_t) (36 + 4000 * round));
    }
    ASSERT_TRUE (writer.commit());
    EXPECT_EQ (out.getSize(), 44 + 12000);
}

// A disk that fills while a recording is written. In small blocks, the C
// library had taken the frames before the failing write into its buffer and
// lost them with it; a block larger than its buffer, after frames already on
// disk, reaches the disk in part before the write fails. Either way the
// header counts only the whole frames the file holds, each where it belongs,
// the file ends where its data does, and it stays a readable WAV file.
TEST (WavFileWriter, AFullDiskLeavesAHeaderThatCountsOnlyTheFramesTheFileHolds)
{
    struct Case
    {
        const char* name;
        int firstBlock, laterBlocks; // frames; the first is flushed to disk in the second case
        bool flushFirst;
    };
    // A frame takes 4 bytes, so a small block adds 2048 bytes and a large one 32768. Both cases
    // therefore run into the limit well before the 20 rounds are over.
    for (const auto& c : { Case { "small blocks", 512, 512, false }, Case { "a large block after a flush", 512, 8192, true } })
    {
        testkit::TemporaryFolder temp;
        const auto out = temp.file ("rec.wav");
        WavFileWriter writer;
        std::int64_t given = 0;
        {
            // The limit covers commit as well, so closing the file must succeed while the disk is
            // still full, and it ends before the file is read back.
            const testkit::FileSizeLimit fullAt (10000);
            ASSERT_TRUE (writer.open (out, 44100, 2, WavFileWriter::Encoding::pcm16, WavFileWriter::Mode::inPlace));
            bool failed = false;
            for (int round = 0; round < 20 && ! failed; ++round)
            {
                const int frames = round == 0 ? c.firstBlock : c.laterBlocks;
                std::vector<std::int16_t> block (2 * (size_t) frames);
                // Both samples of a frame carry the frame's own index, so a lost or shifted frame
                // can be recognised later. The index fits 16 bits, as even 20 small blocks end at
                // 10239.
                for (int f = 0; f < frames; ++f)
                    block[(size_t) (2 * f)] = block[(size_t) (2 * f + 1)] = (std::int16_t) (given + f);
                failed = ! writer.writeInterleaved (block.data(), frames);
                // The refused block is counted too, so given is what the writer was offered, and
                // the frames it reports as written must be fewer.
                given += frames;
                if (round == 0 && c.flushFirst)
                {
                    ASSERT_TRUE (writer.refreshHeader()) << c.name;
                }
            }
            ASSERT_TRUE (failed) << c.name << ": the limit never refused a write";
            EXPECT_TRUE (writer.commit()) << c.name;
        }

        const auto held = writer.getFramesWritten();
        EXPECT_GT (held, 0) << c.name;
        EXPECT_LT (held, given) << c.name;
        EXPECT_EQ (out.getSize(), 44 + held * 4) << c.name;
        auto reader = openWav (out);
        ASSERT_NE (reader, nullptr) << c.name;
        EXPECT_EQ (reader->lengthInSamples, held) << c.name;
        juce::AudioBuffer<float> written (2, (int) held);
        reader->read (&written, 0, (int) held, 0, true, true);
        // The reader scales 16 bit samples to floats by 1/32768, so multiplying gives the index
        // back: frame 100 reads as 100/32768 and must give 100. A gap anywhere would shift every
        // frame after it.
        for (int f = 0; f < (int) held; ++f)
            ASSERT_EQ (juce::roundToInt (written.getSample (1, f) * 32768.0f), f) << c.name << ", frame " << f;
    }
}
