/*
 * Checks the buffered track reader and its owner class against frames read straight from the
 * track. Helpers write a sine WAV into a temporary folder, read it directly or through a converter
 * as reference, and read it again through the ring buffer. Tests of reading set a position, read a
 * range and compare it frame by frame with the reference, where frames outside the track count as
 * silence. Others check sizes, thread names, open and close, mono mixing and the size limit for
 * files.
 */
#include "ReaderTestSupport.h"

#include "Source/Audio/AudioSource/reader/PcmReader/PcmReader.h"
#include "Source/Audio/AudioSource/reader/SampleRateConverter/SampleRateConverter.h"
#include "support/CheckLog.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <random>

using namespace vqxfrm;
using namespace testfiles;

namespace
{
juce::String writeSineWav (const TempFolder& temp, int rate, int frames, double frequency = 1000.0)
{
    const PcmFormat format { rate, 2, 24 };
    // The name carries the rate and the frame count but not the frequency, so two sines that
    // differ in frequency alone would overwrite each other within one folder.
    const auto file = temp.file ("pcm" + juce::String (rate) + "-" + juce::String (frames) + ".wav");
    writeBytes (file, makeWav (format, testSignal (format, frames, frequency)));
    return file.getFullPathName();
}

// What the track gives read directly (same rate) or through a converter.
std::vector<Float2> directFrames (const juce::String& location, int outputRate, int count)
{
    AbstractReaderPtr reader (AudioReaderFactory::getInstance().createReaderFor (location));
    std::vector<Float2> frames ((size_t) count);
    // An output rate of 0 stands for the track's own rate, so both cases skip the converter.
    // Otherwise one converter reads from frame 0 in a single call, which gives a reference with no
    // seeks in it.
    if (outputRate == 0 || outputRate == reader->getSamplingRate())
    {
        reader->read (0, frames.data(), count);
        return frames;
    }
    SampleRateConverter converter;
    converter.Init (reader, outputRate);
    converter.fileRead (0, frames.data(), count);
    return frames;
}

std::vector<Float2> readPcm (PcmReaderTemplate<Float2>& pcm, std::int32_t first, std::int32_t count)
{
    // The filler 9.0 lies far outside the signal's range and is not silence either, so a frame
    // that read leaves unwritten shows up as a difference.
    std::vector<Float2> frames ((size_t) count, Float2 (9.0f));
    pcm.read (first, frames.data(), count);
    return frames;
}
} // namespace

TEST (PcmReader, RingHoldsFourSecondsAtTheOutputRate)
{
    const struct
    {
        // Four seconds at 44100 are 176400 frames, or 344.5 blocks of 512, rounded up to 345. At
        // 48000 they are 192000 frames, exactly 375 blocks. The ring adds 20 blocks to that, for
        // example (345 + 20) * 512 = 186880 frames.
        int rate, aheadBlocks;
    } cases[] = { { 44100, 345 }, { 48000, 375 }, { 0, 345 } }; // 0: the time base's 44.1 samples per ms
    for (const auto& c : cases)
    {
        PcmReaderTemplate<Float2> pcm ({}, c.rate);
        EXPECT_EQ (pcm.getAheadBlocks(), c.aheadBlocks) << c.rate;
        EXPECT_EQ (pcm.getRingFrames(), (c.aheadBlocks + 20) * 512) << c.rate;
    }
}

TEST (PcmReader, ThreadNamesCountInHexAndWrapAfter1001)
{
    // The number in the name goes on from one instance to the next and runs from 0 to 0x3e9, which
    // is 1001. That makes 1002 different names, so 1004 instances in a row contain the last number
    // wherever the count stood before, for instance after other tests in the same process.
    std::vector<juce::String> names;
    for (int i = 0; i < 1004; ++i)
        names.push_back (PcmReaderTemplate<Float2> ({}, 8000).getThreadName());

    const auto wrap = std::find (names.begin(), names.end(), "PcmReaderTemplate:3e9");
    ASSERT_NE (wrap, names.end());
    ASSERT_NE (wrap + 1, names.end());
    EXPECT_EQ (*(wrap + 1), "PcmReaderTemplate:0");
    EXPECT_EQ (*(wrap - 1), "PcmReaderTemplate:3e8");
}

TEST (PcmReader, ReadsEqualTheTrackAtTheOutputRateAfterAnySeek)
{
    TempFolder temp;
    const auto location = writeSineWav (temp, 48000, 400000);
    for (int outputRate : { 0, 44100 })
    {
        SCOPED_TRACE (outputRate);
        PcmReaderTemplate<Float2> pcm (location, outputRate);
        ASSERT_NE (pcm.getReaderSet(), nullptr);
        EXPECT_EQ (pcm.getOutputRate(), outputRate == 0 ? 48000 : 44100);
        // 400000 frames at 48000 Hz become 400000 * 44100 / 48000 = 367500 frames at 44100 Hz.
        EXPECT_EQ (pcm.getLength(), outputRate == 0 ? 400000 : 367500);
        EXPECT_EQ (PcmReaderTemplate<Float2>::queryReader (pcm.getReaderSet()), 2);

        const auto reference = directFrames (location, outputRate, pcm.getLength());
        // The fixed seed repeats the same positions on each run, so a failing read can be
        // reproduced from the trace.
        std::mt19937 random (4);
        // The fixed reads cover a start at 0, a read that continues exactly where the last one
        // ended, a jump ahead, a step back that overlaps the frames just read, and a long read
        // from near the start. One reader serves them all, so what an earlier read left in the
        // ring must not leak into a later one.
        std::vector<std::pair<std::int32_t, std::int32_t>> reads { { 0, 4096 }, { 4096, 4096 }, { 200000, 1000 },
                                                                   { 199000, 3000 }, { 5, 100000 } };
        for (int i = 0; i < 40; ++i)
            reads.emplace_back ((std::int32_t) (random() % (std::uint32_t) pcm.getLength()), 1 + (std::int32_t) (random() % 20000));

        for (const auto& [first, count] : reads)
        {
            // The position is moved before each read so that buffering restarts there. Random
            // reads may run up to 20000 frames past a start close to the end, and expectedRange
            // then asks for silence.
            pcm.setPosition (first);
            ASSERT_EQ (firstDifference (readPcm (pcm, first, count), expectedRange (reference, first, count)), -1)
                << "read at " << first << " of " << count;
        }
    }
}

TEST (PcmReader, ReadAcrossTheEndGivesTheLastFramesThenSilence)
{
    TempFolder temp;
    const auto location = writeSineWav (temp, 44100, 30000);
    PcmReaderTemplate<Float2> pcm (location, 0);
    const auto reference = directFrames (location, 0, 30000);

    pcm.setPosition (29900);
    // The track has 30000 frames, so results 0 to 99 are frames 29900 to 29999 and the remaining
    // 200 must be silent. Checking result 99 on its own matters because a direct read that lost
    // the last frame would be silent in the reference too and compare equal.
    const auto frames = readPcm (pcm, 29900, 300);
    EXPECT_EQ (firstDifference (frames, expectedRange (reference, 29900, 300)), -1);
    EXPECT_NE (frames[99], Float2()); // the track's last frame is delivered
    EXPECT_TRUE (pcm.isBuffered (29999, 0));
}

TEST (PcmReader, ReadsGiveSilenceBeforeOpenAndAfterClose)
{
    TempFolder temp;
    const auto location = writeSineWav (temp, 44100, 20000);
    PcmReaderTemplate<Float2> pcm;
    // With no track open, read must still write silence into the caller's buffer; otherwise the
    // 9.0 filler from readPcm would remain.
    auto frames = readPcm (pcm, 100, 50);
    EXPECT_EQ (frames[0], Float2());

    ASSERT_TRUE (pcm.open (location, AudioReaderFactory::getInstance()));
    frames = readPcm (pcm, 100, 50);
    EXPECT_NE (frames[25], Float2());

    pcm.close();
    EXPECT_EQ (pcm.getReaderSet(), nullptr);
    EXPECT_EQ (pcm.getLength(), 0);
    // Closing must also drop what the ring already holds: the same range gave sound a moment ago
    // and has to be silent now.
    frames = readPcm (pcm, 100, 50);
    EXPECT_EQ (frames[25], Float2());
}

TEST (PcmReader, BufferedRangeGrowsAheadOfThePosition)
{
    TempFolder temp;
    const auto location = writeSineWav (temp, 44100, 441000);
    PcmReaderTemplate<Float2> pcm (location, 44100);
    pcm.setPosition (100000);
    // Filling happens in the background, so the test polls. The ten second limit turns a stalled
    // fill into a failed check instead of an endless loop.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (! pcm.isBuffered (100000, 0) && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (10);

    EXPECT_TRUE (pcm.isBuffered (100000, 0));
    // 88200 frames are two seconds at 44100 Hz. As the loop stops at the first true result,
    // isBuffered must not report true before that much lies ahead. The call with false must give
    // 0, in line with a range that starts exactly at the new position.
    EXPECT_GE (pcm.getBufferedFrames (100000, true), 88200);
    EXPECT_EQ (pcm.getBufferedFrames (100000, false), 0);
    const auto [first, end] = pcm.getBufferedRange();
    EXPECT_EQ (first, 100000);
    // The range may not exceed the part of the ring meant for reading ahead, here 345 * 512 =
    // 176640 frames; the 20 extra blocks do not count.
    EXPECT_LE (end - first, pcm.getAheadBlocks() * 512);

    testkit::CheckLog log;
    // Valid positions end at 440999, so the length itself is the first one past the end and must
    // leave a check message.
    pcm.setPosition (441000);
    EXPECT_TRUE (log.contains ("PcmReader - setPosition"));
}

TEST (PcmReader, MonoReadsKeepOppositeChannelsApart)
{
    TempFolder temp;
    const PcmFormat format { 44100, 2, 16 };
    // Interleaved left and right samples. The first pair would cancel to 0 when averaged, and the
    // right sample -16384 is expected instead. The second averages to (16384 + 8192) / 2 = 12288.
    // The two full scale pairs need a sum wider than 16 bits, since 32767 + 32767 would overflow.
    const std::vector<std::int32_t> samples { 16384, -16384, 16384, 8192, 32767, 32767, -32768, -32768, 0, 0 };
    const auto file = temp.file ("mono.wav");
    writeBytes (file, makeWav (format, samples));

    PcmReaderTemplate<Float2> pcm (file.getFullPathName(), 0);
    std::int16_t mono16[5] {};
    float monoFloat[5] {};
    pcm.readMono16 (0, mono16, 5);
    pcm.readMonoFloat (0, monoFloat, 5);

    const std::int16_t expected16[5] { -16384, 12288, 32767, -32768, 0 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (mono16[i], expected16[i]) << i;
    // The float results are the same mix divided by 32768: -16384 gives -0.5 and 12288 gives
    // 0.375.
    EXPECT_EQ (monoFloat[0], -0.5f);
    EXPECT_EQ (monoFloat[1], 0.375f);
}

TEST (ReaderOwner, MeasuresTheDurationOfATrack)
{
    TempFolder temp;
    const auto location = writeSineWav (temp, 48000, 96000);
    ReaderOwnerTmpl<Float2> owner (0);
    ASSERT_TRUE (owner.openReader (location, AudioReaderFactory::getInstance()));
    EXPECT_EQ (owner.getOutputRate(), 48000);
    EXPECT_DOUBLE_EQ ((double) owner.getLength() / owner.getOutputRate(), 2.0);

    // With a fixed output rate the length counts output frames: 96000 * 44100 / 48000 = 88200,
    // still two seconds.
    ReaderOwnerTmpl<Float2> atInternalRate (44100);
    ASSERT_TRUE (atInternalRate.openReader (location, AudioReaderFactory::getInstance()));
    EXPECT_EQ (atInternalRate.getLength(), 88200);

    testing::internal::CaptureStdout();
    Float2 frame;
    // Reading through the owner itself delivers 0 frames and prints one line, even with a track
    // open. The text is compared whole, so its number 174 has to change together with the message
    // in the source.
    EXPECT_EQ (owner.read (0, &frame, 1), 0);
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "ERROR : Source/Audio/AudioSource/reader/ReaderOwner:174\n");
}

TEST (ReaderOwner, RefusesFilesOfTwoGiBOrMore)
{
    TempFolder temp;
    const auto file = temp.file ("huge.wav");
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE (descriptor, 0);
    // 2147483648 is 2^31, the first size a signed 32-bit integer cannot hold, so this file sits
    // exactly on the lower edge of the refused range.
    ASSERT_EQ (::ftruncate (descriptor, (off_t) 2147483648LL), 0); // sparse: takes no disk space
    ::close (descriptor);

    ReaderOwnerTmpl<Float2> owner (0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE (owner.openReader (file.getFullPathName(), AudioReaderFactory::getInstance()));
    EXPECT_EQ (testing::internal::GetCapturedStdout(), ""); // refused before any reader tried it
    EXPECT_EQ (owner.getReaderSet(), nullptr);
}
