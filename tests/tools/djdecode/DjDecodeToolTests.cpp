#include "Audio/AudioSource/reader/ReaderTestSupport.h"
#include "support/Signals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <memory>

using namespace testfiles;

namespace
{
struct RunResult
{
    int exitCode = -1;
    std::string output; // standard output and error together
};

RunResult runDjdecode (const juce::String& in, const juce::String& out)
{
    juce::ChildProcess process;
    RunResult result;
    if (! process.start (juce::StringArray { DJDECODE_PATH, in, out }))
        return result;
    result.output = process.readAllProcessOutput().toStdString();
    process.waitForProcessToFinish (60000);
    result.exitCode = (int) process.getExitCode();
    return result;
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}
} // namespace

TEST (DjDecodeTool, WritesStereoFloatAtTheInternalRate)
{
    TempFolder temp;
    const PcmFormat format { 48000, 1, 24 };
    ASSERT_TRUE (writeFlac (temp.file ("in.flac"), format, testSignal (format, 96000, 1000.0)));

    const auto result = runDjdecode (temp.file ("in.flac").getFullPathName(), temp.file ("out.wav").getFullPathName());
    ASSERT_EQ (result.exitCode, 0) << result.output;

    auto reader = openWav (temp.file ("out.wav"));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->lengthInSamples, 88200);

    juce::AudioBuffer<float> audio (2, 88200);
    reader->read (&audio, 0, 88200, 0, true, true);
    std::vector<float> left (audio.getReadPointer (0) + 4410, audio.getReadPointer (0) + 88200);
    EXPECT_NEAR (testkit::peakFrequency (left, 44100.0), 1000.0, 1.0);
    for (int i = 0; i < 88200; i += 997)
        ASSERT_EQ (audio.getSample (0, i), audio.getSample (1, i)); // mono source: equal lanes
}

TEST (DjDecodeTool, FailsWithTheReadersErrorLine)
{
    TempFolder temp;
    writeBytes (temp.file ("broken.wav"), { 'R', 'I', 'F', 'F', 1, 2, 3 });
    const auto in = temp.file ("broken.wav").getFullPathName();
    const auto result = runDjdecode (in, temp.file ("out.wav").getFullPathName());
    EXPECT_NE (result.exitCode, 0);
    EXPECT_NE (result.output.find (analyzeFailureLine (in)), std::string::npos) << result.output;
}
