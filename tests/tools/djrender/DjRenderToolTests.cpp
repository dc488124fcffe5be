/*
 * Runs the djrender executable as a child process and judges it by its exit code, its output text
 * and the WAV file it leaves. Tests write their input tracks into a temporary folder of their own
 * and pass paths and options to runDjrender. The rendering tests load the result with readWav and
 * compare exact samples, frame counts or the measured tone. The failing runs pin two exit codes: 1
 * for input that cannot be opened or played, 2 for arguments that are refused.
 */
#include "support/ToolProcess.h"
#include "Audio/AudioSource/paging/PagingTestSupport.h"

#include "Audio/Player/EnvelopeGains.h"

#include "support/Signals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace pagingtest;

namespace
{
// Rate of the generated tracks, and also the output rate expected when no --device-rate is given.
// Equal rates let the tests compare output and file frame by frame, with no resampling in between.
constexpr int kRenderRate = 44100;
using playertest::kFade;

testkit::ToolRun runDjrender (const juce::StringArray& arguments)
{
    return testkit::runTool (DJRENDER_PATH, arguments, 120000);
}

// The zero defaults stay in place when no reader can be made, so the callers' checks on rate and
// length fail instead of seeing plausible values.
struct Wav
{
    double rate = 0.0;
    int channels = 0, bits = 0;
    juce::AudioBuffer<float> audio;
};

Wav readWav (const juce::File& file)
{
    Wav wav;
    juce::WavAudioFormat format;
    // The reader takes over the released stream and deletes it with itself; the true flag deletes
    // the stream when the format does not recognise the content.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return wav;
    wav.rate = reader->sampleRate;
    wav.channels = static_cast<int> (reader->numChannels);
    wav.bits = static_cast<int> (reader->bitsPerSample);
    wav.audio.setSize (wav.channels, static_cast<int> (reader->lengthInSamples));
    reader->read (&wav.audio, 0, wav.audio.getNumSamples(), 0, true, true);
    return wav;
}

// The 16-bit sample the device writes for a file sample at full level.
int deviceSample (float value)
{
    // The limit comes before the scaling, so a value above full scale cannot overflow 16 bits. The
    // cast drops the fraction: a levelled value of 0.5 gives 16383.5 and so 16383.
    return static_cast<int> (juce::jlimit (-1.0f, 1.0f, value * playertest::steadyGain()) * 32767.0f);
}
} // namespace

TEST (DjRenderTool, WritesWhatTheDevicePlayed)
{
    testfiles::TempFolder folder;
    const auto input = writeTrack (folder, "in.flac", FileKind::flac, kRenderRate, identifyingSamples (2 * kRenderRate, kRenderRate));
    // The expectation is decoded from the written file itself, and FLAC is lossless, so exact
    // comparison is possible.
    const auto reference = decodeReference (input, kRenderRate);
    const auto output = folder.file ("out.wav");

    const auto result = runDjrender ({ input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto wav = readWav (output);
    EXPECT_EQ (wav.rate, 44100.0);
    EXPECT_EQ (wav.channels, 2);
    EXPECT_EQ (wav.bits, 16);
    ASSERT_GE (wav.audio.getNumSamples(), 2 * kRenderRate);

    // The track starts after the first pages arrived (block-aligned) with a
    // fade-in, then follows the file exactly.
    const auto sampleAt = [&] (int channel, int frame) {
        // The reader turns a 16-bit value n into about n / 32768, so multiplying by 32768 and
        // rounding restores the integer, although deviceSample scales by 32767. A written 32767
        // reads back as 32767 again.
        return static_cast<int> (std::lround (wav.audio.getSample (channel, frame) * 32768.0f));
    };
    // Tries the 20 block starts 0, 256, up to 4864 and keeps the first that fits. The first kFade
    // frames are skipped because the fade-in scales them, and the next 64 must all match. With no
    // match start stays -1 and the assertion below ends the test before it is used as an offset.
    int start = -1;
    for (int s = 0; s < 20 * 256 && start < 0; s += 256)
    {
        bool matches = true;
        for (int k = kFade; k < kFade + 64 && matches; ++k)
            matches = sampleAt (0, s + k) == deviceSample (reference[size_t (k)].left);
        if (matches)
            start = s;
    }
    ASSERT_GE (start, 0);
    // Ends at whichever is shorter, the output left after start or the reference. The last 2 *
    // kFade reference frames are left out, since deviceSample holds only at the steady level.
    for (int k = kFade; k < wav.audio.getNumSamples() - start && k < static_cast<int> (reference.size()) - 2 * kFade; ++k)
    {
        ASSERT_EQ (sampleAt (0, start + k), deviceSample (reference[size_t (k)].left)) << "frame " << k;
        ASSERT_EQ (sampleAt (1, start + k), deviceSample (reference[size_t (k)].right)) << "frame " << k;
    }
}

TEST (DjRenderTool, DeviceRateBlockAndRangeAreHonoured)
{
    testfiles::TempFolder folder;
    const auto input = writeTrack (folder, "in.wav", FileKind::wav, kRenderRate, sineSamples (3 * kRenderRate, kRenderRate, 1000.0, 0.5));
    const auto output = folder.file ("out.wav");

    // The stretch from 1000 to 1700 ms lies well inside the 3 s track, so the end of the track
    // plays no part in the length.
    const auto result = runDjrender ({ input.getFullPathName(), output.getFullPathName(), "--device-rate", "48000",
                                       "--block", "512", "--start-ms", "1000", "--length-ms", "700" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto wav = readWav (output);
    EXPECT_EQ (wav.rate, 48000.0);
    // 700 ms at 48000 Hz: 0.7 * 48000 = 33600 frames, counted at the device's rate and not the
    // file's.
    EXPECT_EQ (wav.audio.getNumSamples(), 33600);
    // Drops the first 4800 frames, 0.1 s, so that the start does not pull the measured level down;
    // 28800 frames remain.
    std::vector<float> left (wav.audio.getReadPointer (0) + 4800, wav.audio.getReadPointer (0) + 33600);
    // Shows that the track was resampled: 44100 Hz samples merely labelled 48000 Hz would put the
    // tone near 1088 Hz.
    EXPECT_NEAR (testkit::peakFrequency (left, 48000.0), 1000.0, 1.0);
    // A sine's RMS lies 3.01 dB below its peak, and a peak of 0.5 is -6.02 dB, so about -9.03 dB
    // is expected.
    EXPECT_NEAR (testkit::rmsDb (left), 20.0 * std::log10 (0.5) - 3.01, 0.2);
}

TEST (DjRenderTool, FailsWithOneLineOnBadInput)
{
    testfiles::TempFolder folder;
    const auto output = folder.file ("out.wav").getFullPathName();

    struct Case
    {
        juce::StringArray arguments;
        std::string message;
    };
    const Case cases[] = {
        { { folder.file ("missing.wav").getFullPathName(), output }, "djrender: no such file" },
        { { folder.get().getFullPathName(), output }, "djrender: is a directory" },
    };
    for (const auto& c : cases)
    {
        const auto result = runDjrender (c.arguments);
        EXPECT_EQ (result.exitCode, 1) << c.message;
        EXPECT_NE (result.output.find (c.message), std::string::npos) << result.output;
    }

    // Seven bytes that begin like a WAV file but stop inside the header: the file exists, yet no
    // reader can open it.
    testfiles::writeBytes (folder.file ("broken.wav"), { 'R', 'I', 'F', 'F', 1, 2, 3 });
    // The empty entry runs without options; the other adds "--tempo 1.1", so that the stretching
    // path has to report the same failure.
    for (const auto* stretch : { "", "--tempo" })
    {
        juce::StringArray arguments { folder.file ("broken.wav").getFullPathName(), output };
        if (*stretch != 0)
            arguments.addArray (juce::StringArray { stretch, "1.1" });
        const auto broken = runDjrender (arguments);
        EXPECT_EQ (broken.exitCode, 1);
        EXPECT_NE (broken.output.find ("djrender: " + folder.file ("broken.wav").getFullPathName().toStdString() + ": no reader opens the file"),
                   std::string::npos)
            << broken.output;
        EXPECT_EQ (broken.output.find ("ERROR :"), std::string::npos) << broken.output;
    }

    // A track the engine cannot play names the cause, on both paths.
    const testfiles::PcmFormat odd { 11025, 1, 16 };
    // This file is well formed, so it gets past the reader and is refused for its rate alone.
    testfiles::writeBytes (folder.file ("odd.wav"), testfiles::makeWav (odd, testfiles::testSignal (odd, 11025)));
    for (const auto* stretch : { "", "--tempo" })
    {
        juce::StringArray arguments { folder.file ("odd.wav").getFullPathName(), output };
        if (*stretch != 0)
            arguments.addArray (juce::StringArray { stretch, "1.1" });
        const auto result = runDjrender (arguments);
        EXPECT_EQ (result.exitCode, 1);
        EXPECT_NE (result.output.find ("the sample rate 11025 Hz is not supported"), std::string::npos) << result.output;
    }
}

TEST (DjRenderTool, ArgumentsAreCheckedBeforeAnythingIsRead)
{
    testfiles::TempFolder folder;
    const auto input = writeTrack (folder, "in.wav", FileKind::wav, kRenderRate, sineSamples (kRenderRate / 2, kRenderRate, 1000.0, 0.5)).getFullPathName();
    const auto output = folder.file ("out.wav").getFullPathName();

    struct Case
    {
        juce::StringArray options;
        std::string message;
    };
    // Each row is appended to a valid input and output path, so the option is the only thing that
    // can be refused. The rows mix malformed values, values beyond either end of a range (8 and
    // 1000000000 for --block), an unknown option and a surplus positional argument.
    const Case cases[] = {
        { { "--tempo", "1.2.3" }, "--tempo" },
        { { "--tempo", "3" }, "--tempo: Value 3 not in range" },
        { { "--key", "--3" }, "--key" },
        { { "--key", "13" }, "--key: Value 13 not in range -12 to 12" },
        { { "--block", "1000000000" }, "--block: Value 1000000000 not in range 16 to 16384" },
        { { "--block", "ten" }, "--block" },
        { { "--block", "8" }, "--block: Value 8 not in range 16 to 16384" },
        { { "--device-rate", "44101" }, "--device-rate" },
        { { "--master-tempo", "maybe" }, "--master-tempo" },
        { { "--mode", "reverse" }, "--mode" },
        { { "--start-ms", "-5" }, "--start-ms" },
        { { "--bogus", "1" }, "--bogus" },
        { { "stray" }, "stray" },
    };
    for (const auto& c : cases)
    {
        juce::StringArray arguments { input, output };
        arguments.addArray (c.options);
        const auto result = runDjrender (arguments);
        EXPECT_EQ (result.exitCode, 2) << c.message << "\n" << result.output;
        EXPECT_NE (result.output.find ("djrender: "), std::string::npos) << result.output;
        EXPECT_NE (result.output.find (c.message), std::string::npos) << result.output;
        // The input is playable, so a missing output file shows that the run stopped at its
        // arguments.
        EXPECT_FALSE (folder.file ("out.wav").exists()) << c.message;
    }

    const auto help = runDjrender ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    // The last two strings are not options but the ranges the help must print for --block and
    // --tempo.
    for (const auto* option : { "--device-rate", "--block", "--start-ms", "--length-ms", "--tempo", "--key", "--master-tempo",
                                "--mode", "--verbose", "16 - 16384", "0.005 - 2" })
        EXPECT_NE (help.output.find (option), std::string::npos) << option << "\n" << help.output;
}

// Whatever block the device hands, the output is what 512-frame blocks give:
// bit for bit on the normal path, within the stretcher's own bounds on the
// stretching path.
TEST (DjRenderTool, EveryBlockSizeGivesTheSameOutput)
{
    testfiles::TempFolder folder;
    const auto input = writeTrack (folder, "in.flac", FileKind::flac, kRenderRate, sineSamples (6 * kRenderRate, kRenderRate, 440.0, 0.5));

    // The name carries the block and the path, such as out-512-s.wav, so no run overwrites the
    // file of another.
    const auto render = [&] (int block, bool stretched) {
        const auto output = folder.file ("out-" + juce::String (block) + (stretched ? "-s" : "") + ".wav");
        juce::StringArray arguments { input.getFullPathName(), output.getFullPathName(), "--block", juce::String (block) };
        // Tempo 1.0 with master tempo on goes through the stretcher yet leaves pitch and speed
        // alone, so 440 Hz is still expected. The length is fixed at 3000 ms, which is 132300
        // frames.
        if (stretched)
            arguments.addArray (juce::StringArray { "--tempo", "1.0", "--master-tempo", "on", "--length-ms", "3000" });
        const auto result = runDjrender (arguments);
        EXPECT_EQ (result.exitCode, 0) << block << "\n" << result.output;
        return readWav (output);
    };

    const auto normalReference = render (512, false);
    const auto stretchReference = render (512, true);
    ASSERT_GE (normalReference.audio.getNumSamples(), 6 * kRenderRate);
    ASSERT_EQ (stretchReference.audio.getNumSamples(), 3 * kRenderRate);

    // Covers both ends of the accepted range, 16 and 16384, and sizes that are no power of two,
    // such as 441 and 10000.
    for (const int block : { 16, 441, 2048, 4096, 10000, 16384 })
    {
        SCOPED_TRACE (block);
        const auto normal = render (block, false);
        // Has to hold before the loop, which uses the same frame index in both buffers.
        ASSERT_EQ (normal.audio.getNumSamples(), normalReference.audio.getNumSamples());
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < normal.audio.getNumSamples(); ++i)
                ASSERT_EQ (normal.audio.getSample (c, i), normalReference.audio.getSample (c, i)) << "frame " << i;

        const auto stretched = render (block, true);
        ASSERT_EQ (stretched.audio.getNumSamples(), stretchReference.audio.getNumSamples());
        // Leaves out the first half second, 22050 frames, and keeps the 2.5 s after it.
        std::vector<float> left (stretched.audio.getReadPointer (0) + kRenderRate / 2, stretched.audio.getReadPointer (0) + 3 * kRenderRate);
        EXPECT_NEAR (testkit::peakFrequency (left, kRenderRate), 440.0, 0.5);
        EXPECT_LT (testkit::outOfBandDb (left, kRenderRate, 440.0, 20.0), -50.0);
        std::vector<float> difference (left.size());
        // left begins at frame kRenderRate / 2, so the reference needs the same offset; otherwise
        // the difference would measure a time shift.
        for (size_t i = 0; i < left.size(); ++i)
            difference[i] = left[i] - stretchReference.audio.getSample (0, (int) i + kRenderRate / 2);
        // Relative to the signal: -50 dB allows a difference of about 0.3 percent of its RMS.
        EXPECT_LT (testkit::rmsDb (difference) - testkit::rmsDb (left), -50.0);
    }
}
