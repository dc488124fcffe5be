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
constexpr int kRate = 44100;
using playertest::kFade;

struct RunResult
{
    int exitCode = -1;
    std::string output; // standard output and error together
};

RunResult runDjrender (const juce::StringArray& arguments)
{
    juce::StringArray command { DJRENDER_PATH };
    command.addArray (arguments);
    juce::ChildProcess process;
    RunResult result;
    if (! process.start (command))
        return result;
    result.output = process.readAllProcessOutput().toStdString();
    process.waitForProcessToFinish (120000);
    result.exitCode = static_cast<int> (process.getExitCode());
    return result;
}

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
    return static_cast<int> (juce::jlimit (-1.0f, 1.0f, value * playertest::steadyGain()) * 32767.0f);
}
} // namespace

TEST (DjRenderTool, WritesWhatTheDevicePlayed)
{
    testfiles::TempFolder folder;
    const auto input = writeTrack (folder, "in.flac", FileKind::flac, kRate, identifyingSamples (2 * kRate, kRate));
    const auto reference = decodeReference (input, kRate);
    const auto output = folder.file ("out.wav");

    const auto result = runDjrender ({ input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto wav = readWav (output);
    EXPECT_EQ (wav.rate, 44100.0);
    EXPECT_EQ (wav.channels, 2);
    EXPECT_EQ (wav.bits, 16);
    ASSERT_GE (wav.audio.getNumSamples(), 2 * kRate);

    // The track starts after the first pages arrived (block-aligned) with a
    // fade-in, then follows the file exactly.
    const auto sampleAt = [&] (int channel, int frame) {
        return static_cast<int> (std::lround (wav.audio.getSample (channel, frame) * 32768.0f));
    };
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
    for (int k = kFade; k < wav.audio.getNumSamples() - start && k < static_cast<int> (reference.size()) - 2 * kFade; ++k)
    {
        ASSERT_EQ (sampleAt (0, start + k), deviceSample (reference[size_t (k)].left)) << "frame " << k;
        ASSERT_EQ (sampleAt (1, start + k), deviceSample (reference[size_t (k)].right)) << "frame " << k;
    }
}

TEST (DjRenderTool, DeviceRateBlockAndRangeAreHonoured)
{
    testfiles::TempFolder folder;
    const auto input = writeTrack (folder, "in.wav", FileKind::wav, kRate, sineSamples (3 * kRate, kRate, 1000.0, 0.5));
    const auto output = folder.file ("out.wav");

    const auto result = runDjrender ({ input.getFullPathName(), output.getFullPathName(), "--device-rate", "48000",
                                       "--block", "512", "--start-ms", "1000", "--length-ms", "700" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto wav = readWav (output);
    EXPECT_EQ (wav.rate, 48000.0);
    EXPECT_EQ (wav.audio.getNumSamples(), 33600);
    std::vector<float> left (wav.audio.getReadPointer (0) + 4800, wav.audio.getReadPointer (0) + 33600);
    EXPECT_NEAR (testkit::peakFrequency (left, 48000.0), 1000.0, 1.0);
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
        { { output }, "djrender: usage:" },
        { { folder.file ("x.wav").getFullPathName(), output, "--block", "ten" }, "djrender: bad option --block ten" },
    };
    for (const auto& c : cases)
    {
        const auto result = runDjrender (c.arguments);
        EXPECT_NE (result.exitCode, 0) << c.message;
        EXPECT_NE (result.output.find (c.message), std::string::npos) << result.output;
    }

    testfiles::writeBytes (folder.file ("broken.wav"), { 'R', 'I', 'F', 'F', 1, 2, 3 });
    const auto broken = runDjrender ({ folder.file ("broken.wav").getFullPathName(), output });
    EXPECT_NE (broken.exitCode, 0);
    EXPECT_NE (broken.output.find ("djrender: no reader opens the file"), std::string::npos) << broken.output;
}
