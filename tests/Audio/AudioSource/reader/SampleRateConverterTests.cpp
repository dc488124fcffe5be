/*
 * Checks the conversion of a track to another sample rate. Each test writes a sine WAV, opens it
 * with the WAV reader, hands that reader to a converter through Init and then reads frames by
 * output position. The tests cover the computed length, pitch and level of the result, and reads
 * that jump about, which must equal one sequential read. Equal rates, rates that cannot be
 * converted and positions outside the track are checked as cases of their own.
 */
#include "ReaderTestSupport.h"

#include "Source/Audio/AudioSource/reader/FileReader/FileReadWav.h"
#include "Source/Audio/AudioSource/reader/SampleRateConverter/SampleRateConverter.h"
#include "support/CheckLog.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <random>

using namespace vqxfrm;
using namespace testfiles;

namespace
{
// A WAV reader of `frames` frames of a sine at `rate` Hz, opened.
AbstractReaderPtr sineReader (const TempFolder& temp, int rate, int frames, double frequency = 1000.0)
{
    const PcmFormat format { rate, 2, 16 };
    const auto file = temp.file ("sine" + juce::String (rate) + "-" + juce::String (frames) + ".wav");
    writeBytes (file, makeWav (format, testSignal (format, frames, frequency)));
    // The pointer owns the reader from the start, so a failed open frees it on reset and the
    // caller gets null to test for.
    AbstractReaderPtr reader (new FileReadWav());
    if (! reader->open (file.getFullPathName()))
        reader.reset();
    return reader;
}

std::vector<Float2> readConverted (SampleRateConverter& converter, std::int32_t position, std::int32_t count)
{
    // The filler 9.0 cannot occur in the sine, so frames the converter fails to write do not pass
    // for silence or signal.
    std::vector<Float2> frames ((size_t) count, Float2 (9.0f));
    converter.fileRead (position, frames.data(), count);
    return frames;
}
} // namespace

TEST (SampleRateConverter, OutputLengthFollowsTheRateRatio)
{
    TempFolder temp;
    struct Case
    {
        int inputRate, frames, outputRate, expectedLength;
    };
    // The length is frames * outputRate / inputRate, rounded up: 441 frames give exactly 480,
    // while a single frame gives 1.09 and so 2. In the last case the length is 0, yet the
    // converter still reports the requested rate.
    const Case cases[] = {
        { 44100, 44100, 48000, 48000 },
        { 44100, 441, 48000, 480 },
        { 44100, 1, 48000, 2 },
        { 48000, 48000, 44100, 44100 },
        { 22050, 22050, 44100, 44100 },
        { 44100, 1000, 44100, 1000 },
        { 11025, 11025, 44100, 0 }, // not a multiple of 50: cannot be converted
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.inputRate << " -> " << c.outputRate << ", " << c.frames << " frames");
        auto reader = sineReader (temp, c.inputRate, c.frames);
        ASSERT_TRUE (reader);
        SampleRateConverter converter;
        // Before Init there is neither a reader nor a rate, and both getters answer -1, which
        // differs from the 0 of a rate that cannot be converted.
        EXPECT_EQ (converter.getLength(), -1);
        EXPECT_EQ (converter.getSamplingRate(), -1);
        converter.Init (reader, c.outputRate);
        EXPECT_EQ (converter.getLength(), c.expectedLength);
        EXPECT_EQ (converter.getSamplingRate(), c.outputRate);
    }
}

TEST (SampleRateConverter, UnconvertibleRateReadsSilence)
{
    TempFolder temp;
    auto reader = sineReader (temp, 11025, 5000);
    SampleRateConverter converter;
    converter.Init (reader, 44100);
    const auto frames = readConverted (converter, 0, 3000);
    // The track itself holds a sine, so silence here can come from the converter alone, and it has
    // to be written over the filler.
    for (const auto& frame : frames)
        ASSERT_EQ (frame, Float2());
}

TEST (SampleRateConverter, ResampledSineKeepsItsFrequencyAndDuration)
{
    TempFolder temp;
    auto reader = sineReader (temp, 48000, 96000, 1000.0);
    SampleRateConverter converter;
    converter.Init (reader, 44100);
    ASSERT_EQ (converter.getLength(), 88200);

    const auto frames = readConverted (converter, 0, 88200);
    std::vector<float> left;
    // The first 4410 frames, a tenth of a second, are left out so that the start of the filter
    // does not affect the measurement.
    for (size_t i = 4410; i < frames.size(); ++i)
        left.push_back (frames[i].left);
    // If the samples were passed on without conversion, the peak would sit at 1000 * 44100 / 48000
    // = 918.75 Hz. The expected level is that of a sine with peak 0.7, about -6.1 dB.
    EXPECT_NEAR (testkit::peakFrequency (left, 44100.0), 1000.0, 1.0);
    EXPECT_NEAR (testkit::rmsDb (left), 20.0 * std::log10 (0.7 / std::sqrt (2.0)), 0.2);
}

TEST (SampleRateConverter, PiecewiseAndRandomPositionReadsEqualSequentialReads)
{
    TempFolder temp;
    std::mt19937 random (9);
    for (const auto& [inputRate, outputRate] : { std::pair { 48000, 44100 }, std::pair { 44100, 48000 }, std::pair { 22050, 44100 } })
    {
        SCOPED_TRACE (testing::Message() << inputRate << " -> " << outputRate);
        // The three converters below share this one reader, so none of them may depend on where
        // another last read from it.
        auto reader = sineReader (temp, inputRate, 30000, 2500.0);
        SampleRateConverter sequential;
        sequential.Init (reader, outputRate);
        const auto length = sequential.getLength();
        // Past the length the filter's tail still rings: read on past it.
        const auto reference = readConverted (sequential, 0, length + 6000);

        SampleRateConverter pieces;
        pieces.Init (reader, outputRate);
        // Two reads that join at frame 1000 must show no seam, so the filter state has to carry
        // over from one call to the next.
        auto first = readConverted (pieces, 0, 1000);
        const auto second = readConverted (pieces, 1000, 1000);
        first.insert (first.end(), second.begin(), second.end());
        EXPECT_EQ (firstDifference (first, expectedRange (reference, 0, 2000)), -1);

        SampleRateConverter seeking;
        seeking.Init (reader, outputRate);
        // The fixed reads jump ahead, jump back, step back by a little and then continue: 961 + 5
        // = 966 is exactly where the read before it ended.
        std::vector<std::pair<std::int32_t, std::int32_t>> reads { { 10000, 500 }, { 1000, 300 }, { 961, 5 }, { 966, 200 } };
        for (int i = 0; i < 120; ++i)
            reads.emplace_back ((std::int32_t) (random() % (std::uint32_t) length), 1 + (std::int32_t) (random() % 5000));
        for (const auto& [position, count] : reads)
            ASSERT_EQ (firstDifference (readConverted (seeking, position, count), expectedRange (reference, position, count)), -1)
                << "read at " << position << " of " << count;
    }
}

TEST (SampleRateConverter, EqualRatesReadTheReaderDirectly)
{
    TempFolder temp;
    auto reader = sineReader (temp, 44100, 3000);
    SampleRateConverter converter;
    converter.Init (reader, 44100);
    std::vector<Float2> direct (500);
    // The track ends at 3000, so the last 200 of these 500 frames lie past it, and the converter
    // has to agree with the reader there as well.
    reader->read (2700, direct.data(), 500);
    EXPECT_EQ (firstDifference (readConverted (converter, 2700, 500), direct), -1);
}

TEST (SampleRateConverter, PositionOutsideTheTrackRestartsAtZeroWithCheckMessages)
{
    TempFolder temp;
    testkit::CheckLog log;
    auto reader = sineReader (temp, 48000, 4800);
    SampleRateConverter converter;
    converter.Init (reader, 44100);
    const auto fromZero = readConverted (converter, 0, 100);
    // Moves the converter away from the start first, so that the next read can match only if it
    // really goes back to zero.
    readConverted (converter, 2000, 10);
    // Position -50 is not treated as 50 silent frames before the track: the 100 results must equal
    // frames 0 to 99.
    EXPECT_EQ (firstDifference (readConverted (converter, -50, 100), fromZero), -1);
    EXPECT_TRUE (log.contains ("SampleRateConverter - prepareSRCProcessing"));
}
