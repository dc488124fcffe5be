// AAC recordings: the format's checks, a tone through the recorder decoded
// by FFmpeg, and two AAC writers at once.
#include "AacDecode.h"
#include "RecordingTestSupport.h"

#include "Source/recording/AacAudioFormat.h"

#include "support/Signals.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace rectest;
constexpr double kAacRate = 44100.0;

// The stream starts at 44.1 and 48 kHz in 16-bit stereo; mono, 24 bits and 32 kHz must each give a
// null writer.
TEST (AacAudioFormat, WritesOnlyStereoSixteenBitsAtItsRates)
{
    testkit::TemporaryFolder folder;
    vqxfrm::AacAudioFormat format;
    const struct
    {
        double rate;
        unsigned int channels;
        int bits;
        bool writer;
    } cases[] = { { 44100, 2, 16, true }, { 48000, 2, 16, true }, { 44100, 1, 16, false },
                  { 44100, 2, 24, false }, { 32000, 2, 16, false } };
    for (const auto& c : cases)
    {
        auto stream = std::make_unique<juce::FileOutputStream> (folder.file ("probe.m4a"));
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), c.rate, c.channels, c.bits, {}, 0));
        EXPECT_EQ (writer != nullptr, c.writer) << c.rate << " " << c.channels << " " << c.bits;
        // A writer that was created owns the stream, so the unique_ptr has to let go or it would
        // be deleted twice. After a refusal the unique_ptr still deletes it.
        if (writer != nullptr)
            stream.release();
    }
    EXPECT_TRUE (format.canHandleFile (juce::File ("/x/a.m4a")));
    EXPECT_TRUE (format.canHandleFile (juce::File ("/x/a.mp4")));
    EXPECT_FALSE (format.canDoMono());
}

// There is no bounds check: the vector must hold at least from + count samples.
double rmsDb (const std::vector<float>& x, std::size_t from, std::size_t count)
{
    return testkit::rmsDb (x.data() + from, count);
}

TEST (AacAudioFormat, ATenSecondToneDecodesAsAacLcAtItsBitRateAndLevel)
{
    testkit::TemporaryFolder folder;
    RecorderRig rig;
    auto& results = rig.results;
    const auto file = folder.file ("tone.m4a");
    ASSERT_TRUE (rig.start (new vqxfrm::AacAudioFormat(), wavInfo (file)));
    const auto tone = testkit::sine (1000.0, kAacRate, 10 * (std::size_t) kAacRate, 0.5);
    rig.play (tone);
    rig.recorder().stopRecording();
    ASSERT_NE (results.waitFor (vqxfrm::kRecFinished), nullptr);

    const auto decoded = decodeAac (file);
    ASSERT_TRUE (decoded.opened);
    EXPECT_TRUE (decoded.isAac);
    EXPECT_TRUE (decoded.isLowComplexity);
    EXPECT_EQ (decoded.channels, 2);
    EXPECT_EQ (decoded.sampleRate, 44100);

    // The encoder's delay (one frame of 1024) and the last frame's padding.
    const auto length = (std::int64_t) decoded.left.size();
    EXPECT_GE (length, (std::int64_t) tone.size());
    EXPECT_LE (length, (std::int64_t) tone.size() + 2048);

    // Bits per second from the size of the whole file over 10 s. The 10% tolerance allows 216,000
    // to 264,000 bytes.
    const double bitRate = (double) file.getSize() * 8.0 / 10.0;
    EXPECT_NEAR (bitRate, 192000.0, 19200.0);
    // Frames 44,100 to 396,900 leave out the first second and the last of the tone, so the fade-in
    // and the codec's edges don't count.
    EXPECT_NEAR (rmsDb (decoded.left, 44100, 352800), testkit::rmsDb (tone.data() + 44100, 352800), 0.2);
    EXPECT_NEAR (testkit::peakFrequency (decoded.right.data() + 44100, 65536, kAacRate), 1000.0, 1.0);
}

TEST (AacAudioFormat, AConversionDuringAnAacRecordingLeavesBothIntact)
{
    testkit::TemporaryFolder folder;
    RecorderRig rig;
    auto& results = rig.results;
    const auto recorded = folder.file ("recorded.m4a");
    ASSERT_TRUE (rig.start (new vqxfrm::AacAudioFormat(), wavInfo (recorded)));
    rig.play (testkit::sine (440.0, kAacRate, 2 * (std::size_t) kAacRate, 0.5));

    // A conversion on this thread meanwhile, as an upload would make one.
    const auto converted = folder.file ("converted.m4a");
    {
        // The scope destroys the writer, which finishes the converted file before the recording
        // goes on and well before it is decoded.
        vqxfrm::AacAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (converted), kAacRate, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        const auto tone = testkit::sine (1500.0, kAacRate, 3 * (std::size_t) kAacRate, 0.4);
        const float* channels[] = { tone.data(), tone.data() };
        ASSERT_TRUE (writer->writeFromFloatArrays (channels, 2, (int) tone.size()));
    }
    // The recording has to carry on after the other writer was closed, hence a second piece of 2
    // s.
    rig.play (testkit::sine (440.0, kAacRate, 2 * (std::size_t) kAacRate, 0.5));
    rig.recorder().stopRecording();
    ASSERT_NE (results.waitFor (vqxfrm::kRecFinished), nullptr);

    const auto a = decodeAac (recorded);
    const auto b = decodeAac (converted);
    // Asserted, not expected: the frequency checks below read up to frame 44,100 + 65,536 =
    // 109,636, and 3 s hold 132,300.
    ASSERT_GE (a.left.size(), 4u * 44100u);
    ASSERT_GE (b.left.size(), 3u * 44100u);
    // This window spans the join of the two pieces at frame 88,200. 440 Hz makes 880 whole cycles
    // in 2 s, so the tone runs on there without a phase jump.
    EXPECT_NEAR (testkit::peakFrequency (a.left.data() + 44100, 65536, kAacRate), 440.0, 1.0);
    EXPECT_NEAR (testkit::peakFrequency (b.left.data() + 44100, 65536, kAacRate), 1500.0, 1.0);
}

} // namespace
